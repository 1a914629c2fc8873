#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace velmar::test {

// The test box as a process of its own (tests/mainwindow/box_process.cpp, built as
// `box_process`): started, killed and started again by a test, reporting on its standard output
// "listening", "greeted", "sending" and "stopped", one word a line.
class BoxProcess {
public:
    explicit BoxProcess(QString program) : _program(std::move(program)) {}
    ~BoxProcess() { kill(); }

    // Starts the box with its arguments and waits until it listens.
    bool start(const QStringList& arguments) {
        _output.clear();
        // The box is killed, so it never removes its settings folder: it makes it in ours.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), _temporaryFolder.path());
        _process.setProcessEnvironment(environment);
        // The box's warnings show in the test's own error output: kept here unread, they would
        // pile up in this process for as long as the box runs.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(_program, arguments);
        return waitFor("listening");
    }
    // Waits, running the event loop, until the box has said `word` since it started.
    bool waitFor(const QByteArray& word, int timeoutMs = 20000) {
        return QTest::qWaitFor(
            [&] {
                _output += _process.readAllStandardOutput();
                return _output.contains(word + '\n');
            },
            timeoutMs);
    }
    // The box goes away at once, as when it is reset or its cable is pulled.
    void kill() {
        _process.kill();
        _process.waitForFinished(5000);
    }

private:
    QString _program;
    QTemporaryDir _temporaryFolder;
    QProcess _process;
    QByteArray _output;
};

} // namespace velmar::test
