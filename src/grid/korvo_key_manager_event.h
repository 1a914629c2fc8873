#pragma once

#include <QString>

#include <Qt>

namespace velmar {

// One key event as the grid's key manager sees it: the key, whether it went down, repeats or went
// up, its character text (may be empty) and the modifiers held with it. Shift + Tab arrives as
// Tab with Shift held; numeric keypad keys carry Qt::KeypadModifier.
struct KorvoKeyManagerEvent {
    enum class Kind { down, repeat, up };

    int key = 0; // Qt::Key
    Kind kind = Kind::down;
    QString text;
    Qt::KeyboardModifiers modifiers;

    bool isKeyUpEvent() const { return kind == Kind::up; }
    bool isHorizontal() const { return key == Qt::Key_Left || key == Qt::Key_Right; }
    bool isVertical() const { return key == Qt::Key_Up || key == Qt::Key_Down; }
    bool isMoving() const { return isHorizontal() || isVertical(); }
    // Moving keys whose auto-repeat may outrun the grid.
    bool needsThrottle() const {
        return isMoving() || key == Qt::Key_Tab || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    }
    bool isShiftPressed() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool isAltPressed() const { return modifiers.testFlag(Qt::AltModifier); }
    // Control or Meta.
    bool isCtrlPressed() const {
        return modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
    }
    bool isModifierPressed() const { return isShiftPressed() || isCtrlPressed() || isAltPressed(); }
    // Shift, Control, Alt and Meta held, the keypad mark left out: what a key combination must
    // equal exactly.
    Qt::KeyboardModifiers heldModifiers() const {
        return modifiers &
               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    }
    // A printable key that starts editing: letters, digits, space, the punctuation keys of the
    // main block and the keypad's keys.
    bool isCharacter() const;
};

} // namespace velmar
