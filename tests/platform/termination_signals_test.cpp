#include "platform/termination_signals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace velmar {
namespace {

// Each signal that asks the program to end is told on the event loop's thread, and the program
// goes on; a signal that comes again is told again.
TEST(TerminationSignals, EachIsToldOnTheEventLoopInsteadOfEndingTheProgram) {
    TerminationSignals told;
    QSignalSpy received(&told, &TerminationSignals::received);
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(told.handles(number));
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(received.wait(5000));
        EXPECT_EQ(received.takeFirst().first().toInt(), number);
    }
    EXPECT_EQ(TerminationSignals::name(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(TerminationSignals::name(SIGINT), QStringLiteral("SIGINT"));
    EXPECT_EQ(TerminationSignals::name(SIGHUP), QStringLiteral("SIGHUP"));
}

// A signal ignored when the program started (nohup, a background job of a shell) stays ignored;
// once the object has gone, each signal is handled as it was before.
TEST(TerminationSignals, AnIgnoredSignalStaysIgnoredAndTheFormerHandlingComesBack) {
    static volatile sig_atomic_t formerHandlerRan = 0;
    struct sigaction former = {};
    former.sa_handler = [](int) { formerHandlerRan = 1; };
    sigemptyset(&former.sa_mask);
    struct sigaction savedTerm = {};
    struct sigaction savedHup = {};
    ASSERT_EQ(::sigaction(SIGTERM, &former, &savedTerm), 0);
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &savedHup), 0);
    ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
    {
        TerminationSignals told;
        QSignalSpy received(&told, &TerminationSignals::received);
        EXPECT_FALSE(told.handles(SIGHUP));
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(received.wait(5000));
        EXPECT_EQ(received.size(), 1);
        EXPECT_EQ(received.first().first().toInt(), SIGTERM);
        EXPECT_EQ(formerHandlerRan, 0);
    }
    struct sigaction now = {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(formerHandlerRan, 1);
    ::sigaction(SIGTERM, &savedTerm, nullptr);
    ::sigaction(SIGHUP, &savedHup, nullptr);
}

} // namespace
} // namespace velmar
