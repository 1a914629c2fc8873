/*
 * Cuts LDF lines into names, fields and numbers, and turns doubles back into text. Integers of
 * every form end in one strict digit reader and reals in one pattern; both answer unusable text
 * with nullopt, so the caller chooses the fallback. The functions keep no state between calls
 * apart from constant patterns, so they can be called in any order.
 */
#include "busdb/ldf_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velmar::ldf {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Admits ASCII digits only. This check comes before toULongLong because Qt's conversion would also
// take surrounding blanks, a sign or, in base 16, a "0x" prefix.
bool allDigits(QStringView text, int base) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const auto u = c.unicode();
        const bool decimal = u >= '0' && u <= '9';
        const bool hex = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!(decimal || (base == 16 && hex)))
            return false;
    }
    return true;
}

// Digits of `base` with an optional leading sign; nullopt when not such a text or out of range.
std::optional<qint64> signedDigits(QStringView text, int base) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (!allDigits(text, base))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr auto maxPositive = qulonglong(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further than the positive one, so a magnitude of 2^63 is
        // valid only with a minus sign.
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        // Subtracting in unsigned arithmetic wraps instead of overflowing, so even the smallest
        // 64-bit value comes out right.
        return qint64(0 - magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

} // namespace

QString stripped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u';' && c != u'{')
            result.append(c);
    }
    return result;
}

QStringList pieces(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList result = text.split(whitespace);
    const auto firstEmpty = result.indexOf(QString());
    // Indentation produces one empty piece in front, and removing it lets an indented "{" count as
    // a lone brace.
    if (firstEmpty >= 0)
        result.removeAt(firstEmpty);
    return result;
}

bool isLoneBrace(const QString& line) {
    const QStringList p = pieces(line);
    return p.size() == 1 && p.front() == u"{";
}

std::optional<qint64> integerText(const QString& text) {
    QStringView t = QStringView(text).trimmed();
    QStringView sign;
    // The sign is set aside first so that the prefix can be recognised behind it: "-0x10" gives
    // -16.
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        sign = t.left(1);
        t = t.mid(1);
    }
    if (t.size() > 2 && t.front() == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        const auto value = signedDigits(t.mid(2), 16);
        if (!value)
            return std::nullopt;
        return sign == u"-" ? -*value : *value;
    }
    // The sign goes back on so that signedDigits applies the negative range, and a doubled sign
    // such as "+-5" is refused.
    const QString withSign = sign.toString() + t.toString();
    return signedDigits(withSign, 10);
}

std::optional<qint64> hexText(const QString& text) {
    return signedDigits(QStringView(text).trimmed(), 16);
}

std::optional<qint64> decimalText(const QString& text) {
    return signedDigits(text, 10);
}

std::optional<double> realText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}

QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Negative zero equals 0 in a comparison, so only signbit can tell the two apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Shortest round-trip digits and the decimal exponent, then laid out as the stored files
    // have always written doubles.
    const QString scientific =
        QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype ePos = scientific.indexOf(u'e');
    QString digits = scientific.left(ePos);
    digits.remove(u'.');
    const int exponent = scientific.mid(ePos + 1).toInt();
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int count = int(digits.size());
    QString body;
    // Digits "15" with exponent 21 become "1.5e+21", and 1e-7 becomes "1e-7".
    if (exponent >= 21 || exponent < -6) {
        body = digits.left(1);
        if (count > 1)
            body += u'.' + digits.mid(1);
        body += u'e' + QString(exponent >= 0 ? QStringLiteral("+") : QString()) +
                QString::number(exponent);
        return sign + body;
    }
    // Whole numbers are filled up with zeros: 1200 has digits "12" and exponent 3, so two zeros
    // and ".0" follow, giving "1200.0".
    if (exponent >= count - 1) {
        body = digits + QString(exponent - count + 1, u'0') + QStringLiteral(".0");
    } else if (exponent >= 0) {
        // The point falls inside the digits: 12.5 has digits "125" and exponent 1, so it stands
        // after the second digit.
        body = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    } else {
        // 0.025 has digits "25" and exponent -2, so one zero goes between the point and the
        // digits.
        body = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    return sign + body;
}

QString before(const QString& text, const QString& separator) {
    const qsizetype pos = text.indexOf(separator);
    return pos < 0 ? text : text.left(pos);
}

QString after(const QString& text, const QString& separator) {
    const qsizetype pos = text.indexOf(separator);
    return pos < 0 ? QString() : text.mid(pos + separator.size());
}

QString fieldText(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return QString();
    const QString rest = line.mid(colon + 1);
    qsizetype end = rest.size();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u':' || rest[i] == u';') {
            end = i;
            break;
        }
    }
    return rest.left(end);
}

// The keyword is matched as a prefix, so text after it does not matter. Passing the last hit plus
// one as "from" finds the next section of the same kind.
int sectionStart(const QStringList& lines, const QString& keyword, int from) {
    for (int i = from; i < lines.size(); ++i) {
        if (lines[i].startsWith(keyword))
            return i;
    }
    return -1;
}

bool containsWholeName(const QString& text, const QString& name) {
    if (name.isEmpty())
        return false;
    qsizetype pos = text.indexOf(name);
    while (pos >= 0) {
        const qsizetype end = pos + name.size();
        const bool startOk = pos == 0 || !isNameChar(text[pos - 1]);
        const bool endOk = end == text.size() || !isNameChar(text[end]);
        if (startOk && endOk)
            return true;
        // A hit inside a longer name does not end the search: for "F1" in "F10, F1" the hit at 0
        // is rejected because of the following 0, and the one at 5 counts.
        pos = text.indexOf(name, pos + 1);
    }
    return false;
}

QStringList wholeNames(const QString& text) {
    QStringList result;
    qsizetype start = -1;
    // The loop goes one step past the last character, so that a name reaching the end of the text
    // is closed and added as well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inName = i < text.size() && isNameChar(text[i]);
        if (inName && start < 0)
            start = i;
        if (!inName && start >= 0) {
            result.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return result;
}

} // namespace velmar::ldf
