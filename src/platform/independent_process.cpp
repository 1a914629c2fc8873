#include "platform/independent_process.h"

#include <QDebug>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmar {

namespace {

// The texts of `texts` as a null-terminated array of C strings; `storage` keeps them.
std::vector<char*> cStrings(const QList<QByteArray>& texts, std::vector<QByteArray>& storage) {
    storage.assign(texts.begin(), texts.end());
    std::vector<char*> pointers;
    pointers.reserve(storage.size() + 1);
    for (QByteArray& text : storage)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the child; 0 or the error number.
int spawn(pid_t& pid, const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment) {
    QList<QByteArray> argumentTexts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentTexts.append(argument.toLocal8Bit());
    QList<QByteArray> environmentTexts;
    for (const QString& variable : environment.toStringList())
        environmentTexts.append(variable.toLocal8Bit());
    std::vector<QByteArray> argumentStorage, environmentStorage;
    std::vector<char*> argv = cStrings(argumentTexts, argumentStorage);
    std::vector<char*> envp = cStrings(environmentTexts, environmentStorage);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Whatever this process holds open (the box link, the relay server's port) stays its own.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error =
        posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int openPidFd(qint64 pid) {
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

IndependentProcess::ProcessFdOpener processFdOpener = &openPidFd;

} // namespace

IndependentProcess::ProcessFdOpener IndependentProcess::setProcessFdOpener(ProcessFdOpener opener) {
    return std::exchange(processFdOpener, opener);
}

IndependentProcess::IndependentProcess(QObject* parent) : QObject(parent) {}

IndependentProcess::~IndependentProcess() {
    stopWatching();
}

bool IndependentProcess::start(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment) {
    if (_pid != 0) {
        _error = QStringLiteral("The process is running already");
        return false;
    }
    pid_t pid = 0;
    if (const int error = spawn(pid, program, arguments, environment); error != 0) {
        _error = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    _pid = pid;
    watchEnd();
    return true;
}

// What the object shares with the thread that waits for its child's end: the object, until it
// goes or has reaped the child.
struct IndependentProcess::EndWait {
    std::mutex mutex;
    IndependentProcess* owner = nullptr;
};

void IndependentProcess::watchEnd() {
    // A child that has ended already is still there to be watched: only reap() takes it away.
    _endFd = processFdOpener(_pid);
    if (_endFd < 0) {
        // A kernel before 5.3, a seccomp filter or no free descriptor: a thread needs none.
        waitForEndInThread();
        return;
    }
    _endNotifier = new QSocketNotifier(_endFd, QSocketNotifier::Read, this);
    connect(_endNotifier, &QSocketNotifier::activated, this, &IndependentProcess::reap);
}

void IndependentProcess::waitForEndInThread() {
    auto wait = std::make_shared<EndWait>();
    wait->owner = this;
    const auto pid = id_t(_pid);
    try {
        std::thread([wait, pid] {
            // This child alone, and left in place: reap() takes it on the object's thread, as
            // after a process descriptor has told its end. Other children are their owners'.
            siginfo_t info{};
            while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
            }
            const std::lock_guard lock(wait->mutex);
            if (IndependentProcess* owner = wait->owner)
                QMetaObject::invokeMethod(
                    owner, [owner] { owner->reap(); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& error) {
        qWarning() << "the end of process" << _pid << "cannot be watched:" << error.what();
        return;
    }
    _endWait = std::move(wait);
}

void IndependentProcess::stopWatching() {
    if (_endNotifier) {
        // Its signal may still be being delivered.
        _endNotifier->setEnabled(false);
        _endNotifier->deleteLater();
        _endNotifier = nullptr;
    }
    if (_endFd >= 0) {
        ::close(_endFd);
        _endFd = -1;
    }
    if (_endWait) {
        // The thread, still waiting or about to post its end, no longer reaches this object.
        {
            const std::lock_guard lock(_endWait->mutex);
            _endWait->owner = nullptr;
        }
        _endWait.reset();
    }
}

void IndependentProcess::reap() {
    int status = 0;
    const pid_t reaped = ::waitpid(pid_t(_pid), &status, WNOHANG);
    if (reaped == 0)
        return;
    stopWatching();
    _pid = 0;
    if (reaped < 0) // someone else's wait took it: how it ended is not known
        emit finished(-1, QProcess::CrashExit);
    else if (WIFEXITED(status))
        emit finished(WEXITSTATUS(status), QProcess::NormalExit);
    else
        emit finished(WTERMSIG(status), QProcess::CrashExit);
}

} // namespace velmar
