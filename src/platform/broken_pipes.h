#pragma once

#include <csignal>

namespace velmar {

// A write to a pipe whose reader has gone (standard error piped into a `tee` that ended with its
// terminal) fails with EPIPE instead of ending the program, which would lose a trace file being
// saved and the settings not yet written. The program reads no pipe's end from that signal.
// Programs started from here get the default handling back: QProcess and IndependentProcess reset
// it in the child.
inline void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace velmar
