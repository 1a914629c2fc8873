// A settings file chosen for import: the members the import would take, then the whole import
// into an empty store with a box attached (the "WRITE_ALL_PARAMETERS" it sends). The store then
// holds only importable settings, and exporting it and importing that file gives the same store.
#include "boxlink/box_command_sink.h"
#include "firmware/settings_transfer.h"
#include "fuzz_support.h"

namespace {

using velmar::PrefService;
using velmar::SettingsTransfer;

class DroppingSink : public velmar::BoxCommandSink {
public:
    bool sendList(const QByteArray&) override { return true; }
};

QList<std::pair<QString, QVariant>> storedSettings() {
    QList<std::pair<QString, QVariant>> settings;
    for (const QString& key : PrefService::getKeys())
        settings.append({key, PrefService::get(key)});
    return settings;
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t origin = velmar::fuzz::takeByte(data, size);
    const QString path =
        velmar::fuzz::writeInputFile(QStringLiteral("preferences_v1.json"), data, size);
    SettingsTransfer::readImportFile(path);

    DroppingSink box;
    SettingsTransfer transfer(&box);
    const auto from =
        origin & 1 ? SettingsTransfer::Origin::DroppedFile : SettingsTransfer::Origin::Menu;
    PrefService::clear();
    if (!transfer.importFile(path, from))
        return 0;
    const auto imported = storedSettings();
    for (const auto& [key, value] : imported) {
        if (!SettingsTransfer::isImportable(key))
            std::abort();
    }

    const QByteArray exported = SettingsTransfer::exportText();
    const QString again = velmar::fuzz::writeInputFile(
        QStringLiteral("exported.json"), reinterpret_cast<const uint8_t*>(exported.data()),
        size_t(exported.size()));
    PrefService::clear();
    if (!transfer.importFile(again, from) || storedSettings() != imported)
        std::abort();
    return 0;
}
