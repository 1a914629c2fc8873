// The main() of the replay program, in place of libFuzzer's: `fuzz_replay <target> <input>...`
// runs the named fuzz target on every input, a file or every file under a folder, in name order,
// and fails when any input fails (abort, sanitizer report, signal), naming each input that did.
//
// Each input runs in a child process forked after the target's start, so it meets the heap as
// when it is replayed alone: a read of freed memory that crashes a lone replay crashes here too,
// whatever inputs ran before it. The child meets an empty temporary folder of its own as well
// (TMPDIR), which goes with it however it ended: a child leaves by _exit, so what it made in the
// temporary folder would stay, and every child draws the same temporary names from the random
// state it was forked with (Qt gives up after 256 taken names).
#include "replay_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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
    ScratchFolder() {
        std::error_code error;
        std::string name = (fs::temp_directory_path(error) / "fuzz_replay-XXXXXX").string();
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

    ScratchFolder temporary;
    if (temporary.path().empty())
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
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

} // namespace

int main(int argc, char** argv) {
    const auto& targets = replayTargets();
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const ReplayTarget& t) {
        return argc > 1 && std::strcmp(t.name, argv[1]) == 0;
    });
    if (target == targets.end()) {
        std::fprintf(stderr, "usage: %s <target> <input file or folder>...\ntargets:", argv[0]);
        for (const ReplayTarget& t : targets)
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    target->initialise(&argc, &argv);
    int inputs = 0;
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        if (!fs::exists(argv[i])) {
            std::fprintf(stderr, "no input at %s\n", argv[i]);
            return 2;
        }
        for (const fs::path& file : inputsAt(argv[i])) {
            ++inputs;
            if (!passes(*target, file))
                ++failed;
        }
    }
    std::printf("%s: %d inputs ran, %d failed\n", target->name, inputs, failed);
    // No input at all is a mistake in the command, not a pass.
    return failed > 0 ? 1 : inputs > 0 ? 0 : 2;
}
