#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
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
    // A refused file's toast, long enough to read its reason.
    static constexpr int REFUSAL_MS = 6000;

    // `box` may be null (no box port): the import then asks for a soft restart.
    explicit SettingsTransfer(BoxCommandSink* box, QObject* parent = nullptr);
    // Waits for the files still being read and stores their settings (see importFile).
    ~SettingsTransfer() override;
    void setBox(BoxCommandSink* box) { _box = box; }

    // "preferences_v<version>.json".
    static QString defaultFileName();

    // exportsetting, once the save dialog has given `path` (empty: nothing chosen). True when
    // the file was written.
    bool exportsetting(const QString& path);
    // importsetting: asks for the file in the open dialog and imports it.
    void importsetting(ImportDialogs& dialogs);
    // Imports a file: it is read on a worker, then applied on this object's thread. A refused
    // file (unreadable, too large, not a JSON object, nested too deep) is named with its reason
    // in a toast; an applied one is told with imported(). Then `done` learns whether the import
    // ended as it should (applied, and the parameters sent or the page rebuilt). An import whose
    // page goes while its file is read still stores the settings it takes, for the page built
    // next; nothing more is told then.
    void importFile(const QString& path, Origin origin, std::function<void(bool)> done = {});

    // The pieces, for the callers above and for tests.
    // The exported file's content.
    static QByteArray exportText();
    static bool isSecret(const QString& key);
    static bool isImportable(const QString& key);
    // Why the import never takes `key`; nullopt for a key it takes, and for one it does not know.
    static std::optional<QString> refusalReason(const QString& key);
    // What the import takes of a file, and what it leaves out; or why it takes nothing.
    struct ImportReading {
        // The members taken, in file order, each of the type its setting is read as (a whole
        // number as a real one where a real one is read).
        Entries entries;
        // The members left out, grouped by why (a text for the user), in file order.
        QList<std::pair<QString, QStringList>> leftOut;
        // Why the file is refused, for the user; empty when it was read.
        QString refusal;
    };
    // Reads an exported file, on any thread.
    static ImportReading readImportFile(const QString& path);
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
    // Applies a read file and tells the user what happened; what importFile's `done` learns.
    bool apply(const QString& path, Origin origin, const ImportReading& reading);

    BoxCommandSink* _box;
    // The files being read, by import.
    QHash<quint64, QFuture<ImportReading>> _reads;
    quint64 _nextRead = 0;
};

} // namespace velmar
