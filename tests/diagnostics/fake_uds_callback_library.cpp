// A user library: "uds_callback" keeps a copy of what it was handed; "fake_last_call" reads it.
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
std::vector<std::uint8_t> lastBytes;
std::uint32_t lastCount = 0;
int calls = 0;
} // namespace

extern "C" __attribute__((visibility("default"))) std::uint8_t
uds_callback(const std::uint8_t* bytes, std::uint32_t count) {
    lastBytes.assign(bytes, bytes + count);
    lastCount = count;
    ++calls;
    return 1;
}

extern "C" __attribute__((visibility("default"))) int fake_last_call(std::uint8_t* bytes,
                                                                     std::uint32_t* count) {
    std::memcpy(bytes, lastBytes.data(), lastBytes.size());
    *count = lastCount;
    return calls;
}
