#pragma once

namespace velmar {

// The height of the card pages and its four actions, for a card of `rows` rows (40 pixels each).
class CardHeight {
public:
    static constexpr double START = 400;

    double value() const { return _value; }
    // Grows by 40 while below 40·rows + 120.
    void tapPlus(int rows);
    // Grows by 10 until it reaches 40·rows + 100: the page fits all rows.
    void longPressPlus(int rows);
    // Shrinks by 40 while above 400.
    void tapMinus();
    // Back to 400.
    void longPressMinus();

private:
    double _value = START;
};

} // namespace velmar
