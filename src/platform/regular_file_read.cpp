/*
 * Reads a bounded regular file into memory and reports one of three results: the bytes, a refusal
 * text or tooLarge. The path is checked first, then the opened descriptor, and only then does a
 * loop fill a buffer that never grows beyond maxBytes + 1.
 */
#include "platform/regular_file_read.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of `mode` is not read; empty for a regular file.
QString kindRefusal(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a regular file");
}

RegularFileRead refused(const QString& why) {
    return {{}, why, false};
}

RegularFileRead unreadable(int error) {
    return refused(QStringLiteral("it cannot be read: %1").arg(systemError(error)));
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    // Takes ownership of the descriptor. A negative one, from a failed open, is accepted and never
    // closed.
    explicit Descriptor(int fd) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    int get() const { return _fd; }

private:
    int _fd;
};

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file is read like the file itself.
    if (::stat(name.constData(), &status) != 0)
        return unreadable(errno);
    if (QString why = kindRefusal(status.st_mode); !why.isEmpty())
        return refused(why);
    // The refusal stays empty here, so callers must look at tooLarge as well.
    if (status.st_size > maxBytes)
        return {{}, {}, true};

    // O_NOCTTY keeps a terminal from becoming this process's controlling one, and O_CLOEXEC keeps
    // the descriptor out of programs it executes.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return unreadable(errno);
    // The path may name another file by now, so kind and size are taken again from what was
    // opened.
    if (::fstat(file.get(), &status) != 0)
        return unreadable(errno);
    if (QString why = kindRefusal(status.st_mode); !why.isEmpty())
        return refused(why);

    // One byte beyond the bound tells a file that grew past it.
    QByteArray bytes(qsizetype(std::min<qint64>(status.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        // A full buffer means there may be more to read. A file reporting size 0, as many under
        // /proc do, starts with 1 byte and then gets 1 * 2 + 4096 = 4098, if maxBytes allows.
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return {{}, {}, true};
            bytes.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, filled * 2 + 4096));
        }
        const ssize_t got =
            ::read(file.get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(errno);
        }
        // Only a read of 0 bytes marks the end; a short read just continues the loop.
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return {{}, {}, true};
    bytes.truncate(filled);
    return {std::move(bytes), {}, false};
}

} // namespace velmar
