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

// Control + Tab and Control + Shift + Tab: they take the focus out of the grid, to the next or the
// previous control, as in other desktop controls that keep Tab for themselves.
inline bool isLeaveGridKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    return event.type() == QEvent::KeyPress &&
           (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           held.testFlag(Qt::ControlModifier) && !held.testFlag(Qt::AltModifier) &&
           !held.testFlag(Qt::MetaModifier);
}

} // namespace velmar
