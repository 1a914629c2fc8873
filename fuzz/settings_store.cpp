// The settings file as the store loads it (a damaged one is set aside) and writes it back.
#include "fuzz_support.h"
#include "shell/pref_store.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = velmar::fuzz::writeInputFile(QStringLiteral("prefs.json"), data, size);
    velmar::PrefStore store(path);
    store.load();
    for (const QString& key : store.keys())
        store.find(key);
    store.set(QStringLiteral("fuzz"), true);
    store.flush();
    return 0;
}
