/*
 * Copies five groups of layout settings between PrefService and the selected database's JSON file,
 * driven by one table that ties each file member to its setting names and slots. Saving reads the
 * whole file, replaces the five arrays and writes it back; loading turns each array entry into one
 * setting. Both directions build the setting names from the variant and channel current at the
 * call. CONFIG_CHANGER marks settings that are newer than the file, and a three-part record of the
 * last failed save keeps a later load from overwriting them.
 */
#include "busdb/layout_file_sync.h"

#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "shell/pref_service.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace velmar {

namespace {

struct LayoutList {
    const char* fileKey;
    const char* element;
    // Number in the first setting name. The array in the file still starts at index 0, so the four
    // entries of BottomNavigationBarPARList belong to slots 1 to 4.
    int firstSlot;
    int fixedCount; // -1: one entry per message of the model
};

constexpr std::array<LayoutList, 5> layoutLists{{
    {"SET_ICON_ELEMENTSList", ICON_ELEMENTS, 0, 30},
    {"SET_PLOT_ELEMENTSList", SET_PLOT_ELEMENTS, 0, -1},
    {"SET_GAUGE_ELEMENTSList", GAUGE_ELEMENTS, 0, 6},
    {"BottomNavigationBarPARList", BOTTOM_NAVIGATION_BAR, 1, 4},
    {"SET_GRID_STAT_ELEMENTSList", SET_GRID_STAT_ELEMENTS, 0, 6},
}};

// Derived from the table at compile time, so the keys asked of a reader cannot drift from the keys
// written. The views point at string literals and the array is static, which lets fileKeys()
// return a span of it.
constexpr auto layoutFileKeys = [] {
    std::array<std::string_view, layoutLists.size()> keys;
    std::transform(layoutLists.begin(), layoutLists.end(), keys.begin(),
                   [](const LayoutList& list) { return std::string_view(list.fileKey); });
    return keys;
}();

QString settingKey(const QString& prefix, const LayoutList& list, int slot) {
    return prefix + QLatin1String(list.element) + QString::number(slot);
}

// The selected database's file when the folder is set and the file exists.
std::optional<QString> existingSelectedFile() {
    const DatabaseRegistry registry(DatabaseRegistry::forLayout());
    const std::optional<QString> path = registry.selectedFilePath();
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;
    return path;
}

// A stored database is a JSON object; anything else is refused.
nlohmann::ordered_json checkedDatabaseObject(nlohmann::ordered_json root, const QString& path) {
    if (!root.is_object())
        throw StoredFileError(QStringLiteral("%1 does not hold a database.")
                                  .arg(QFileInfo(path).fileName())
                                  .toStdString());
    return root;
}

} // namespace

QString LayoutFileSync::settingPrefix() {
    const std::optional<QString> variant = PrefService::getString(CAN_LIN);
    if (!variant)
        return QLatin1String(CAN_VARIANT) + QLatin1String(CHANNEL0);
    // Only the CAN variant has a selectable channel. Another variant takes CHANNEL0 even while
    // CAN_CHANNEL holds something else.
    const QString channel = *variant == QLatin1String(CAN_VARIANT)
                                ? PrefService::getString(CAN_CHANNEL).value_or(CHANNEL0)
                                : QString::fromLatin1(CHANNEL0);
    return *variant + channel;
}

void LayoutFileSync::saveSettingTofile(int messageCount) {
    if (messageCount < 0)
        return;
    const std::optional<QString> path = existingSelectedFile();
    if (!path)
        return;
    // The complete object is needed here, not just the five lists, because the write below
    // replaces the file's contents: members not touched by the loop are carried over from this
    // read.
    nlohmann::ordered_json root = checkedDatabaseObject(EncipheredJsonFile::read(*path), *path);
    const QString prefix = settingPrefix();
    for (const LayoutList& list : layoutLists) {
        // With a messageCount of 12 the plot list gets 12 entries while the icon list still gets
        // 30. A count of 0 writes an empty array.
        const int count = list.fixedCount < 0 ? messageCount : list.fixedCount;
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (int i = 0; i < count; ++i) {
            const QVariant value = PrefService::get(settingKey(prefix, list, list.firstSlot + i));
            // A value that is not a string still takes up an entry, as an empty string: the
            // position in the array is the only link to the slot, so leaving one out would shift
            // those after it.
            entries.push_back(value.typeId() == QMetaType::QString ? value.toString().toStdString()
                                                                   : std::string());
        }
        root[list.fileKey] = std::move(entries);
    }
    EncipheredJsonFile::write(*path, root, QStringLiteral("Velmar layout"));
}

std::optional<QString> LayoutFileSync::saveChangedLayout(int messageCount) {
    if (!PrefService::getBool(QLatin1String(CONFIG_CHANGER)).value_or(false))
        return std::nullopt;
    try {
        saveSettingTofile(messageCount);
    } catch (const std::exception& error) {
        // The reason is put in parentheses before a full stop of its own, so one trailing stop is
        // cut from it.
        QString reason = QString::fromUtf8(error.what());
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        const QString failure = QStringLiteral("The layout could not be saved (%1).").arg(reason);
        const QString path =
            DatabaseRegistry(DatabaseRegistry::forLayout()).selectedFilePath().value_or(QString());
        // The order path, prefix, message is fixed: unsavedLayoutFailure() reads the parts by
        // index.
        PrefService::setStringList(QLatin1String(LAYOUT_NOT_SAVED),
                                   {path, settingPrefix(), failure});
        return failure;
    }
    PrefService::remove(QLatin1String(LAYOUT_NOT_SAVED));
    PrefService::setBool(QLatin1String(CONFIG_CHANGER), false);
    return std::nullopt;
}

std::optional<QString> LayoutFileSync::unsavedLayoutFailure() {
    if (!PrefService::getBool(QLatin1String(CONFIG_CHANGER)).value_or(false))
        return std::nullopt;
    const QStringList notSaved =
        PrefService::getStringList(QLatin1String(LAYOUT_NOT_SAVED)).value_or(QStringList());
    // Only for the file and the settings it failed with: another database or channel has its own.
    const std::optional<QString> path =
        DatabaseRegistry(DatabaseRegistry::forLayout()).selectedFilePath();
    // The size test has to come first, as it guards the index reads; without a record the list is
    // empty and the test fails.
    if (notSaved.size() != 3 || !path || notSaved[0] != *path || notSaved[1] != settingPrefix())
        return std::nullopt;
    return notSaved[2];
}

std::span<const std::string_view> LayoutFileSync::fileKeys() {
    return layoutFileKeys;
}

void LayoutFileSync::initSettingTofile(ClassIdsObj* preRead) {
    const std::optional<QString> path = existingSelectedFile();
    if (!path || unsavedLayoutFailure())
        return;
    std::optional<nlohmann::ordered_json> stored;
    if (preRead)
        stored = preRead->takeStoredMembers(*path, layoutFileKeys);
    // Only the five lists are built: the rest of the database is read through, not kept.
    const nlohmann::ordered_json root = checkedDatabaseObject(
        stored ? std::move(*stored) : EncipheredJsonFile::readMembers(*path, layoutFileKeys),
        *path);
    const QString prefix = settingPrefix();
    for (const LayoutList& list : layoutLists) {
        const auto entries = root.find(list.fileKey);
        // A missing or malformed member skips its own list only; the remaining lists are still
        // loaded.
        if (entries == root.end() || !entries->is_array())
            continue;
        // The slot advances for each entry, strings or not, so entry k lands in slot firstSlot +
        // k. The array's length decides how many slots are written, not fixedCount: a shorter
        // array leaves the later slots as they were.
        int slot = list.firstSlot;
        for (const auto& entry : *entries) {
            PrefService::setString(
                settingKey(prefix, list, slot++),
                entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString());
        }
    }
}

} // namespace velmar
