#pragma once

#include <QRegularExpression>
#include <QString>

namespace velmar {

// The number editor's input filter: only the empty text, a lone minus sign, or an optional minus
// sign with digits and, when decimalRange > 0, a separator with up to decimalRange digits may be
// typed. An edit whose whole text does not match is refused, the field keeping its text.
class DecimalTextInputFormatter {
public:
    DecimalTextInputFormatter(int decimalRange, QChar decimalSeparator);

    bool accepts(const QString& text) const { return _exp.match(text).hasMatch(); }
    // newValue when it is acceptable, else oldValue.
    const QString& formatEditUpdate(const QString& oldValue, const QString& newValue) const {
        return accepts(newValue) ? newValue : oldValue;
    }

private:
    QRegularExpression _exp;
};

} // namespace velmar
