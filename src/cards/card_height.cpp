/*
 * Changes the height in fixed steps, testing the limit before each one: with 10 rows, plus taps
 * lead from 400 to 520.
 */
#include "cards/card_height.h"

namespace velmar {

void CardHeight::tapPlus(int rows) {
    if (_value < 40.0 * rows + 120)
        _value += 40;
}

void CardHeight::longPressPlus(int rows) {
    while (_value < 40.0 * rows + 100)
        _value += 10;
}

void CardHeight::tapMinus() {
    if (_value > START)
        _value -= 40;
}

void CardHeight::longPressMinus() {
    _value = START;
}

} // namespace velmar
