#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// Which registry pair a caller uses. The model reader takes LIN exactly when "CAN/LIN" is
// "LIN Variant"; the layout operations and the chooser take CAN when it is "CAN Variant" or
// unset and LIN for any other value: see forModelReader() and forLayout().
enum class BusVariant { Can, Lin };

// The stored databases of one bus variant in the settings store: the list CAN_DATABASES or
// LIN_DATABASES and the selected name "CAN_DATABASES_SELECTED " or "LIN_DATABASES_SELECTED ",
// plus where their files live (folder APPL_LOCALPATH, "<name>.json").
class DatabaseRegistry {
public:
    explicit DatabaseRegistry(BusVariant variant) : _variant(variant) {}

    static BusVariant forModelReader();
    static BusVariant forLayout();

    BusVariant variant() const { return _variant; }
    QStringList names() const;               // absent = empty
    std::optional<QString> selected() const; // absent = none
    bool isRegistered(const QString& name) const { return names().contains(name); }

    // An import's registration: only when APPL_LOCALPATH is not empty, the name joins the list
    // when it is not yet in it (the list is stored only then) and becomes the selected name.
    void registerImport(const QString& name) const;

    // The selected file is gone: the name leaves the list and, when names remain, the list is
    // stored and its first name becomes the selected one; when none remain nothing changes.
    void repairMissing(const QString& name) const;

    // Folder of the stored files (APPL_LOCALPATH); empty when unset.
    static QString folder();
    // "<folder>/<name>.json"; empty when the folder is unset.
    static QString filePath(const QString& name);
    // The database name of an imported file: its base name up to the last "."
    // ("images/demo_can.dbc" gives "demo_can", "a.b.ldf" gives "a.b").
    static QString databaseName(const QString& importedFilePath);
    // File of the selected database of this variant; nullopt when the folder is unset or no name
    // is selected (the file need not exist).
    std::optional<QString> selectedFilePath() const;

private:
    const char* listKey() const;
    const char* selectedKey() const;

    BusVariant _variant;
};

} // namespace velmar
