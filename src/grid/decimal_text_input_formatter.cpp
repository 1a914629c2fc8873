/*
 * Builds the anchored pattern that accepts tests a whole text against, including the unfinished
 * texts typed on the way.
 */
#include "grid/decimal_text_input_formatter.h"

namespace velmar {

DecimalTextInputFormatter::DecimalTextInputFormatter(int decimalRange, QChar decimalSeparator) {
    // With range 2 and "." the texts "12." and "12.34" match, "12.345" and ".5" do not.
    const QString decimals = decimalRange < 1
                                 ? QString()
                                 : QStringLiteral("([%1][0-9]{0,%2}){0,1}")
                                       .arg(QRegularExpression::escape(QString(decimalSeparator)))
                                       .arg(decimalRange);
    _exp.setPattern(QStringLiteral("^((((") + "[-]" + "){0,1})|((" + "[-]" + "){0,1}[0-9]" +
                    "[0-9]*" + decimals + "))){0,1}$");
}

} // namespace velmar
