#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A fuzz target linked into the replay program: its name and its two libFuzzer entry points.
struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialise)(int* argc, char*** argv);
};

// Every target, in the order fuzz/CMakeLists.txt names them.
const std::vector<ReplayTarget>& replayTargets();
