// The update document as the check for a new version receives it.
#include "firmware/self_update.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString problem;
    const auto document = velmar::UpdateDocument::read(
        velmar::fuzz::bytesOf(data, size),
        QUrl(QStringLiteral("https://example.org/update/v.json")), &problem);
    if (!document && problem.isEmpty())
        std::abort();
    return 0;
}
