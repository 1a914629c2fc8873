/*
 * Runs short /bin/sh commands as children and checks how their ends are told, who reaps them, and
 * what they take over from this process. The parameterised tests run once with process descriptors
 * and once for each errno with which opening one is made to fail, so that one set of expectations
 * covers the different ways of watching. A test makes the process object, puts a spy on its
 * finished signal before starting the child, lets the event loop run until the signal comes, and
 * then asks the kernel through waitpid() what is left. Two plain tests cover inherited files and a
 * program that does not exist.
 */
#include "platform/independent_process.h"
#include "support/no_process_fds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar {
namespace {

// An upper bound in milliseconds. The waits return as soon as their condition holds, so the full
// ten seconds pass only when a test is about to fail.
constexpr int waitMs = 10000;
const QString shell = QStringLiteral("/bin/sh");

// A file that cannot be opened gives a null string instead of a failure. That lets a test poll for
// a child's output before the child has made the file.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How the children's ends are watched: through a process descriptor, or without one because its
// opening fails with `error`.
struct EndWatch {
    const char* name;
    int error = 0; // 0: through a process descriptor
};

// GoogleTest finds this function by argument lookup and prints the name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const EndWatch& watch, std::ostream* out) {
    *out << watch.name;
}

class IndependentProcessEndTest : public ::testing::TestWithParam<EndWatch> {
protected:
    void SetUp() override {
        // Set before the test body makes its first IndependentProcess. For error 0 the optional
        // stays empty; otherwise its content lives as long as the fixture, and so outlives the
        // locals of the body.
        if (GetParam().error != 0)
            _noProcessFds.emplace(GetParam().error);
    }

private:
    std::optional<test::NoProcessFds> _noProcessFds;
};

// The names become the suffixes of the test names, so they may hold only letters, digits and
// underscores. The first entry leaves `error` at 0.
INSTANTIATE_TEST_SUITE_P(EndWatches, IndependentProcessEndTest,
                         ::testing::Values(EndWatch{"ProcessFd"}, EndWatch{"NoPidfdOpen", ENOSYS},
                                           EndWatch{"SeccompFilter", EPERM},
                                           EndWatch{"NoFreeDescriptor", EMFILE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether nothing is left of the child for anyone to wait for: it has been reaped.
bool reaped(pid_t pid) {
    errno = 0;
    // WNOHANG keeps the call from blocking: a child that still runs gives 0, hence false. A zombie
    // gives its pid, also false, but this very call then reaps it, so asking twice about the same
    // child would hide the failure.
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST_P(IndependentProcessEndTest, AChildThatEndsIsToldHowAndReaped) {
    struct Ending {
        QString command;
        int exitCode;
        QProcess::ExitStatus exitStatus;
    };
    // With CrashExit the first argument of the signal is the signal's number, so `kill -KILL $$`
    // is expected as SIGKILL. 255 is the largest code that an exit status can carry.
    const Ending endings[] = {
        {QStringLiteral("exit 3"), 3, QProcess::NormalExit},
        {QStringLiteral("exit 0"), 0, QProcess::NormalExit},
        {QStringLiteral("exit 255"), 255, QProcess::NormalExit},
        {QStringLiteral("kill -KILL $$"), SIGKILL, QProcess::CrashExit},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.command.toStdString());
        IndependentProcess process;
        QSignalSpy finished(&process, &IndependentProcess::finished);
        ASSERT_TRUE(process.start(shell, {QStringLiteral("-c"), ending.command},
                                  QProcessEnvironment::systemEnvironment()))
            << process.errorString().toStdString();
        // Taken while the child is still known to the object: once finished has been emitted,
        // processId() is 0 and the kernel could no longer be asked about this child.
        const auto pid = pid_t(process.processId());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(finished.wait(waitMs));
        EXPECT_EQ(finished.first(),
                  (QList<QVariant>{ending.exitCode, QVariant::fromValue(ending.exitStatus)}));
        EXPECT_EQ(process.processId(), 0);
        EXPECT_TRUE(reaped(pid));
        // Told once.
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.size(), 1);
    }
}

TEST_P(IndependentProcessEndTest, FiftyChildrenAreEachToldAndNoneStaysAZombie) {
    constexpr int count = 50;
    // The three vectors run in step: index i is one child, its spy and its pid. The spies are
    // declared after the processes and so are destroyed before the objects they watch.
    std::vector<std::unique_ptr<IndependentProcess>> processes;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        processes.push_back(std::make_unique<IndependentProcess>());
        spies.push_back(
            std::make_unique<QSignalSpy>(processes.back().get(), &IndependentProcess::finished));
        // Child i exits with code i, so a report that reached the wrong object shows up: the spy
        // at index 7 has to hold 7.
        ASSERT_TRUE(
            processes.back()->start(shell, {QStringLiteral("-c"), QStringLiteral("exit %1").arg(i)},
                                    QProcessEnvironment::systemEnvironment()));
        pids.push_back(pid_t(processes.back()->processId()));
    }
    // The children may end in any order, and several may have ended before the loop first looks.
    // The wait is therefore for a report on every spy, not for a sequence.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(spies.begin(), spies.end(),
                               [](const auto& spy) { return !spy->isEmpty(); });
        },
        waitMs));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spies[i]->first().at(0).toInt(), i);
        EXPECT_TRUE(reaped(pids[i]));
    }
}

// A child that is not one of this class's is left to whoever waits for it (QProcess, say).
TEST_P(IndependentProcessEndTest, OtherChildrenAreLeftToTheirOwners) {
    // The child leaves by _exit(), which skips the exit handlers and the flushing of buffers that
    // it copied from the test program.
    const pid_t other = ::fork();
    if (other == 0)
        ::_exit(7);
    ASSERT_GT(other, 0);
    // The other child has ended and waits for its owner.
    siginfo_t info{};
    // WNOWAIT leaves the ended child waitable. It is thus certainly a zombie before the process
    // under test starts, and code that waited for any child at all would take it away.
    ASSERT_EQ(::waitid(P_PID, id_t(other), &info, WEXITED | WNOWAIT), 0);
    IndependentProcess process;
    QSignalSpy finished(&process, &IndependentProcess::finished);
    ASSERT_TRUE(process.start(shell, {QStringLiteral("-c"), QStringLiteral("exit 0")},
                              QProcessEnvironment::systemEnvironment()));
    ASSERT_TRUE(finished.wait(waitMs));
    int status = -1;
    // Had the child been reaped by someone else, this would return -1 with ECHILD, and `status`
    // would keep its -1.
    EXPECT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
}

// The child goes on after its object is gone, in a session of its own.
TEST_P(IndependentProcessEndTest, AChildOutlivesItsObject) {
    QTemporaryDir folder;
    // The child loops until `go` exists and then writes `out`. So it cannot end by itself before
    // its object has been destroyed.
    const QString go = folder.filePath(QStringLiteral("go"));
    const QString out = folder.filePath(QStringLiteral("out"));
    auto process = std::make_unique<IndependentProcess>();
    ASSERT_TRUE(process->start(
        shell,
        {QStringLiteral("-c"),
         QStringLiteral("while [ ! -e \"$1\" ]; do sleep 0.01; done; echo went on > \"$2\""),
         QStringLiteral("sh"), go, out},
        QProcessEnvironment::systemEnvironment()));
    const auto pid = pid_t(process->processId());
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    // "pid (name) state ppid pgrp session ...": its session is its own.
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold blanks or parentheses, so the split starts two
    // characters after the last one. From there state is field 0, ppid 1, pgrp 2 and session 3.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 3);
    EXPECT_EQ(fields[3].toInt(), pid);

    // The order matters: the object goes first and the child is released after it, so the text in
    // `out` can only have been written without the object.
    process.reset();
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fileText(out) == QStringLiteral("went on\n"); }, waitMs));
    int status = -1;
    // The process is still this program's child, and with its object gone the test reaps it here.
    // That also yields the exit status.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, waitMs));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What this process holds open is not handed to the child: its input is /dev/null, its output
// and error are this process's.
TEST(IndependentProcessTest, TheChildGetsNoneOfThisProcesssFiles) {
    QTemporaryDir folder;
    const QString held = folder.filePath(QStringLiteral("held"));
    // Opened without O_CLOEXEC, so a plain fork and exec would hand this descriptor to the child.
    // Without that the check below would prove nothing.
    const int heldFd = ::open(held.toLocal8Bit().constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(heldFd, 0);
    const QString out = folder.filePath(QStringLiteral("out"));
    IndependentProcess process;
    QSignalSpy finished(&process, &IndependentProcess::finished);
    // The shell's own files, as it holds them while the command runs.
    ASSERT_TRUE(process.start(shell,
                              {QStringLiteral("-c"),
                               QStringLiteral("cd /proc/$$/fd && for fd in *; do echo \"$fd "
                                              "$(readlink $fd)\"; done > \"$1\""),
                               QStringLiteral("sh"), out},
                              QProcessEnvironment::systemEnvironment()));
    ASSERT_TRUE(finished.wait(waitMs));
    ::close(heldFd);
    const QString files = fileText(out);
    // The shell expands `*` in sorted order, so descriptor 0 comes first in the listing.
    EXPECT_TRUE(files.startsWith(QStringLiteral("0 /dev/null\n"))) << files.toStdString();
    EXPECT_FALSE(files.contains(held)) << files.toStdString();
}

TEST(IndependentProcessTest, AProgramThatCannotStartIsTold) {
    IndependentProcess process;
    // The failure comes back from start() itself, so no event loop has to run. The text is the
    // system's message for ENOENT.
    EXPECT_FALSE(process.start(QStringLiteral("/nonexistent/program"), {},
                               QProcessEnvironment::systemEnvironment()));
    EXPECT_EQ(process.errorString(), QStringLiteral("No such file or directory"));
    EXPECT_EQ(process.processId(), 0);
}

} // namespace
} // namespace velmar
