#pragma once

#include "support/child_process.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// <sys/mount.h> defines BLOCK_SIZE, which would replace the constants of that name in the files
// that include this one (and, in a unity build, in the files compiled with them).
#undef BLOCK_SIZE

namespace velmar::test {

// The exit code of runOnFullDisk's child when the system lets no unprivileged user mount a
// file system of its own (user namespaces switched off): the caller skips its test.
inline constexpr int FULL_DISK_UNAVAILABLE = 125;

namespace full_disk_detail {

inline bool writeText(const char* path, const QByteArray& text) {
    const int file = ::open(path, O_WRONLY);
    if (file < 0)
        return false;
    const bool written = ::write(file, text.constData(), size_t(text.size())) == text.size();
    ::close(file);
    return written;
}

// Fills the file system of `folder` until a write fails, then frees `freeBytes` again.
inline bool fill(const QString& folder, qint64 freeBytes) {
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    return filler.resize(std::max<qint64>(filler.size() - freeBytes, 0));
}

} // namespace full_disk_detail

// Runs `body` in a forked child process in which `folder` is a fresh file system of `diskBytes`
// bytes, seen by that child alone, holding copies of its `keptFiles` and a filler that takes
// every byte but `freeBytes`: writes there fail with ENOSPC, as on a full disk.
// Returns the body's result (the child's exit code), FULL_DISK_UNAVAILABLE when such a file
// system cannot be made, or -1 when the child did not end normally. Nothing the child writes
// stays.
inline int runOnFullDisk(const QString& folder, const QStringList& keptFiles, qint64 diskBytes,
                         qint64 freeBytes, const std::function<int()>& body) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    return runInChild([&] {
        QList<QByteArray> kept;
        for (const QString& name : keptFiles) {
            QFile file(folder + u'/' + name);
            kept.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        const QByteArray mountPoint = QFile::encodeName(folder);
        const QByteArray size = "size=" + QByteArray::number(diskBytes);
        // Root of a user namespace of its own, whose mounts nobody else sees.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !full_disk_detail::writeText("/proc/self/setgroups", "deny") ||
            !full_disk_detail::writeText("/proc/self/uid_map",
                                         "0 " + QByteArray::number(uid) + " 1") ||
            !full_disk_detail::writeText("/proc/self/gid_map",
                                         "0 " + QByteArray::number(gid) + " 1") ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, size.constData()) != 0)
            return FULL_DISK_UNAVAILABLE;
        for (qsizetype i = 0; i < keptFiles.size(); ++i) {
            QFile file(folder + u'/' + keptFiles[i]);
            if (!file.open(QIODevice::WriteOnly) || file.write(kept[i]) != kept[i].size())
                return FULL_DISK_UNAVAILABLE;
        }
        if (!full_disk_detail::fill(folder, freeBytes))
            return FULL_DISK_UNAVAILABLE;
        return body();
    });
}

} // namespace velmar::test
