/*
 * Gives cell values their default, display text and sort order according to the column's kind.
 * Sorting has two routes that must agree: compare() works on two values directly, while sortKey()
 * reads each value once and compareKeys() then compares the plain results. Both use the same
 * tolerant number reading, the same item positions and the same case-sensitive text order, so a
 * change to one route has to be made in the other. Formatting goes through toNumber() as well,
 * which lets a displayed number be read back.
 */
#include "grid/korvo_column_type.h"

#include <cmath>
#include <limits>
#include <optional>

namespace velmar {

namespace {

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Points into the variant's own storage and so avoids a copy; the pointer must not be kept beyond
// the variant's life or a change to it. Null means the value is of another type.
const QString* stringIn(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? static_cast<const QString*>(value.constData())
                                                : nullptr;
}

int sign(qint64 difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Neither test holds for a NaN, so it compares as equal to whatever it meets.
int compareDoubles(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The null rule shared by every type: an absent value sorts first; two absent values are equal.
std::optional<int> compareAbsent(const QVariant& a, const QVariant& b) {
    if (a.isValid() && b.isValid())
        return std::nullopt;
    if (!a.isValid() && !b.isValid())
        return 0;
    return a.isValid() ? 1 : -1;
}

} // namespace

QString korvoValueText(const QVariant& value) {
    if (const QString* text = stringIn(value))
        return *text;
    return value.isValid() ? value.toString() : QString();
}

KorvoColumnType KorvoColumnType::text(QString defaultValue) {
    KorvoColumnType type(Kind::Text);
    type._textDefault = std::move(defaultValue);
    return type;
}

KorvoColumnType KorvoColumnType::number() {
    return KorvoColumnType(Kind::Number);
}

KorvoColumnType KorvoColumnType::select(QStringList items) {
    KorvoColumnType type(Kind::Select);
    type._items = std::move(items);
    return type;
}

QVariant KorvoColumnType::defaultValue() const {
    switch (_kind) {
    case Kind::Text:
        return _textDefault;
    case Kind::Number:
        return qint64(0);
    case Kind::Select:
        return QString();
    }
    return {};
}

qint64 KorvoColumnType::compare(const QVariant& a, const QVariant& b) const {
    // An empty result means both values are present and the kind decides.
    if (const auto absent = compareAbsent(a, b))
        return *absent;
    switch (_kind) {
    case Kind::Number: {
        // Sorting values are numbers already; only texts need the tolerant reading.
        const double x = isNumeric(a) ? a.toDouble() : toNumber(korvoValueText(a)).toDouble();
        const double y = isNumeric(b) ? b.toDouble() : toNumber(korvoValueText(b)).toDouble();
        return compareDoubles(x, y);
    }
    case Kind::Select:
        // Items sort by their place in the list, not by their text. A text that is not listed has
        // index -1, so it comes before the listed items and ties with other unlisted ones.
        return sign(qint64(_items.indexOf(korvoValueText(a))) - _items.indexOf(korvoValueText(b)));
    case Kind::Text: {
        const QString* x = stringIn(a);
        const QString* y = stringIn(b);
        if (x && y)
            return sign(QString::compare(*x, *y, Qt::CaseSensitive));
        return sign(QString::compare(korvoValueText(a), korvoValueText(b), Qt::CaseSensitive));
    }
    }
    return 0;
}

// Turns a text in a number column into a number once, so that "1,235" is kept as 1235 and later
// compares need not parse it again.
QVariant KorvoColumnType::makeCompareValue(const QVariant& value) const {
    if (!isNumber() || isNumeric(value))
        return value;
    return toNumber(korvoValueText(value));
}

KorvoColumnType::SortKey KorvoColumnType::sortKey(const QVariant& value) const {
    SortKey key;
    key.present = value.isValid();
    if (!key.present)
        return key;
    switch (_kind) {
    case Kind::Number:
        key.number =
            isNumeric(value) ? value.toDouble() : toNumber(korvoValueText(value)).toDouble();
        break;
    case Kind::Select:
        // Positions share the number field with real numbers, so compareKeys() needs no case of
        // its own for this kind; -1 again stands for an unlisted item.
        key.number = double(_items.indexOf(korvoValueText(value)));
        break;
    case Kind::Text:
        if (const QString* text = stringIn(value)) {
            key.text = *text;
        } else {
            // The converted text has to be stored in the key first, because the view needs
            // characters that outlive this call.
            key.converted = value.toString();
            key.text = key.converted;
        }
        break;
    }
    return key;
}

int KorvoColumnType::compareKeys(const SortKey& a, const SortKey& b) const {
    if (!a.present || !b.present)
        return a.present == b.present ? 0 : (a.present ? 1 : -1);
    if (_kind == Kind::Text)
        return sign(a.text.compare(b.text, Qt::CaseSensitive));
    return compareDoubles(a.number, b.number);
}

QVariant KorvoColumnType::applyFormat(const QVariant& value) const {
    if (!isNumber())
        return value;
    // The grid shows numbers with group separators, so a displayed text ("1,235") pasted back
    // must read as the same number: parse tolerantly instead of failing to 0.
    const double number =
        isNumeric(value) ? value.toDouble() : toNumber(korvoValueText(value)).toDouble();
    return formatNumber(number);
}

// Drops everything but digits, minus signs and points, then parses what is left. "1 234.5 V"
// becomes "1234.5", while "5-3" keeps its inner minus, fails to parse and gives 0.
QVariant KorvoColumnType::toNumber(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.isDigit() || c == minusSign() || c == decimalSeparator())
            kept.append(c);
    }
    bool ok = false;
    // The integer reading comes first because a double can't hold every large qint64 exactly. A
    // text with a point, or a whole number beyond the qint64 range, falls through to the double.
    const qint64 whole = kept.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = kept.toDouble(&ok);
    if (!ok || !std::isfinite(real))
        return qint64(0);
    return real;
}

QString KorvoColumnType::formatNumber(double value) {
    if (!std::isfinite(value))
        value = 0;
    const double rounded = std::round(std::fabs(value)); // halves away from zero
    // The limit lies just below the largest qint64 (about 9.22e18), since casting a larger double
    // would be undefined; bigger values are printed from the double without decimals.
    const QString digits =
        rounded < 9.0e18 ? QString::number(qint64(rounded)) : QString::number(rounded, 'f', 0);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        text.append(minusSign());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where the number of digits still to come is a multiple of three:
        // "1234567" has 6 left at index 1 and 3 left at index 4, giving "1,234,567". The test on i
        // keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.append(groupSeparator());
        text.append(digits[i]);
    }
    return text;
}

} // namespace velmar
