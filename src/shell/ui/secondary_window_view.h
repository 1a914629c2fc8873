#pragma once

#include "shell/program_arguments.h"

#include <QWidget>

namespace velmar {

// The content of a secondary window: one diagnostic editor. Until the editors are built it says
// which editor and handler the window stands for.
class SecondaryWindowView : public QWidget {
    Q_OBJECT
public:
    explicit SecondaryWindowView(SecondaryWindowRole role, QWidget* parent = nullptr);

    const SecondaryWindowRole& role() const { return _role; }

private:
    SecondaryWindowRole _role;
};

} // namespace velmar
