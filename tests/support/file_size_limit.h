#pragma once

#include "support/child_process.h"

#include <functional>

#include <csignal>
#include <sys/resource.h>

namespace velmar::test {

// Runs `body` in a forked child process whose files cannot grow beyond `maxBytes`: a write past
// it fails with EFBIG, as a write fails on a full disk. Returns the body's result (the child's
// exit code), or -1 when the child did not end normally. What the child writes stays on disk
// for the caller to check.
inline int runWithFileSizeLimit(rlim_t maxBytes, const std::function<int()>& body) {
    return runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxBytes, maxBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 125;
        return body();
    });
}

} // namespace velmar::test
