// A settings file chosen for import: the members the import would take.
#include "firmware/settings_transfer.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path =
        velmar::fuzz::writeInputFile(QStringLiteral("preferences_v1.json"), data, size);
    velmar::SettingsTransfer::readImportFile(path);
    return 0;
}
