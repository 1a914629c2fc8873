#pragma once

#include "platform/independent_process.h"

#include <cerrno>

namespace velmar::test {

// While it lives, IndependentProcess can open no process descriptor to watch a new child's end:
// the opening fails with `error`, as on a kernel without pidfd_open (ENOSYS), under a seccomp
// filter (EPERM) or with every descriptor in use (EMFILE).
class NoProcessFds {
public:
    explicit NoProcessFds(int error) {
        failure() = error;
        _previous = IndependentProcess::setProcessFdOpener(&fail);
    }
    ~NoProcessFds() { IndependentProcess::setProcessFdOpener(_previous); }
    NoProcessFds(const NoProcessFds&) = delete;
    NoProcessFds& operator=(const NoProcessFds&) = delete;

private:
    static int& failure() {
        static int error = 0;
        return error;
    }
    static int fail(qint64) {
        errno = failure();
        return -1;
    }

    IndependentProcess::ProcessFdOpener _previous;
};

} // namespace velmar::test
