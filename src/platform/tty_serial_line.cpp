#include "platform/tty_serial_line.h"

// The kernel's termios2 interface sets any line speed (BOTHER); it clashes with glibc's
// <termios.h> and <sys/ioctl.h>, so only the kernel headers are used here.
#include <asm/termios.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

#include <cmath>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace velmar {

namespace {

constexpr double SpeedTolerance = 0.02;

} // namespace

TtySerialLine::~TtySerialLine() {
    close();
}

SerialLine::OpenStatus TtySerialLine::open(const QString& devicePath) {
    QWriteLocker locker(&_lock);
    const int fd =
        ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        fail(error);
        return error == ENOENT ? OpenStatus::NotFound : OpenStatus::Failed;
    }
    // No sharing: a second open of the device fails (the lock also holds against a privileged
    // process, which the exclusive mode does not stop), and a device that is not a tty is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        fail(errno == EWOULDBLOCK ? EBUSY : errno);
        ::close(fd);
        return OpenStatus::Failed;
    }
    _fd = fd;
    return OpenStatus::Opened;
}

bool TtySerialLine::isOpen() const {
    QReadLocker locker(&_lock);
    return _fd >= 0;
}

bool TtySerialLine::configure(qint64 baud) {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF);
    if (baud <= 0 || baud > 0xFFFFFFFFLL)
        return fail(EINVAL, QStringLiteral("line speed %1 is not possible").arg(baud));
    termios2 settings{};
    if (ioctl(_fd, TCGETS2, &settings) != 0)
        return fail(errno);
    settings.c_iflag = 0;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    settings.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    std::memset(settings.c_cc, 0, sizeof settings.c_cc);
    if (ioctl(_fd, TCSETS2, &settings) != 0)
        return fail(errno, QStringLiteral("the driver refuses line speed %1 (%2)")
                               .arg(baud)
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // A driver may accept the call and round the speed to what its clock divides; a UART link
    // works within 2 %, so only a speed further off counts as refused.
    termios2 applied{};
    if (ioctl(_fd, TCGETS2, &applied) != 0)
        return fail(errno);
    const double offBy = std::abs(double(applied.c_ospeed) - double(baud)) / double(baud);
    if (offBy > SpeedTolerance)
        return fail(EINVAL, QStringLiteral("the driver refuses line speed %1 (it offers %2)")
                                .arg(baud)
                                .arg(applied.c_ospeed));
    // DTR and RTS stay low; a pseudo-terminal has no modem lines, which is no error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(_fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(errno);
    return true;
}

bool TtySerialLine::purge() {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF);
    return ioctl(_fd, TCFLSH, TCIOFLUSH) == 0 || fail(errno);
}

qint64 TtySerialLine::write(const char* data, qint64 size, std::chrono::milliseconds timeout) {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF), -1;
    QElapsedTimer clock;
    clock.start();
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(_fd, data + written, static_cast<size_t>(size - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return fail(errno), -1;
        const qint64 left = timeout.count() - clock.elapsed();
        if (left <= 0)
            break;
        pollfd wait{_fd, POLLOUT, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return fail(errno), -1;
    }
    return written;
}

bool TtySerialLine::setRts(bool on) {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF);
    int line = TIOCM_RTS;
    if (ioctl(_fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return true;
    const int error = errno;
    return fail(error, error == ENOTTY ? QStringLiteral("the device has no RTS line") : QString());
}

qint64 TtySerialLine::bytesQueued() {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF), -1;
    int queued = 0;
    if (ioctl(_fd, TIOCINQ, &queued) != 0)
        return fail(errno), -1;
    return queued;
}

qint64 TtySerialLine::read(char* data, qint64 maxSize) {
    QReadLocker locker(&_lock);
    if (_fd < 0)
        return fail(EBADF), -1;
    ssize_t n;
    do {
        n = ::read(_fd, data, static_cast<size_t>(maxSize));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN ? 0 : (fail(errno), -1);
    return n;
}

void TtySerialLine::close() {
    QWriteLocker locker(&_lock);
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

QString TtySerialLine::errorString() const {
    QMutexLocker locker(&_errorMutex);
    if (!_errorText.isEmpty())
        return _errorText;
    return QString::fromLocal8Bit(std::strerror(_lastError));
}

bool TtySerialLine::fail(int error, QString text) {
    QMutexLocker locker(&_errorMutex);
    _lastError = error;
    _errorText = std::move(text);
    return false;
}

} // namespace velmar
