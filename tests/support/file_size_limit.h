#pragma once

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar::test {

// Runs `body` in a forked child process whose files cannot grow beyond `maxBytes`: a write past
// it fails with EFBIG, as a write fails on a full disk. Returns the body's result (the child's
// exit code), or -1 when the child did not end normally. What the child writes stays on disk
// for the caller to check.
inline int runWithFileSizeLimit(rlim_t maxBytes, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxBytes, maxBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(125);
        ::_exit(body());
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace velmar::test
