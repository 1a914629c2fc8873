#pragma once

#include <QString>

namespace velmar {

// Settings keys are Latin-1 constants; the settings store takes them as QString.
inline QString key(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace velmar
