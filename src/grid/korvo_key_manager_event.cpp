/*
 * Decides from the key code, not the event's text, whether a key starts editing; modifiers matter
 * for four symbol keys only.
 */
#include "grid/korvo_key_manager_event.h"

namespace velmar {

bool KorvoKeyManagerEvent::isCharacter() const {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return true;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
    case Qt::Key_Backslash:
    case Qt::Key_Semicolon:
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteLeft:
    case Qt::Key_Comma:
    case Qt::Key_Period:
    case Qt::Key_Slash:
        return true;
    // These four count only from the keypad: Shift+8 on a US main block arrives as Key_Asterisk
    // and gives false.
    case Qt::Key_Asterisk:
    case Qt::Key_Plus:
    case Qt::Key_ParenLeft:
    case Qt::Key_ParenRight:
        return modifiers.testFlag(Qt::KeypadModifier);
    default:
        return false;
    }
}

} // namespace velmar
