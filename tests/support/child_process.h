#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace velmar::test {

// Runs `body` in a forked child process and returns its result (the child's exit code), or -1
// when the child did not end normally. What the child changes in memory stays in the child.
inline int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace velmar::test
