/*
 * Brings a CAN database from a picked file, a converted ARXML or a built-in asset to a stored and
 * registered configuration that is sent to the box. The entry points meet in run(), which reads
 * the node names, settles which of them to use and starts the parse runner. The result comes back
 * later through the runner's signal to acceptResult(), which relies on the _storedPath, _fileSave
 * and _env.channelS that run() left behind. Failures, cancellations and success all pass through
 * end(), whose flag lets only the first outcome count.
 */
#include "busdb/dbc_import_flow.h"

#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/refused_import_file.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace velmar {

namespace {

QString importChannel() {
    return PrefService::getString(key(CAN_CHANNEL)).value_or(key(CHANNEL_CHOICE_DEFAULT));
}

void console(const QString& text) {
    QTextStream(stdout) << text << Qt::endl;
}

} // namespace

DbcImportFlow::DbcImportFlow(ImportEnvironment environment, QObject* parent)
    : QObject(parent), _env(std::move(environment)) {
    connect(&_parseRunner, &CountdownTimer::resultReady, this, &DbcImportFlow::acceptResult);
    connect(&_converter, &ArxmlConverter::finished, this,
            [this](const QStringList& paths, const QString& error) {
                _env.dialogs->closeProgress();
                if (paths.isEmpty()) {
                    _env.dialogs->showMessage(QStringLiteral("ARXML conversion"), error);
                    end(false);
                    return;
                }
                // A single converted file is taken without a question; with several, a dialog
                // closed without a choice ends the import. parse_dbc then records the DBC's path,
                // so the next import offers that file and not the ARXML.
                std::optional<QString> chosen = paths.first();
                if (paths.size() > 1)
                    chosen = _env.dialogs->openMultipledbc(paths);
                if (!chosen) {
                    end(false);
                    return;
                }
                parse_dbc(*chosen);
            });
}

void DbcImportFlow::getDBCFilePath() {
    QString path = PrefService::getString(key(DBC_FILE_PATH)).value_or(QString());
    bool chooseNew = path.isEmpty();
    if (!chooseNew) {
        // The answer has three states: none ends the import, true leads to the file picker, and
        // false keeps the last path, which then goes through the same suffix checks as a picked
        // one unless it is the demo asset.
        const std::optional<bool> answer =
            _env.dialogs->openOldFile(path, RefusedImportFile(DBC_REFUSED_FILE).holds(path));
        if (!answer)
            return end(false);
        chooseNew = *answer;
    }
    // A last file that is the demo the first start imported is installed with the application:
    // its name is no path on disk.
    if (!chooseNew && path == QLatin1String(DEMO_CAN_ASSET))
        return readAsset(path, true);
    if (chooseNew)
        path = _env.dialogs->getFilePathAppl(QStringLiteral("select a dbc File"),
                                             {QStringLiteral(".dbc"), QStringLiteral(".arxml")});
    // Case as written: "Engine.DBC" is refused like a cancelled picker's empty path.
    if (path.endsWith(QLatin1String(".arxml")))
        return convertArxml(path);
    if (!path.endsWith(QLatin1String(".dbc"))) {
        _env.dialogs->showToast(QStringLiteral("Please select DBC or arxml file"));
        return end(false);
    }
    parse_dbc(path);
}

void DbcImportFlow::convertArxml(const QString& arxmlPath) {
    _env.dialogs->showProgress(QStringLiteral("convert ARXML to DBC:"),
                               QStringLiteral("please wait...\nit may take minutes..."), [this] {
                                   _converter.cancel();
                                   end(false);
                               });
    _converter.start(arxmlPath);
}

void DbcImportFlow::importAsset(const QString& assetPath) {
    readAsset(assetPath, false);
}

void DbcImportFlow::readAsset(const QString& assetPath, bool interactive) {
    QFile asset(QStringLiteral(":/") + assetPath);
    // This goes to refuse() and not refuseFile(): _storedPath is not set yet, and the last file in
    // the settings stays as it was.
    if (!asset.open(QIODevice::ReadOnly))
        return refuse(assetPath, QStringLiteral("The file cannot be read."));
    // Latin-1 turns each byte into the character of the same value, so no byte is lost or replaced
    // here, whatever encoding the asset was written in.
    run(QString::fromLatin1(asset.readAll()), false, assetPath, interactive);
}

void DbcImportFlow::parse_dbc(const QString& path) {
    run(path, true, path, true);
}

void DbcImportFlow::run(const QString& pathOrText, bool isPath, const QString& storedPath,
                        bool interactive) {
    // Recorded before the content is looked at, so a refused or cancelled import also becomes the
    // last file; the refused mark tells the two apart at the next question. acceptResult() reads
    // this setting back to name the registry entry.
    PrefService::setString(key(DBC_FILE_PATH), storedPath);
    _storedPath = storedPath;
    QStringList nodes;
    try {
        DbcFileParser reader(importChannel());
        for (const QString& node : reader.readNodes(pathOrText, isPath)) {
            // White space is removed from a copy, for the test only: " ECU1" is kept with its
            // blank, while "\t" and an entry holding "BU_:" are dropped.
            QString bare = node;
            bare.remove(QRegularExpression(QStringLiteral("\\s")));
            if (!bare.isEmpty() && !node.contains(QLatin1String("BU_:")))
                nodes.append(node);
        }
    } catch (const std::exception& error) {
        return refuseFile(QString::fromUtf8(error.what()));
    }
    if (nodes.isEmpty())
        return refuseFile(QStringLiteral("The DBC file names no node."));

    // The import replaces the layout settings: what they hold must be in the file first, and
    // before the node dialog, whose channel names other layout settings.
    if (const std::optional<QString> failure =
            LayoutFileSync::saveChangedLayout(_env.loadedMessageCount)) {
        console(*failure);
        _env.dialogs->showMessage(QStringLiteral("DBC import"), layoutKeptText(*failure));
        return end(false);
    }

    // Without the node dialog this map is used as it stands, with every node on. It is keyed by
    // name, so a node listed twice has one entry.
    QMap<QString, bool> selection;
    for (const QString& node : nodes)
        selection.insert(node, true);
    if (interactive) {
        // The channel setting may change while the node dialog is open. The comparison comes
        // before the test for a closed dialog, because a changed channel stays in the settings
        // even when the user then gives up the import.
        const QString channelLeft = importChannel();
        const auto chosen = _env.dialogs->buildNodeListDialog(nodes, selection, true);
        if (importChannel() != channelLeft && _env.channelSwitched)
            _env.channelSwitched();
        if (!chosen)
            return end(false);
        selection = *chosen;
        _env.channelS = importChannel();
    }

    // An empty path is a matter of the set-up and not of the file, so the file gets no refused
    // mark.
    _fileSave = DatabaseRegistry::filePath(DatabaseRegistry::databaseName(storedPath));
    if (_fileSave.isEmpty())
        return refuse(storedPath, QStringLiteral("No folder for stored databases is set."));

    // The channel is read again, since the one given to the node reader may be out of date after
    // the dialog.
    _parseRunner.start(pathOrText, isPath, importChannel(), selection, _fileSave);
    _env.dialogs->showProgress(QStringLiteral("Node Configuration:"),
                               QStringLiteral("please wait...\nit may take minutes..."), [this] {
                                   // Cancelling says nothing about the file, so it ends through
                                   // fail(), which leaves the refused mark alone.
                                   _parseRunner.stop();
                                   _env.dialogs->showToast(QStringLiteral("can't parse dbc file "));
                                   fail(QStringLiteral("the import was cancelled"));
                               });
}

void DbcImportFlow::acceptResult(const DbcParseResult& result) {
    _env.dialogs->closeProgress();
    _parseRunner.stop();
    if (result.isError()) {
        RefusedImportFile(DBC_REFUSED_FILE).remember(_storedPath);
        // Nothing reached the box: it keeps running what it has.
        _env.dialogs->showToast(QStringLiteral("can't parse dbc file "));
        _env.dialogs->showMessage(
            QStringLiteral("DBC import"),
            QStringLiteral("The DBC file could not be imported: %1").arg(result.errorText));
        return fail(result.errorText);
    }
    // The parse succeeded, so the mark goes even if storing the result fails below.
    RefusedImportFile(DBC_REFUSED_FILE).forget();
    try {
        EncipheredJsonFile::writeText(_fileSave, result.storedText,
                                      QStringLiteral("Velmar DBC import"));
    } catch (const StoredFileError& error) {
        // Nothing is registered or sent for a database that is not stored.
        _env.dialogs->showMessage(QStringLiteral("DBC import"),
                                  QStringLiteral("The database could not be stored: %1")
                                      .arg(QString::fromUtf8(error.what())));
        return end(false);
    }

    // WriteCanPref
    PrefService::setString(key(PREF_CAN_NUMBER), QString::number(result.messageCount));
    // The box stops its tasks only now that a configuration replaces them.
    _env.writeCommand(key(STOP_ALL_TASKS));
    _env.sendList(result.configMessage);
    // Other results leave the chosen channel alone. _env.channelS is not updated here, so the
    // layout reset below still works on the channel the import ran with.
    if (result.canChannel == QLatin1String("CAN FD"))
        PrefService::setString(key(CAN_CHANNEL), key(CHANNEL1));
    // Must precede the layout reset, which reads this setting back as the first half of its key.
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    DatabaseRegistry(BusVariant::Can)
        .registerImport(DatabaseRegistry::databaseName(
            PrefService::getString(key(DBC_FILE_PATH)).value_or(QString())));

    // A negative count skips the reset. The count is the one that came with the environment, not
    // result.messageCount.
    if (_env.loadedMessageCount >= 0)
        resetLayoutSettings(PrefService::getString(key(CAN_LIN)).value_or(key(CAN_VARIANT)) +
                                _env.channelS,
                            _env.loadedMessageCount, false);
    end(true);
}

void DbcImportFlow::refuse(const QString& path, const QString& reason) {
    _env.dialogs->showToast(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
    fail(reason);
}

void DbcImportFlow::refuseFile(const QString& reason) {
    RefusedImportFile(DBC_REFUSED_FILE).remember(_storedPath);
    refuse(_storedPath, reason);
}

void DbcImportFlow::fail(const QString& consoleText) {
    console(QStringLiteral("Error while picking the file: ") + consoleText);
    end(false);
}

void DbcImportFlow::end(bool imported) {
    if (_ended)
        return;
    // Set before the callback and the signal, so an end() reached from inside either returns at
    // once. The callback runs first, and only for a successful import.
    _ended = true;
    if (imported && _env.imported)
        _env.imported();
    emit finished(imported);
}

} // namespace velmar
