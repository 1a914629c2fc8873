#include "shell/regex_validator.h"

namespace velmar {

RegexValidator::RegexValidator(QString pattern, QString message)
    : _pattern(std::move(pattern)), _message(std::move(message)), _expression(_pattern) {}

bool RegexValidator::isValid(const QString& text) const {
    if (!_expression.isValid())
        return true;
    // "$" also matches before a final line break, so a match must be seen to end at the text's
    // end rather than merely be found.
    auto matches = _expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() == 0 && match.capturedEnd() == text.size())
            return true;
    }
    return false;
}

HexSubmitRegexValidator::HexSubmitRegexValidator()
    : RegexValidator(QStringLiteral("^[0-9a-fA-F]+$"), QStringLiteral("Enter Valid Hex Number")) {}

HexSubmitRegexValidator2::HexSubmitRegexValidator2()
    : RegexValidator(QStringLiteral("^[0-9a-fA-F-]+$"),
                     QStringLiteral("Enter Valid Hex bytes separated with -")) {}

NumberSubmitRegexValidator::NumberSubmitRegexValidator()
    : RegexValidator(QStringLiteral("^[0-9]+$"), QStringLiteral("Enter Valid Number")) {}

IpSubmitRegexValidator::IpSubmitRegexValidator()
    : RegexValidator(QStringLiteral("^[0-9.]+$"), QStringLiteral("Enter Valid Ip adress")) {}

} // namespace velmar
