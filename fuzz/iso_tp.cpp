// Diagnostic frames reassembled by ISO-TP on a CAN or a LIN box: the input is a run of frames,
// each a length byte and its data bytes.
#include "busdb/busdb_keys.h"
#include "diagnostics/iso_tp_class.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    const bool lin = fuzz::takeByte(data, size) & 1;
    PrefService::setString(QLatin1String(CAN_LIN),
                           lin ? QLatin1String(LIN_VARIANT) : QStringLiteral("CAN Variant"));
    IsoTpClass isoTp;
    isoTp.isoTpInit();
    while (size > 0) {
        const size_t wanted = fuzz::takeByte(data, size) % 65;
        const size_t length = std::min(size, wanted);
        QList<int> frame;
        for (size_t i = 0; i < length; ++i)
            frame.append(data[i]);
        data += length;
        size -= length;
        isoTp.IsoTp_receive(frame);
        if (isoTp.getIsoTpFinischState()) {
            if (isoTp.totalReceivedByted().size() > 4095)
                std::abort();
            isoTp.isoTpInit();
        }
    }
    return 0;
}
