/*
 * Turns Unix signals into a Qt signal through a pipe: the handler writes the signal number as one
 * byte, and a notifier on the read end lets the event loop emit it. The write end is a file-level
 * variable because a handler gets no object pointer. It is set before the handlers are installed
 * and cleared after the former ones are back.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace velmar {

namespace {

// The write end for the handler, which may use nothing but async-signal-safe calls.
volatile sig_atomic_t terminationSignalsWriteEnd = -1;

void tellTerminationSignal(int number) {
    // write() may change errno, and the handler can interrupt code between a failed call and its
    // look at errno.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds a signal that is told.
    [[maybe_unused]] const ssize_t written = ::write(terminationSignalsWriteEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    Q_ASSERT(terminationSignalsWriteEnd < 0);
    if (::pipe2(_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("termination signals cannot be told: %s", strerror(errno));
        // Both ends at -1 tell the destructor that there is nothing to close; no handler is
        // installed, so handles() stays false.
        _pipe[0] = _pipe[1] = -1;
        return;
    }
    terminationSignalsWriteEnd = _pipe[1];
    _notifier = new QSocketNotifier(_pipe[0], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = tellTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        // A null new action only queries: the former handling is saved, and an ignored signal
        // keeps _handled false, so the destructor leaves it alone.
        if (::sigaction(SIGNALS[i], nullptr, &_former[i]) != 0 || _former[i].sa_handler == SIG_IGN)
            continue;
        _handled[i] = ::sigaction(SIGNALS[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i)
        if (_handled[i])
            ::sigaction(SIGNALS[i], &_former[i], nullptr);
    if (_pipe[0] < 0)
        return;
    terminationSignalsWriteEnd = -1;
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete _notifier;
    ::close(_pipe[0]);
    ::close(_pipe[1]);
}

bool TerminationSignals::handles(int number) const {
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i)
        if (SIGNALS[i] == number)
            return _handled[i];
    return false;
}

QString TerminationSignals::name(int number) {
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}

void TerminationSignals::readPending() {
    unsigned char numbers[16];
    ssize_t count = 0;
    // The read end does not block, so the loop ends once the pipe is drained; one activation may
    // tell several signals.
    while ((count = ::read(_pipe[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
}

} // namespace velmar
