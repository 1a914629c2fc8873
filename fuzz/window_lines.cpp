// The lines a secondary window and the main window exchange, cut and decoded as they arrive.
#include "diagnostics/window_message.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmar::WindowMessage;
    const QByteArray input = velmar::fuzz::bytesOf(data, size);
    for (const QByteArray& line : input.split('\n')) {
        if (line.size() > WindowMessage::maxLineLength)
            continue;
        if (const auto message = WindowMessage::decode(line)) {
            const auto again = WindowMessage::decode(message->encode());
            if (!again || again->method != message->method)
                std::abort();
        }
    }
    return 0;
}
