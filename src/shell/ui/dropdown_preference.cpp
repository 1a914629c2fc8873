/*
 * Turns a setting's value into the text of a dropdown entry; only bools and doubles need their own
 * form.
 */
#include "shell/ui/dropdown_preference.h"

#include <cmath>

namespace velmar {

QString preferenceValueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: {
        const double real = value.toDouble();
        QString text = QString::number(real, 'g', 17);
        // Shortest text that reads back to the same value, with a fraction like "1.0".
        for (int precision = 1; precision <= 17; ++precision) {
            // 0.25 fails at one digit and stops at two; 17 digits are enough for any finite
            // double.
            text = QString::number(real, 'g', precision);
            if (text.toDouble() == real)
                break;
        }
        // 2.0 comes out as "2" and becomes "2.0"; infinity and NaN stay bare.
        if (std::isfinite(real) && !text.contains(QLatin1Char('.')) &&
            !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace velmar
