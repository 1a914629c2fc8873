// The main() of the replay program, in place of libFuzzer's:
// `fuzz_replay [--part K/N] <target> <input>...` runs the named fuzz target on every input, a file
// or every file under a folder, in name order, and fails when any input fails (abort, sanitizer
// report, signal), naming each input that did. With --part it runs only the K-th of N parts of
// them (every N-th input from the K-th on), so that a large corpus can be replayed by several
// tests, each within its time.
//
// Each input runs in a child process forked after the target's start, so it meets the heap as
// when it is replayed alone: a read of freed memory that crashes a lone replay crashes here too,
// whatever inputs ran before it. The child meets an empty temporary folder of its own as well
// (TMPDIR), which goes with it however it ended: a child leaves by _exit, so what it made in the
// temporary folder would stay, and every child draws the same temporary names from the random
// state it was forked with (Qt gives up after 256 taken names).
//
// Whatever the run makes in the temporary folder lies in one folder of its own, the target's
// start included (Qt's runtime folder, the target's settings): it goes when the run ends, and a
// watcher outside the run's process group removes it when the run is killed. A child dies with
// the run.
#include "replay_target.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsAt(const fs::path& path) {
    if (!fs::is_directory(path))
        return {path};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// An empty folder in the temporary folder, removed with everything in it at the latest when this
// ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix) {
        std::error_code error;
        std::string name = (fs::temp_directory_path(error) / prefix).string() + "-XXXXXX";
        if (!error && ::mkdtemp(name.data()))
            _path = name;
        else
            std::perror("cannot make a temporary folder");
    }
    ~ScratchFolder() { remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made or is removed.
    const fs::path& path() const { return _path; }

    // False, with a message, when something of it stays.
    bool remove() {
        if (_path.empty())
            return true;
        std::error_code error;
        fs::remove_all(_path, error);
        if (error) {
            std::fprintf(stderr, "cannot remove %s: %s\n", _path.c_str(), error.message().c_str());
            return false;
        }
        _path.clear();
        return true;
    }

private:
    fs::path _path;
};

// The run's own folder in the temporary folder, which the run takes as its temporary folder. It
// goes when the run ends, after everything the target made at its start has gone (an exit
// handler registered before the target's start runs after the target's); and when the run is
// killed, a watcher in a session of its own, which a kill of the run's process group or process
// tree does not reach, removes it once the run and its children are gone: they hold the write end
// of a pipe whose end the watcher waits for.
class RunFolder {
public:
    static bool make() {
        folder().emplace("fuzz_replay");
        const fs::path& path = folder()->path();
        if (path.empty())
            return false;
        if (!startWatcher(path))
            return false;
        ::setenv("TMPDIR", path.c_str(), 1);
        std::atexit([] {
            if (folder() && !folder()->remove())
                _exit(1);
        });
        return true;
    }

private:
    static std::optional<ScratchFolder>& folder() {
        static std::optional<ScratchFolder> folder;
        return folder;
    }

    static bool startWatcher(const fs::path& path) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            std::perror("pipe");
            return false;
        }
        std::fflush(nullptr);
        const pid_t middle = fork();
        if (middle < 0) {
            std::perror("fork");
            return false;
        }
        if (middle == 0) {
            ::close(ends[1]);
            // A session of its own, and no longer a child of the run: left by the middle process.
            ::setsid();
            if (fork() != 0)
                _exit(0);
            const int nothing = ::open("/dev/null", O_RDWR);
            for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                ::dup2(nothing, stream);
            for (char byte;;) {
                const ssize_t read = ::read(ends[0], &byte, 1);
                if (read == 0 || (read < 0 && errno != EINTR))
                    break;
            }
            std::error_code error;
            fs::remove_all(path, error);
            _exit(0);
        }
        ::close(ends[0]);
        // The write end stays open, without a name, until the run and every child it forked end.
        int status = 0;
        ::waitpid(middle, &status, 0);
        return true;
    }
};

// The input in a buffer of exactly its size, as libFuzzer hands it over, so that the sanitizers
// see a read past its end.
bool passes(const ReplayTarget& target, const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), {}};
    const auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());

    ScratchFolder temporary("input");
    if (temporary.path().empty())
        return false;
    std::fflush(nullptr);
    const pid_t run = ::getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
        // Killed with the run, also when the run was killed before this was set.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != run)
            _exit(1);
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
        target.testOneInput(data.get(), bytes.size());
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return false;
    }
    // Whatever the child left in its folder goes, also after a crash.
    const bool removed = temporary.remove();
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "FAILED %s: signal %d\n", file.c_str(), WTERMSIG(status));
        return false;
    }
    if (WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "FAILED %s: exit %d\n", file.c_str(), WEXITSTATUS(status));
        return false;
    }
    if (!removed)
        std::fprintf(stderr, "FAILED %s: its temporary folder stays\n", file.c_str());
    return removed;
}

// "K/N" with 1 <= K <= N.
std::optional<std::pair<int, int>> partOf(const char* text) {
    int part = 0;
    int parts = 0;
    char end = 0;
    if (std::sscanf(text, "%d/%d%c", &part, &parts, &end) != 2 || part < 1 || part > parts)
        return std::nullopt;
    return std::pair{part, parts};
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--part K/N] <target> <input file or folder>...\ntargets:", program);
    for (const ReplayTarget& t : replayTargets())
        std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The K-th of N parts of the inputs; all of them by default.
    std::pair<int, int> part{1, 1};
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--part") == 0) {
        const auto given = partOf(argv[2]);
        if (!given)
            return usage(argv[0]);
        part = *given;
        first = 3;
    }
    const auto& targets = replayTargets();
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const ReplayTarget& t) {
        return argc > first && std::strcmp(t.name, argv[first]) == 0;
    });
    if (target == targets.end())
        return usage(argv[0]);
    std::vector<fs::path> files;
    for (int i = first + 1; i < argc; ++i) {
        if (!fs::exists(argv[i])) {
            std::fprintf(stderr, "no input at %s\n", argv[i]);
            return 2;
        }
        for (fs::path& file : inputsAt(argv[i]))
            files.push_back(std::move(file));
    }
    if (!RunFolder::make())
        return 1;
    target->initialise(&argc, &argv);
    int inputs = 0;
    int failed = 0;
    for (size_t i = size_t(part.first - 1); i < files.size(); i += size_t(part.second)) {
        ++inputs;
        if (!passes(*target, files[i]))
            ++failed;
    }
    std::printf("%s: %d inputs ran, %d failed\n", target->name, inputs, failed);
    // No input at all is a mistake in the command, not a pass.
    return failed > 0 ? 1 : inputs > 0 ? 0 : 2;
}
