#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace velmar {

// What a settings import takes of a file, and what it leaves out; or why it takes nothing.
struct SettingsImportReading {
    using Entries = QList<std::pair<QString, QVariant>>;
    // The members taken, in file order, each of the type its setting is read as (a whole number
    // as a real one where a real one is read).
    Entries entries;
    // The members left out, grouped by why (a text for the user), in file order.
    QList<std::pair<QString, QStringList>> leftOut;
    // Why the file is refused, for the user; empty when it was read.
    QString refusal;
};

// Which settings a settings file may bring. The import takes only the settings it knows, and
// never those that name a program or library to run, a network address, or a folder the
// application writes to or deletes, so that a file from elsewhere cannot redirect any of them, nor
// the switches that act without asking and the records of this machine's own state; nor a member
// of another type than its setting is read as (setting_types.h), nor a value the application never
// stores (a bus variant but the two, a layout slot beyond the largest database). Secrets never
// leave the machine: an export leaves them out, an import never takes them.
// Touches no shared state: runs on any thread.
namespace settings_import {

bool isSecret(const QString& key);
// Whether an export writes `key`: every setting but the secrets and the imports waiting to be told
// at the next start, which are this machine's own.
bool isExported(const QString& key);
bool isImportable(const QString& key);
// Why the import never takes `key`; nullopt for a key it takes, and for one it does not know.
std::optional<QString> refusalReason(const QString& key);

// Reads an exported settings file (settings_file_members.h) and sorts its members.
SettingsImportReading read(const QString& path);

} // namespace settings_import

} // namespace velmar
