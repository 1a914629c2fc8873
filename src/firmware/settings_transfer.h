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
// nor the switches that act without asking and the records of this machine's own state.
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
    bool importFile(const QString& path, Origin origin);

    // The pieces, for the callers above and for tests.
    // The exported file's content.
    static QByteArray exportText();
    static bool isSecret(const QString& key);
    static bool isImportable(const QString& key);
    // Why the import never takes `key`; nullopt for a key it takes, and for one it does not know.
    static std::optional<QString> refusalReason(const QString& key);
    // The type the setting is read as, where its reader takes no other (a member of another type
    // is left out; a whole number is taken for a real one); nullopt for any type.
    static std::optional<QMetaType::Type> readType(const QString& key);
    // The members of an exported file that the import takes, in file order; nullopt when the
    // file cannot be read or is not a JSON object.
    static std::optional<Entries> readImportFile(const QString& path);
    // The "WRITE_ALL_PARAMETERS" text from the stored settings; nullopt when ISOTP_TAG holds "/"
    // but fewer than four parts.
    static std::optional<QString> writeAllParameters(Origin origin);

signals:
    void toastRequested(const QString& text, int milliseconds);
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
