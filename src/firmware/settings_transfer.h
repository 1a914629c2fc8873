#pragma once

#include "firmware/settings_import_reading.h"
#include "firmware/settings_imports.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

class BoxCommandSink;
class ImportDialogs;

// Saving every stored setting to one file and loading such a file again, on this or another
// machine, for one page. The file is one flat JSON object in ISO-8859-1, in the settings store's
// key order; characters beyond ISO-8859-1 (a path in Cyrillic or Chinese) are written as JSON \u
// escapes. What an import takes is settings_import_reading.h's; the import itself is a job of
// SettingsImports, which outlives the page. This page tells how the imports it chose ended, and
// those chosen on a page before it that ended after that page had gone (once its box has greeted,
// when it has a box port): the summary, and after every import the box's whole set of bus
// parameters in one "WRITE_ALL_PARAMETERS", or, without a box port, a rebuild of the page. The
// imports of a run of the program that ended before their summaries were read are told in one
// summary, with one "WRITE_ALL_PARAMETERS" (the page was built with their settings).
class SettingsTransfer : public QObject {
    Q_OBJECT
public:
    using Entries = SettingsImportReading::Entries;
    using Origin = SettingsImports::Origin;

    static constexpr int MESSAGE_MS = 3000;
    // A refused file's toast, long enough to read its reason.
    static constexpr int REFUSAL_MS = 6000;

    // `box` may be null (no box port): an import then asks for a soft restart. `imports`: the
    // imports that outlive the page; null: this page's own, dropped with it.
    explicit SettingsTransfer(BoxCommandSink* box, std::shared_ptr<SettingsImports> imports = {},
                              QObject* parent = nullptr);
    // Waits for nothing: the imports it chose go on, told by the page built next.
    ~SettingsTransfer() override;
    void setBox(BoxCommandSink* box) { _box = box; }
    // Whether the page that shows the summaries covers the app bar (its settings page is open):
    // a summary then says to leave that page for the app bar's restart.
    void setAppBarCovered(std::function<bool()> covered) { _appBarCovered = std::move(covered); }
    // The imports this page tells, which outlive it: their summaries say SettingsImports::told
    // once the user has read them.
    const std::shared_ptr<SettingsImports>& imports() const { return _imports; }
    // The page is about to be rebuilt: an import that ends from now on is told by the rebuilt
    // page, not over this one.
    void leavePage();
    // The page's box has greeted: the imports chosen on a page that has gone, which ended
    // meanwhile, are told now, and the box gets the bus parameters they bring.
    void boxGreeted();

    // "preferences_v<version>.json".
    static QString defaultFileName();

    // exportsetting, once the save dialog has given `path` (empty: nothing chosen). True when
    // the file was written.
    bool exportsetting(const QString& path);
    // importsetting: asks for the file in the open dialog and imports it.
    void importsetting(ImportDialogs& dialogs);
    // Imports a file (SettingsImports::start). A refused file (unreadable, no regular file, too
    // large, not a JSON object, nested too deep) is named with its reason in a toast; an applied
    // one is told with imported(). Then `done` learns whether the import ended as it should
    // (applied, and the parameters sent or the page rebuilt); it is not called once this page has
    // gone.
    void importFile(const QString& path, Origin origin, std::function<void(bool)> done = {});

    // The pieces, for the callers above and for tests.
    // The exported file's content.
    static QByteArray exportText();
    // The "WRITE_ALL_PARAMETERS" text from the stored settings; nullopt when ISOTP_TAG holds "/"
    // but fewer than four parts.
    static std::optional<QString> writeAllParameters(Origin origin);

signals:
    void toastRequested(const QString& text, int milliseconds);
    // What applied imports did, for the user once: how many settings came back, what was left
    // out and why, and which settings take effect only after a restart. `imports` are the ids of
    // the imports it tells, for SettingsImports::told once the user has read it.
    void imported(const QString& summary, const QList<quint64>& imports);
    // A message the user must acknowledge.
    void messageRequested(const QString& title, const QString& text);
    // restartAppl(false): the import was applied while no box port exists.
    void softRestartRequested();
    // The page's connection type (connectionTypeIndex) after an import.
    void connectionTypeChanged(qint64 connectionType);

private:
    // Tells the ended imports this page is to tell.
    void tellEndedImports();
    // Tells the user how an import ended and sends the box the bus parameters; what importFile's
    // `done` learns.
    bool tell(const SettingsImports::Ended& ended);
    // Tells the imports of a run that ended before their summaries were read.
    void tellEarlierRun(const SettingsImports::EarlierRun& earlier);
    // What the summary says of the bus parameters sent to the box (a text that starts with its
    // paragraph's break), and whether they reached it.
    struct Sent {
        QString text;
        bool reached = false;
    };
    // Sends the box the bus parameters of the stored settings; `changed`: the settings the
    // import changed, of which those that the bus parameters do not apply wait for a restart.
    Sent sendBusParameters(Origin origin, const QStringList& changed);
    // The sentence that names the settings of `changed` that take effect after a restart, but
    // for `applied`; empty when none does.
    QString afterRestart(const QStringList& changed, const QSet<QString>& applied) const;

    BoxCommandSink* _box;
    std::shared_ptr<SettingsImports> _imports;
    // The imports chosen here whose chooser waits for their end, by import.
    QHash<quint64, std::function<void(bool)>> _done;
    std::function<bool()> _appBarCovered;
    bool _leaving = false;
    bool _boxGreeted = false;
};

} // namespace velmar
