/*
 * Checks how the argument list, given without the program's name, decides what the process
 * becomes. parseProgramArguments returns a variant that holds the main application's role, a
 * secondary window's role or an error with a message. The tests take these three outcomes in turn.
 */
#include "shell/program_arguments.h"

#include <gtest/gtest.h>

using namespace velmar;

// The marker is compared with its case: "Multi_Window" starts the main application even though a
// window number and a JSON object follow it.
TEST(ProgramArguments, MainApplicationWithoutTheWindowMarker) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("trace.csv")},
          QStringList{QStringLiteral("Multi_Window"), QStringLiteral("1"), QStringLiteral("{}")}})
        EXPECT_TRUE(std::holds_alternative<MainApplicationRole>(parseProgramArguments(arguments)))
            << arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(ProgramArguments, SecondaryWindowRoles) {
    // The numbers in the JSON travel as strings. An args2 of "0" opens the UDS editor; the "1"
    // further down does not, and there the args3 of "2" becomes handler 2.
    const auto uds = parseProgramArguments(
        {QStringLiteral("multi_window"), QStringLiteral("3"),
         QStringLiteral(R"({"args1":"Engine ECU","args2":"0","args3":"0"})")});
    const auto& udsRole = std::get<SecondaryWindowRole>(uds);
    EXPECT_EQ(udsRole.windowId, 3);
    EXPECT_EQ(udsRole.args1, QStringLiteral("Engine ECU"));
    EXPECT_TRUE(udsRole.opensUdsEditor());

    const auto protocol = parseProgramArguments(
        {QStringLiteral("multi_window"), QStringLiteral("3"),
         QStringLiteral(R"({"args1":"Coding","args2":"1","args3":"2"})")});
    const auto& protocolRole = std::get<SecondaryWindowRole>(protocol);
    EXPECT_FALSE(protocolRole.opensUdsEditor());
    EXPECT_EQ(protocolRole.handler, 2);
}

TEST(ProgramArguments, MalformedSecondaryWindowArgumentsAreErrors) {
    const QString window = QStringLiteral("multi_window");
    // In order: too few arguments, one too many, a window number that is not numeric, text that is
    // not JSON, an array instead of an object, args1 missing, args1 not a string, and, with args2
    // at "1", an args3 that is not a number or is missing.
    const QList<QStringList> cases = {
        {window},
        {window, QStringLiteral("3")},
        {window, QStringLiteral("3"), QStringLiteral(R"({"args1":"E","args2":"0"})"),
         QStringLiteral("extra")},
        {window, QStringLiteral("three"), QStringLiteral(R"({"args1":"E","args2":"0"})")},
        {window, QStringLiteral("3"), QStringLiteral("not json")},
        {window, QStringLiteral("3"), QStringLiteral(R"(["args1"])")},
        {window, QStringLiteral("3"), QStringLiteral(R"({"args2":"0"})")},
        {window, QStringLiteral("3"), QStringLiteral(R"({"args1":7,"args2":"0"})")},
        {window, QStringLiteral("3"), QStringLiteral(R"({"args1":"E","args2":"1","args3":"x"})")},
        {window, QStringLiteral("3"), QStringLiteral(R"({"args1":"E","args2":"1"})")},
    };
    for (const QStringList& arguments : cases) {
        const auto role = parseProgramArguments(arguments);
        // This has to stop the test on failure, since std::get below throws when the variant holds
        // another role.
        ASSERT_TRUE(std::holds_alternative<ArgumentError>(role))
            << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(std::get<ArgumentError>(role).message.isEmpty());
    }
}
