// A trace file's text, read as one run of lines.
#include "fuzz_support.h"
#include "trace/trace_file_format.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QHash<QString, int> indexes{{QStringLiteral("1A0"), 0}, {QStringLiteral("21"), 1}};
    velmar::trace_file::read(QByteArrayView(data, qsizetype(size)), indexes);
    return 0;
}
