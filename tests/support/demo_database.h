#pragma once

#include "busdb/busdb_keys.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace velmar::test {

// Runs `start` on a DBC import that sends nothing to a box, to its end, waiting at most waitMs.
// Returns what went wrong, or the empty text.
inline QString runDbcImport(ImportDialogs& dialogs,
                            const std::function<void(DbcImportFlow&)>& start, int waitMs = 20000) {
    ImportEnvironment env;
    env.dialogs = &dialogs;
    env.writeCommand = [](const QString&) { return false; };
    env.sendList = [](const QByteArray&) { return false; };
    DbcImportFlow flow(env);
    QSignalSpy finished(&flow, &DbcImportFlow::finished);
    start(flow);
    if (finished.isEmpty() && !finished.wait(waitMs))
        return QStringLiteral("the import did not finish");
    if (!finished.at(0).at(0).toBool())
        return QStringLiteral("the import failed");
    return {};
}

// Imports the demo CAN database into `<work>/db` and selects it, with `work` as the work folder
// (where the page's diagnostics keep their files), so that a page starts with a model. Nothing goes
// to a box. Returns what went wrong, or the empty text.
inline QString importDemoDatabase(const QTemporaryDir& work, ImportDialogs& dialogs) {
    QDir().mkpath(work.filePath(QStringLiteral("db")));
    PrefService::setString(QLatin1String(APPL_LOCALPATH), work.filePath(QStringLiteral("db")));
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), work.path());
    return runDbcImport(
        dialogs, [](DbcImportFlow& flow) { flow.importAsset(QLatin1String(DEMO_CAN_ASSET)); });
}

} // namespace velmar::test
