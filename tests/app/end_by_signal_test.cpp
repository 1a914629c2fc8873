// The program told to end by a signal while a Save All writes (a logout, a shutdown, kill, Ctrl+C,
// its terminal gone), as its own process: it ends as a close that asks nothing, with the settings
// written and the trace file written whole, or, given up, with no file under its name and a line on
// standard error.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int RECORDS = 250'000;
constexpr int START_MS = 60'000; // the splash alone takes 3 s
constexpr int END_MS = 60'000;

// The driver on settings of its own, in a work folder of its own.
class Driver {
public:
    Driver() {
        _work = _home.filePath(QStringLiteral("work"));
        const QString settingsFolder = _home.filePath(QStringLiteral("data/Velmar/velmar"));
        QDir().mkpath(_work);
        QDir().mkpath(settingsFolder);
        QFile settings(settingsFile());
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QJsonDocument(QJsonObject{{"APPL_WORK_LOCAL_PATH", _work}}).toJson());
    }
    ~Driver() {
        _process.kill();
        _process.waitForFinished(5000);
        for (const int end : {_stderrReader, _stderrWriter})
            if (end >= 0)
                ::close(end);
    }

    QString settingsFile() const {
        return _home.filePath(QStringLiteral("data/Velmar/velmar/settings.json"));
    }
    QString work() const { return _work; }
    QProcess& process() { return _process; }
    const QByteArray& standardError() const { return _stderr; }

    // Standard error goes into a pipe of the test's own instead of the one it reads, whose reader
    // closeStandardErrorsReader() closes, as a `tee` ends with the terminal whose SIGHUP follows.
    bool pipeStandardError() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        _stderrReader = ends[0];
        _stderrWriter = ends[1];
        _process.setChildProcessModifier(
            [writer = ends[1]] { ::dup2(writer, STDERR_FILENO); }); // the copy stays open
        return true;
    }
    void closeStandardErrorsReader() { ::close(std::exchange(_stderrReader, -1)); }

    // Starts the driver; the path of the file being saved once the save runs, empty when it does
    // not come.
    QString startSaving() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        QObject::connect(&_process, &QProcess::readyReadStandardError,
                         [this] { _stderr += _process.readAllStandardError(); });
        QObject::connect(&_process, &QProcess::readyReadStandardOutput,
                         [this] { _stdout += _process.readAllStandardOutput(); });
        _process.start(QStringLiteral(SIGNAL_END_DRIVER), {QString::number(RECORDS)});
        if (_stderrWriter >= 0) // the driver's copy is the only one left
            ::close(std::exchange(_stderrWriter, -1));
        const bool saving = QTest::qWaitFor(
            [&] {
                const qsizetype at = _stdout.indexOf("saving ");
                return at >= 0 && _stdout.indexOf('\n', at) > at;
            },
            START_MS);
        if (!saving)
            return {};
        const qsizetype at = _stdout.indexOf("saving ") + 7;
        return QString::fromUtf8(_stdout.mid(at, _stdout.indexOf('\n', at) - at));
    }
    // Sends `number` and waits until the toast `text` shows; false when the program ends without
    // it.
    bool signalAndWaitForToast(int number, const QByteArray& text) {
        ::kill(pid_t(_process.processId()), number);
        const QByteArray line = "toast " + text + '\n';
        return QTest::qWaitFor(
                   [&] {
                       return _stdout.contains(line) || _process.state() == QProcess::NotRunning;
                   },
                   END_MS) &&
               _stdout.contains(line);
    }
    // Sends `number` and waits until standard error holds `text`; false when the program ends
    // without it.
    bool signalAndWaitFor(int number, const QByteArray& text) {
        ::kill(pid_t(_process.processId()), number);
        return QTest::qWaitFor(
                   [&] {
                       return _stderr.contains(text) || _process.state() == QProcess::NotRunning;
                   },
                   END_MS) &&
               _stderr.contains(text);
    }
    void release() {
        QFile release(QDir(_work).filePath(QStringLiteral("release")));
        release.open(QIODevice::WriteOnly);
    }
    bool waitForEnd() {
        return QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, END_MS);
    }
    QJsonObject settings() const {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

private:
    QTemporaryDir _home;
    QString _work;
    QProcess _process;
    QByteArray _stdout;
    QByteArray _stderr;
    int _stderrReader = -1;
    int _stderrWriter = -1;
};

// Each signal while the save is held up: the program waits for it, writes it whole, writes the
// setting changed just before, and ends with 0.
TEST(EndBySignal, ASaveUnderWayIsWrittenWholeAndTheSettingsWith) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Driver driver;
        const QString path = driver.startSaving();
        ASSERT_FALSE(path.isEmpty()) << driver.standardError().toStdString();
        ASSERT_TRUE(driver.signalAndWaitFor(number, "closes once signal_save.csv is written"))
            << driver.standardError().toStdString();
        driver.release();
        ASSERT_TRUE(driver.waitForEnd());
        EXPECT_EQ(driver.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.process().exitCode(), 0) << driver.standardError().toStdString();

        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        EXPECT_EQ(lines.size(), 1 + RECORDS + 1); // the header, and the last line ends the file
        EXPECT_EQ(lines.at(RECORDS).left(4), QByteArray("1A0/"));
        EXPECT_EQ(QDir(driver.work()).entryList(QDir::Files),
                  (QStringList{"release", "signal_save.csv"}));
        EXPECT_EQ(driver.settings().value(QStringLiteral("SET_BEFORE_THE_SIGNAL")).toString(),
                  QStringLiteral("kept"));
    }
}

// With standard error a pipe whose reader has gone (a `tee` that ended with the terminal whose
// SIGHUP follows), the line the close writes there first does not end the program: the save is
// written whole and the settings with it.
TEST(EndBySignal, StandardErrorsReaderGoneEndsNothingBeforeItsTime) {
    Driver driver;
    ASSERT_TRUE(driver.pipeStandardError());
    const QString path = driver.startSaving();
    ASSERT_FALSE(path.isEmpty());
    driver.closeStandardErrorsReader();
    // The toast comes after the line on standard error.
    ASSERT_TRUE(
        driver.signalAndWaitForToast(SIGHUP, "The window closes once signal_save.csv is written."))
        << "exit status " << driver.process().exitStatus() << ", code "
        << driver.process().exitCode();
    driver.release();
    ASSERT_TRUE(driver.waitForEnd());
    EXPECT_EQ(driver.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.process().exitCode(), 0);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count('\n'), 1 + RECORDS);
    EXPECT_EQ(driver.settings().value(QStringLiteral("SET_BEFORE_THE_SIGNAL")).toString(),
              QStringLiteral("kept"));
}

// A second signal gives the save up: no file under its name, nor a half one beside it, a line on
// standard error names it, the settings are still written, and the program ends with 1.
TEST(EndBySignal, ASecondSignalGivesTheSaveUpWithALine) {
    Driver driver;
    const QString path = driver.startSaving();
    ASSERT_FALSE(path.isEmpty()) << driver.standardError().toStdString();
    ASSERT_TRUE(driver.signalAndWaitFor(SIGTERM, "closes once signal_save.csv is written"));
    ASSERT_TRUE(driver.signalAndWaitFor(SIGTERM, "trace data not saved to"))
        << driver.standardError().toStdString();
    EXPECT_TRUE(driver.waitForEnd());
    EXPECT_EQ(driver.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.process().exitCode(), 1);
    EXPECT_TRUE(driver.standardError().contains(
        QStringLiteral("SIGTERM: trace data not saved to %1: a second signal (SIGTERM) came before "
                       "it was written")
            .arg(QDir::toNativeSeparators(path))
            .toUtf8()))
        << driver.standardError().toStdString();
    EXPECT_EQ(QDir(driver.work()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(driver.settings().value(QStringLiteral("SET_BEFORE_THE_SIGNAL")).toString(),
              QStringLiteral("kept"));
}

} // namespace
