#pragma once

#include "busdb/database_registry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The working state of the database chooser (selectDataBase) for the current bus variant:
// brings the registry in line with the database folder, then selects a registered name or
// takes in a stored database file from elsewhere. Every change is stored at once.
class DatabaseChooser {
public:
    // The variant's pair: CAN for "CAN Variant" or unset, LIN otherwise.
    DatabaseChooser();

    // Registers unregistered stored files of the variant and drops names whose file is gone.
    // False when the variant has no registered database (the dialog is not shown).
    bool prepare();

    const QStringList& names() const { return _names; }
    const QString& currentChoice() const { return _current; }
    void setCurrentChoice(const QString& name) { _current = name; }

    // "select": the chosen name when its file exists (it becomes the selected one); nullopt
    // when the file has vanished, after dropping the name (the current choice moves to the
    // first remaining name).
    std::optional<QString> select();

    // "Load": takes in a stored database file. A file outside the database folder is copied
    // into it once it deciphers and belongs to this variant; the name is then registered and
    // selected. Returns the name, or the reason for refusing it.
    struct LoadResult {
        std::optional<QString> name;
        QString error;
    };
    LoadResult load(const QString& path);

private:
    bool fitsVariant(const QString& path) const;
    void storeNames() const;

    DatabaseRegistry _registry;
    QStringList _names;
    QString _current;
};

} // namespace velmar
