#pragma once

#include <QRegularExpression>
#include <QString>

namespace velmar {

// A rule for text fields: a regular expression that must match the whole text, and the message
// shown when a text breaks it.
class RegexValidator {
public:
    RegexValidator(QString pattern, QString message);
    virtual ~RegexValidator() = default;

    // True when a match of the pattern covers the whole text, from its first character to its
    // last: "1A\n" does not pass "^[0-9a-fA-F]+$". A pattern that does not compile lets every
    // text pass.
    bool isValid(const QString& text) const;

    const QString& pattern() const { return _pattern; }
    const QString& message() const { return _message; }

private:
    QString _pattern;
    QString _message;
    QRegularExpression _expression;
};

// Hexadecimal digits, either case.
class HexSubmitRegexValidator : public RegexValidator {
public:
    HexSubmitRegexValidator();
};

// Hexadecimal bytes separated with "-".
class HexSubmitRegexValidator2 : public RegexValidator {
public:
    HexSubmitRegexValidator2();
};

// Decimal digits.
class NumberSubmitRegexValidator : public RegexValidator {
public:
    NumberSubmitRegexValidator();
};

// Digits and dots; it checks the characters, not the form of an address.
class IpSubmitRegexValidator : public RegexValidator {
public:
    IpSubmitRegexValidator();
};

} // namespace velmar
