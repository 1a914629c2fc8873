// A trace file's text read in several parts on as many threads and joined, as large files are.
#include "fuzz_support.h"
#include "trace/trace_file_format.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QHash<QString, int> indexes{{QStringLiteral("1A0"), 0}, {QStringLiteral("21"), 1}};
    const int parts = 2 + velmar::fuzz::takeByte(data, size) % 4;
    velmar::trace_file::readInParts(QByteArrayView(data, qsizetype(size)), indexes, parts);
    return 0;
}
