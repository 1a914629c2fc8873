/*
 * Checks that input validators accept a text as a whole or not at all, and that an input formatter
 * turns a refused edit into a message. A table of cases runs through one parameterised test, which
 * looks up a validator by name and compares its verdict with the expected one. Separate tests
 * cover message texts, a pattern that does not compile and one without anchors. The last test puts
 * a validator behind a formatter and catches what it would show in local variables.
 */
#include "shell/regex_validator.h"
#include "shell/validator_input_formatter.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

struct ValidatorCase {
    const char* validator;
    const char* text;
    bool valid;
};

// The validators are built once and live until the program ends, so the returned reference stays
// valid. A name other than the three compared here gets the IP validator, so a new validator needs
// a branch of its own before its cases mean anything.
const RegexValidator& validatorNamed(const std::string& name) {
    static const HexSubmitRegexValidator hex;
    static const HexSubmitRegexValidator2 hexBytes;
    static const NumberSubmitRegexValidator number;
    static const IpSubmitRegexValidator ip;
    if (name == "hex")
        return hex;
    if (name == "hexBytes")
        return hexBytes;
    if (name == "number")
        return number;
    return ip;
}

class RegexValidatorTable : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(RegexValidatorTable, MatchesTheWholeText) {
    const ValidatorCase& c = GetParam();
    // Decoded as UTF-8 because one case holds a digit outside ASCII, which the hex validator must
    // refuse although Unicode counts it as a digit.
    EXPECT_EQ(validatorNamed(c.validator).isValid(QString::fromUtf8(c.text)), c.valid)
        << c.validator << " \"" << c.text << "\"";
}

// The cases ending in a line break matter because $ in a regular expression also matches just
// before a final one. The IP cases show that digits and dots are enough: "192.168." and "1..2"
// pass, a comma does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegexValidatorTable,
    ::testing::Values(
        ValidatorCase{"hex", "1A", true}, ValidatorCase{"hex", "ff0a", true},
        ValidatorCase{"hex", "1AG", false}, ValidatorCase{"hex", "1A\n", false},
        ValidatorCase{"hex", "\n1A", false}, ValidatorCase{"hex", "1A 2B", false},
        ValidatorCase{"hex", "", false}, ValidatorCase{"hex", "٣", false},
        ValidatorCase{"hexBytes", "1A-2B", true}, ValidatorCase{"hexBytes", "1A 2B", false},
        ValidatorCase{"hexBytes", "1A-2B\n", false}, ValidatorCase{"number", "0123", true},
        ValidatorCase{"number", "12a", false}, ValidatorCase{"number", "-1", false},
        ValidatorCase{"number", "12\n", false}, ValidatorCase{"ip", "192.168.", true},
        ValidatorCase{"ip", "1..2", true}, ValidatorCase{"ip", "192.168.0.1", true},
        ValidatorCase{"ip", "192,168", false}, ValidatorCase{"ip", "10.0.0.1\n", false}));

TEST(RegexValidatorTest, MessagesOfTheValidators) {
    EXPECT_EQ(HexSubmitRegexValidator().message(), QStringLiteral("Enter Valid Hex Number"));
    EXPECT_EQ(HexSubmitRegexValidator2().message(),
              QStringLiteral("Enter Valid Hex bytes separated with -"));
    EXPECT_EQ(NumberSubmitRegexValidator().message(), QStringLiteral("Enter Valid Number"));
    EXPECT_EQ(IpSubmitRegexValidator().message(), QStringLiteral("Enter Valid Ip adress"));
}

TEST(RegexValidatorTest, PatternThatDoesNotCompileLetsEveryTextPass) {
    const RegexValidator broken(QStringLiteral("^[0-9"), QStringLiteral("never shown"));
    EXPECT_TRUE(broken.isValid(QStringLiteral("anything")));
}

TEST(RegexValidatorTest, AMatchInsideTheTextIsNotEnough) {
    // The pattern has no anchors, so the refusals below come from the validator itself: a plain
    // search would find 123 in "a123".
    const RegexValidator digits(QStringLiteral("[0-9]+"), QStringLiteral("digits"));
    EXPECT_TRUE(digits.isValid(QStringLiteral("123")));
    EXPECT_FALSE(digits.isValid(QStringLiteral("a123")));
    EXPECT_FALSE(digits.isValid(QStringLiteral("12a3")));
}

TEST(ValidatorInputFormatterTest, RefusedEditShowsTheMessageForThreeSeconds) {
    QStringList toasts;
    int toastSeconds = 0;
    const ValidatorInputFormatter formatter(std::make_shared<HexSubmitRegexValidator>(),
                                            [&](const QString& text, int seconds) {
                                                toasts.append(text);
                                                toastSeconds = seconds;
                                            });

    EXPECT_TRUE(formatter.acceptsEdit(QStringLiteral("1")));
    EXPECT_TRUE(formatter.acceptsEdit(QStringLiteral("1a")));
    // The formatter lets an empty text through by itself, since the hex validator refuses "" in
    // the table above; otherwise a field could not be cleared.
    EXPECT_TRUE(formatter.acceptsEdit(QString())) << "deleting the last character";
    EXPECT_TRUE(toasts.isEmpty());

    EXPECT_FALSE(formatter.acceptsEdit(QStringLiteral("1AG")));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Enter Valid Hex Number")});
    EXPECT_EQ(toastSeconds, 3);
}

} // namespace
} // namespace velmar
