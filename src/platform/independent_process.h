#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace velmar {

// A program started as a child that lives on its own terms: while this process runs, the child's
// end is seen (finished()) and the child is reaped, but unlike QProcess nothing ends the child
// when this object goes. It then runs on and, once this process has ended, the system adopts it;
// so keep the object until finished() while this process goes on, or an ended child waits for
// its parent until this process ends.
// The child starts in a session of its own (signals to this process's terminal or group do not
// reach it), with its input from /dev/null, this process's output and error, and no other file
// descriptor of this process. Linux: the end is watched through a process file descriptor or,
// where none can be opened, by a thread that waits for this child alone. Used from one thread.
class IndependentProcess : public QObject {
    Q_OBJECT
public:
    // Opens a descriptor that becomes readable once the process `pid` has ended: the descriptor,
    // or -1 with errno set.
    using ProcessFdOpener = int (*)(qint64 pid);

    explicit IndependentProcess(QObject* parent = nullptr);
    // The child is left running.
    ~IndependentProcess() override;

    // Starts `program` (found on the PATH when it names no folder). False, with errorString(),
    // when it could not be started.
    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
    QString errorString() const { return _error; }
    // The child's process id while it runs, 0 before the start and after its end.
    qint64 processId() const { return _pid; }

    // Replaces the opener of the descriptors that watch the children's ends (pidfd_open), for
    // the starts that follow; returns the one it replaces. For tests of systems without one.
    static ProcessFdOpener setProcessFdOpener(ProcessFdOpener opener);

signals:
    // The child has ended and has been reaped. As with QProcess: its exit code and NormalExit, or
    // the number of the signal that ended it and CrashExit.
    void finished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    struct EndWait;

    void watchEnd();
    void waitForEndInThread();
    void stopWatching();
    void reap();

    qint64 _pid = 0;
    int _endFd = -1;
    QSocketNotifier* _endNotifier = nullptr;
    std::shared_ptr<EndWait> _endWait;
    QString _error;
};

} // namespace velmar
