// Stands in for the seed/key program: writes its arguments, one a line, to the file named by
// FAKE_SEED_KEY_ARGUMENTS, prints FAKE_SEED_KEY_OUTPUT and exits with FAKE_SEED_KEY_EXIT.
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char* argv[]) {
    if (const char* path = std::getenv("FAKE_SEED_KEY_ARGUMENTS")) {
        std::ofstream file(path);
        for (int i = 1; i < argc; ++i)
            file << argv[i] << '\n';
    }
    if (const char* output = std::getenv("FAKE_SEED_KEY_OUTPUT"))
        std::fputs(output, stdout);
    const char* code = std::getenv("FAKE_SEED_KEY_EXIT");
    return code ? std::atoi(code) : 0;
}
