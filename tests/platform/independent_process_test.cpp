#include "platform/independent_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar {
namespace {

constexpr int waitMs = 10000;
const QString shell = QStringLiteral("/bin/sh");

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(IndependentProcessTest, AChildThatEndsIsToldAndReaped) {
    IndependentProcess process;
    QSignalSpy finished(&process, &IndependentProcess::finished);
    ASSERT_TRUE(process.start(shell, {QStringLiteral("-c"), QStringLiteral("exit 3")},
                              QProcessEnvironment::systemEnvironment()))
        << process.errorString().toStdString();
    const auto pid = pid_t(process.processId());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(finished.wait(waitMs));
    EXPECT_EQ(process.processId(), 0);
    // Nothing is left of it for anyone to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The child goes on after its object is gone, in a session of its own.
TEST(IndependentProcessTest, AChildOutlivesItsObject) {
    QTemporaryDir folder;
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
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 3);
    EXPECT_EQ(fields[3].toInt(), pid);

    process.reset();
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fileText(out) == QStringLiteral("went on\n"); }, waitMs));
    int status = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, waitMs));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What this process holds open is not handed to the child: its input is /dev/null, its output
// and error are this process's.
TEST(IndependentProcessTest, TheChildGetsNoneOfThisProcesssFiles) {
    QTemporaryDir folder;
    const QString held = folder.filePath(QStringLiteral("held"));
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
    EXPECT_TRUE(files.startsWith(QStringLiteral("0 /dev/null\n"))) << files.toStdString();
    EXPECT_FALSE(files.contains(held)) << files.toStdString();
}

TEST(IndependentProcessTest, AProgramThatCannotStartIsTold) {
    IndependentProcess process;
    EXPECT_FALSE(process.start(QStringLiteral("/nonexistent/program"), {},
                               QProcessEnvironment::systemEnvironment()));
    EXPECT_EQ(process.errorString(), QStringLiteral("No such file or directory"));
    EXPECT_EQ(process.processId(), 0);
}

} // namespace
} // namespace velmar
