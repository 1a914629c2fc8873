// The runner of `make bench`: every benchmark program of a build folder, each for at most a given
// time. A program that failed or did not end is named and fails the run; one that does not end is
// stopped together with the processes it started.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>

namespace {

constexpr auto SECONDS_PER_PROGRAM = "5";

class BenchmarkRunner : public ::testing::Test {
protected:
    void TearDown() override {
        if (const qint64 pid = childOfHangingProgram(); pid > 0 && sleeps(pid))
            ::kill(pid_t(pid), SIGKILL);
    }

    // A shell script as the benchmark program <build>/bench/<folder>/<name>.
    void addScript(const QString& folder, const QString& name, const QByteArray& script) {
        ASSERT_TRUE(QDir().mkpath(programFolder(folder)));
        QFile file(programFolder(folder) + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }

    void addEndingProgram() {
        addScript(QStringLiteral("a"), QStringLiteral("bench_ends"), "exit 0\n");
    }

    // A real benchmark program whose benchmark fails.
    void addFailingProgram() {
        ASSERT_TRUE(QDir().mkpath(programFolder(QStringLiteral("b"))));
        ASSERT_TRUE(
            QFile::link(QStringLiteral(VELMAR_FAILING_BENCHMARK),
                        programFolder(QStringLiteral("b")) + QStringLiteral("/bench_fails")));
    }

    // A program that waits for a child of its own that would sleep for ten minutes.
    void addHangingProgram() {
        addScript(QStringLiteral("c"), QStringLiteral("bench_hangs"),
                  "sleep 600 &\necho $! > \"${0%/*}/../child.pid\"\nwait\n");
    }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run runAll() {
        QProcess runner;
        runner.start(QStringLiteral("bash"),
                     {QStringLiteral(VELMAR_SOURCE_DIR "/scripts/run-benchmarks.sh"), _build.path(),
                      QString::fromLatin1(SECONDS_PER_PROGRAM)});
        // Far beyond the programs' bounds: a runner that waits this long has not bounded them.
        const bool ended = runner.waitForFinished(120'000);
        EXPECT_TRUE(ended) << "the runner did not end";
        if (!ended) {
            runner.kill();
            runner.waitForFinished();
        }
        return {runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1,
                QString::fromUtf8(runner.readAllStandardOutput()),
                QString::fromUtf8(runner.readAllStandardError())};
    }

    // The process the hanging program started, or 0 when it started none.
    qint64 childOfHangingProgram() const {
        QFile file(_build.filePath(QStringLiteral("bench/child.pid")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    // Whether the hanging program's child still sleeps after up to `bound`: a process stopped by
    // a signal ends when the system next runs it, which on a loaded machine may come a while after
    // the signal.
    static bool sleepsAfter(qint64 pid, std::chrono::milliseconds bound) {
        QDeadlineTimer deadline(bound);
        while (sleeps(pid)) {
            if (deadline.hasExpired())
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Whether the process of that number is a `sleep` that runs. A zombie that nobody collected
    // has ended; and once the child has ended, the system may give its number to another process
    // (soon where numbers go up to 32768 only), which is neither checked nor stopped here.
    static bool sleeps(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype nameStart = text.indexOf('(');
        const qsizetype nameEnd = text.lastIndexOf(')');
        return nameStart >= 0 && nameEnd > nameStart &&
               text.mid(nameStart + 1, nameEnd - nameStart - 1) == "sleep" &&
               text.mid(nameEnd + 2, 1) != "Z";
    }

private:
    QString programFolder(const QString& folder) const {
        return _build.filePath(QStringLiteral("bench/") + folder);
    }

    QTemporaryDir _build;
};

TEST_F(BenchmarkRunner, NamesEachProgramThatFailedOrDidNotEndAndFailsTheRun) {
    addEndingProgram();
    addFailingProgram();
    addHangingProgram();

    const Run run = runAll();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("bench_ends: ended after")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Failed: BM_NothingToMeasure: nothing to measure")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("bench_fails: failed (exit 1)")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("bench_hangs: did not end within 5 s")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("Failed: bench_fails bench_hangs\n")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("bench_ends"))) << run.err.toStdString();
    // The program's own child was stopped with it.
    const qint64 child = childOfHangingProgram();
    ASSERT_GT(child, 0);
    EXPECT_FALSE(sleepsAfter(child, std::chrono::seconds(30)));
}

TEST_F(BenchmarkRunner, SucceedsWhenEveryProgramEnded) {
    addEndingProgram();

    const Run run = runAll();

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("bench_ends: ended after")))
        << run.out.toStdString();
}

TEST_F(BenchmarkRunner, FailsWithoutAnyProgram) {
    const Run run = runAll();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("No benchmark programs"))) << run.err.toStdString();
}

} // namespace
