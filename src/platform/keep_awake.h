#pragma once

#include <QtGlobal>

namespace velmar {

// Keeps the system and the display awake while the object lives, through the desktop's
// screen-saver inhibition service. Without a desktop session it does nothing.
class KeepAwake {
public:
    KeepAwake();
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    bool isActive() const { return _cookie != 0; }

private:
    quint32 _cookie = 0;
};

} // namespace velmar
