// Run only in a sanitized build: a signed overflow must stop the program, so that a sanitized
// test run fails on undefined behaviour instead of passing over a warning.
#include <climits>
#include <cstdio>

int main() {
    volatile int largest = INT_MAX;
    volatile int one = 1;
    const int wrapped = largest + one;
    std::printf("carried on after an overflow to %d\n", wrapped);
    return 0;
}
