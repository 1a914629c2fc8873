#pragma once

#include "grid/korvo_key_manager_event.h"

#include <QKeyEvent>

namespace velmar {

// A widget key event as the grid's key manager takes it (Shift + Tab arrives as Backtab).
inline KorvoKeyManagerEvent toKeyManagerEvent(const QKeyEvent& event) {
    KorvoKeyManagerEvent result;
    result.key = event.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : event.key();
    result.kind = event.type() == QEvent::KeyRelease ? KorvoKeyManagerEvent::Kind::up
                  : event.isAutoRepeat()             ? KorvoKeyManagerEvent::Kind::repeat
                                                     : KorvoKeyManagerEvent::Kind::down;
    result.text = event.text();
    result.modifiers = event.modifiers();
    return result;
}

} // namespace velmar
