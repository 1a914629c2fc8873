// Relay lines from another instance: cut into lines across chunks, then each line read.
#include "cards/relay_line_parser.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmar::RelayLineBuffer buffer;
    while (size > 0) {
        const size_t wanted = 1 + velmar::fuzz::takeByte(data, size) % 64;
        const size_t chunk = std::min(size, wanted);
        for (const QString& line : buffer.append(velmar::fuzz::bytesOf(data, chunk)))
            velmar::relay_line_parser::parseLine(line);
        if (buffer.pendingSize() > velmar::RelayLineBuffer::MAX_PARTIAL_LINE)
            std::abort();
        data += chunk;
        size -= chunk;
    }
    return 0;
}
