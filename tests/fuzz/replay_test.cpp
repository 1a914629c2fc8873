// The replay program runs each input of a fuzz target in a child process of its own: however many
// inputs a target's seeds and regressions come to, each passes as it would alone, and nothing that
// a child or the program made stays in the temporary folder, also when the replay is killed. A
// large corpus is replayed in parts, each input by exactly one of them.
#include "support/qt_print.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A folder of `count` copies of the target's seed `seed`, and an empty temporary folder for the
// replay.
class ReplayFolders {
public:
    ReplayFolders(const char* target, const char* seed, int count) {
        EXPECT_TRUE(_work.isValid());
        EXPECT_TRUE(QDir(inputs()).mkpath(QStringLiteral(".")));
        EXPECT_TRUE(QDir(temporary()).mkpath(QStringLiteral(".")));
        const QString from =
            QStringLiteral(VELMAR_SOURCE_DIR "/fuzz/corpus/%1/%2").arg(target, seed);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(QFile::copy(from, QDir(inputs()).filePath(QStringLiteral("%1.json").arg(
                                              i, 4, 10, QLatin1Char('0')))));
    }

    QString inputs() const { return _work.filePath(QStringLiteral("inputs")); }
    QString temporary() const { return _work.filePath(QStringLiteral("temporary")); }

    // What is left in the temporary folder, at any depth.
    QStringList left() const {
        QStringList paths;
        QDirIterator entries(temporary(),
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            paths << QDir(temporary()).relativeFilePath(entries.next());
        return paths;
    }

    // The replay of `arguments`, started with the temporary folder as TMPDIR.
    void start(QProcess& replay, const QStringList& arguments) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary());
        replay.setProcessEnvironment(environment);
        replay.start(QStringLiteral(FUZZ_REPLAY), arguments);
    }

private:
    QTemporaryDir _work;
};

// The replay's output once it ended, and whether it ended with exit code 0.
struct Ended {
    QString out;
    QString err;
    bool passed = false;
};

Ended waitForEnd(QProcess& replay) {
    // Far beyond the few seconds it takes on a loaded machine: a replay that takes this long
    // has hung.
    const bool ended = replay.waitForFinished(240'000);
    EXPECT_TRUE(ended) << "the replay did not end";
    if (!ended) {
        replay.kill();
        replay.waitForFinished();
    }
    Ended result{QString::fromLocal8Bit(replay.readAllStandardOutput()),
                 QString::fromLocal8Bit(replay.readAllStandardError())};
    result.passed = replay.exitStatus() == QProcess::NormalExit && replay.exitCode() == 0;
    return result;
}

std::string firstOf(const QStringList& paths) {
    return QStringLiteral("%1 left, the first %2")
        .arg(paths.size())
        .arg(paths.first(std::min<qsizetype>(paths.size(), 3)).join(u' '))
        .toStdString();
}

// The state letter of process `pid` in /proc ('R', 'S', 'T', 'Z', ...) and its parent; none once
// it is gone.
struct ProcessState {
    char state;
    qint64 parent;
};

std::optional<ProcessState> stateOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    return ProcessState{fields[0][0], fields[1].toLongLong()};
}

// A process that still runs or is stopped: not gone, and not a zombie waiting to be reaped.
bool alive(qint64 pid) {
    const std::optional<ProcessState> state = stateOf(pid);
    return state && state->state != 'Z' && state->state != 'X';
}

// How many threads process `pid` has; 0 once it is gone.
int threadsOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// The processes whose parent is `pid` and that are alive.
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        const std::optional<ProcessState> state = stateOf(id);
        if (state && state->parent == pid && alive(id))
            children << id;
    }
    return children;
}

// More inputs than there are temporary names for children forked with the same random state:
// Qt tries 256 names for a temporary folder. Also a target whose start makes the GUI application,
// which makes Qt's runtime folder in the temporary folder before any child.
TEST(FuzzReplay, ManyInputsPassAndLeaveNothingInTheTemporaryFolder) {
    struct Case {
        const char* target;
        const char* seed;
        int inputs;
    };
    // service_file: every input makes a temporary folder (for the file it reads).
    for (const Case& c :
         {Case{"service_file", "uds.json", 300}, Case{"settings_import", "preferences.json", 3}}) {
        SCOPED_TRACE(c.target);
        ReplayFolders folders(c.target, c.seed, c.inputs);
        QProcess replay;
        folders.start(replay, {QLatin1String(c.target), folders.inputs()});
        const Ended ended = waitForEnd(replay);
        EXPECT_TRUE(ended.passed) << ended.err.right(2000).toStdString();
        // The last line: the pages the target builds tell what they miss on the console.
        EXPECT_EQ(ended.out.trimmed().split(u'\n').last(),
                  QStringLiteral("%1: %2 inputs ran, 0 failed").arg(c.target).arg(c.inputs));
        const QStringList left = folders.left();
        EXPECT_TRUE(left.isEmpty()) << firstOf(left);
    }
}

// The K-th of N parts takes every N-th input from the K-th on: together the parts run every input
// once. A part that is none is refused.
TEST(FuzzReplay, ThePartsOfTheInputsRunEachInputOnce) {
    ReplayFolders folders("service_file", "uds.json", 10);
    for (const auto& [part, ran] : {std::pair{"1/3", 4}, {"2/3", 3}, {"3/3", 3}, {"1/1", 10}}) {
        SCOPED_TRACE(part);
        QProcess replay;
        folders.start(replay, {QStringLiteral("--part"), QLatin1String(part),
                               QStringLiteral("service_file"), folders.inputs()});
        const Ended ended = waitForEnd(replay);
        EXPECT_TRUE(ended.passed) << ended.err.right(2000).toStdString();
        EXPECT_EQ(ended.out.trimmed(),
                  QStringLiteral("service_file: %1 inputs ran, 0 failed").arg(ran));
    }
    for (const char* part : {"0/3", "4/3", "3", "1/0", "1/3x"}) {
        SCOPED_TRACE(part);
        QProcess replay;
        folders.start(replay, {QStringLiteral("--part"), QLatin1String(part),
                               QStringLiteral("service_file"), folders.inputs()});
        waitForEnd(replay);
        EXPECT_EQ(replay.exitCode(), 2);
    }
    EXPECT_TRUE(folders.left().isEmpty()) << firstOf(folders.left());
}

// A replay killed while a child runs an input leaves no process and nothing in the temporary
// folder: killed alone (its child is held stopped, as one that hangs on its input), and killed
// with its whole process group, as a test runner ends a test that runs past its time.
TEST(FuzzReplay, AKilledReplayLeavesNoChildAndNothingInTheTemporaryFolder) {
    for (const bool wholeGroup : {false, true}) {
        SCOPED_TRACE(wholeGroup ? "its process group killed" : "the replay alone killed");
        ReplayFolders folders("settings_import", "preferences.json", 40);
        QProcess replay;
        // A group of its own, so that the test can kill it without killing itself. Killed alone it
        // stays in the test's group: a group left without a parent outside would have its stopped
        // child hung up by the system.
        if (wholeGroup)
            replay.setChildProcessModifier([] { ::setpgid(0, 0); });
        folders.start(replay, {QStringLiteral("settings_import"), folders.inputs()});
        ASSERT_TRUE(replay.waitForStarted());
        const qint64 pid = replay.processId();

        // A child that runs an input, held stopped. The target's start, which makes the folder
        // of its settings, comes before the first.
        qint64 child = 0;
        const bool running = velmar::test::waitUntil(
            [&] {
                const QStringList left = folders.left();
                if (!std::any_of(left.begin(), left.end(), [](const QString& path) {
                        return QFileInfo(path).fileName().startsWith(u"velmar_fuzz-");
                    }))
                    return false;
                for (qint64 id : childrenOf(pid)) {
                    if (::kill(pid_t(id), SIGSTOP) != 0)
                        continue;
                    // One that has started threads is well into its input, past its first steps.
                    const std::optional<ProcessState> state = stateOf(id);
                    if (state && state->parent == pid && threadsOf(id) > 1) {
                        child = id;
                        return true;
                    }
                    ::kill(pid_t(id), SIGCONT);
                }
                return false;
            },
            60s);
        ASSERT_TRUE(running) << "no child ran an input";
        ASSERT_TRUE(velmar::test::waitUntil([&] {
            const std::optional<ProcessState> state = stateOf(child);
            return state && state->state == 'T';
        }));

        ::kill(wholeGroup ? -pid_t(pid) : pid_t(pid), SIGKILL);
        ASSERT_TRUE(replay.waitForFinished());
        EXPECT_TRUE(velmar::test::waitUntil([&] { return !alive(child); }))
            << "the child " << child << " stays";
        EXPECT_TRUE(velmar::test::waitUntil([&] { return folders.left().isEmpty(); }))
            << firstOf(folders.left());
        // Nothing stays behind this test, also when the replay left it.
        ::kill(pid_t(child), SIGKILL);
    }
}

} // namespace
