#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace velmar {

class BoxCommandSink;
class ImportDialogs;

// Saving every stored setting to one file and loading such a file again, on this or another
// machine. The file is one flat JSON object in ISO-8859-1, in the settings store's key order;
// characters beyond ISO-8859-1 (a path in Cyrillic or Chinese) are written as JSON \u escapes.
//
// Secrets never leave the machine: the box-link key and vector, the file password and the
// protected passwords are left out of the export. The import takes only the settings it knows
// and never those that name a program or library to run, a network address, or a folder the
// application writes to or deletes, so that a file from elsewhere cannot redirect any of them,
// nor the switches that act without asking and the records of this machine's own state; nor a
// member of another type than its setting is read as (setting_types.h).
// After an import the box gets the whole set of bus parameters in one "WRITE_ALL_PARAMETERS".
class SettingsTransfer : public QObject {
    Q_OBJECT
public:
    using Entries = QList<std::pair<QString, QVariant>>;
    enum class Origin { Menu, DroppedFile };

    static constexpr int MESSAGE_MS = 3000;

    // `box` may be null (no box port): the import then asks for a soft restart.
    explicit SettingsTransfer(BoxCommandSink* box, QObject* parent = nullptr);
    void setBox(BoxCommandSink* box) { _box = box; }

    // "preferences_v<version>.json".
    static QString defaultFileName();

    // exportsetting, once the save dialog has given `path` (empty: nothing chosen). True when
    // the file was written.
    bool exportsetting(const QString& path);
    // importsetting: asks for the file in the open dialog and imports it.
    void importsetting(ImportDialogs& dialogs);
    // Imports a file; false when it was refused (unreadable, not a JSON object, or a parameter
    // set that cannot be built). The menu shows "no file is selected" then; a drop says nothing.
    // A file that was applied is told with imported().
    bool importFile(const QString& path, Origin origin);

    // The pieces, for the callers above and for tests.
    // The exported file's content.
    static QByteArray exportText();
    static bool isSecret(const QString& key);
    static bool isImportable(const QString& key);
    // Why the import never takes `key`; nullopt for a key it takes, and for one it does not know.
    static std::optional<QString> refusalReason(const QString& key);
    // What the import takes of a file, and what it leaves out.
    struct ImportReading {
        // The members taken, in file order, each of the type its setting is read as (a whole
        // number as a real one where a real one is read).
        Entries entries;
        // The members left out, grouped by why (a text for the user), in file order.
        QList<std::pair<QString, QStringList>> leftOut;
    };
    // Reads an exported file; nullopt when it cannot be read or is not a JSON object.
    static std::optional<ImportReading> readImportFile(const QString& path);
    // The "WRITE_ALL_PARAMETERS" text from the stored settings; nullopt when ISOTP_TAG holds "/"
    // but fewer than four parts.
    static std::optional<QString> writeAllParameters(Origin origin);

signals:
    void toastRequested(const QString& text, int milliseconds);
    // What an applied import did, for the user once: how many settings came back, what was left
    // out and why, and which settings take effect only after a restart.
    void imported(const QString& summary);
    // A message the user must acknowledge.
    void messageRequested(const QString& title, const QString& text);
    // restartAppl(false): the import was applied while no box port exists.
    void softRestartRequested();
    // The page's connection type (connectionTypeIndex) after an import.
    void connectionTypeChanged(qint64 connectionType);

private:
    BoxCommandSink* _box;
};

} // namespace velmar
