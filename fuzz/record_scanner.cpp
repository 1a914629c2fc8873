// The box record scanner on a byte stream cut into chunks where the input says.
#include "cards/box_record_assembler.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<qint64> ids{0x10, 0x50, 0x100, 0x1A0, 0x7FF, 0x18DAF110};
    velmar::BoxRecordAssembler assembler;
    const auto handler = [](const QByteArray& buffer, const velmar::FoundRecord& record) {
        if (record.offset < 0 || record.offset > buffer.size())
            std::abort();
    };
    while (size > 0) {
        const size_t wanted = 1 + velmar::fuzz::takeByte(data, size) % 128;
        const size_t chunk = std::min(size, wanted);
        assembler.append(velmar::fuzz::bytesOf(data, chunk), ids, handler);
        data += chunk;
        size -= chunk;
        // Only bytes that can still begin a record wait for the next chunk.
        if (assembler.pendingSize() >= 84)
            std::abort();
    }
    return 0;
}
