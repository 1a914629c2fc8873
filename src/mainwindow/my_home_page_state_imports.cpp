// The main page state's database imports and the database chooser's follow-up.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/ldf_import_flow.h"
#include "busdb/parameter_can_obj.h"
#include "mainwindow/configuration_resender.h"
#include "mainwindow/home_page_prefs.h"

namespace velmar {

using namespace home_prefs;

// The result of the save is dropped, so a failed save does not stop the caller; changeBusVariant,
// in contrast, gives up its switch.
void MyHomePageState::saveLayoutBeforeChoosing() {
    saveLayoutBeforeLeaving(QStringLiteral(" Choosing another database now leaves it unsaved; it "
                                           "is saved again at the next restart or close."));
}

void MyHomePageState::saveLayoutBeforeSettings() {
    saveLayoutBeforeLeaving(QStringLiteral(" Switching the bus variant now leaves it unsaved; "
                                           "otherwise it is saved again at the next restart or "
                                           "close."));
}

void MyHomePageState::databaseChosen() {
    // Sent before the restart, which ends the link. prepare learns whether there is a port and may
    // return nothing, in which case nothing is sent.
    if (const std::optional<QByteArray> message =
            ConfigurationResender::prepare(!_applPort.isNull()))
        sendListWithSocket(*message, _applPort.data());
    // The header names the selected database: the page shows its model, not the one it loaded.
    _selectionReplaced = true;
    restartAppl(false);
}

// The import flow passes no name, so the selected database is read back from the registry for the
// notice.
void MyHomePageState::databaseImported() {
    const QString name =
        DatabaseRegistry(DatabaseRegistry::forModelReader()).selected().value_or(QString());
    // From here on takeChannelLayout returns early, so the layout of the new selection is not
    // taken into a page that still shows the old model.
    _selectionReplaced = true;
    emit noticeAfterRestart(QStringLiteral("Database %1 imported").arg(name));
    restartAppl(false);
}

// The callbacks may outlive the page or the port: each holds them through a QPointer, which turns
// null when the object is destroyed. The message count, the channel and the port are those at the
// time of this call, so build a new environment for each import.
ImportEnvironment MyHomePageState::importEnvironment() {
    ImportEnvironment environment;
    environment.dialogs = _env.dialogs;
    environment.timers = _env.timers;
    environment.loadedMessageCount = loadedMessageCount();
    environment.channelS = _channelS;
    // An import may end on a link the page has not greeted yet (the first start's demo import
    // while the box connects): the greeting goes first.
    environment.writeCommand = [self = QPointer(this), port = _applPort](const QString& command) {
        // Cheap to repeat before each command, as greetLink writes the greeting once per link and
        // returns at once afterwards.
        if (self)
            self->greetLink();
        return port && port->write(command);
    };
    environment.sendList = [self = QPointer(this), port = _applPort](const QByteArray& bytes) {
        if (self)
            self->greetLink();
        return sendListWithSocket(bytes, port.data());
    };
    environment.channelSwitched = [self = QPointer(this)] {
        if (self)
            self->takeChannelLayout();
    };
    environment.imported = [self = QPointer(this)] {
        if (self)
            self->databaseImported();
    };
    return environment;
}

QObject* MyHomePageState::startImport(bool lin, ImportEnvironment environment) {
    // The page keeps one flow at a time: a new import destroys the previous one together with its
    // connections.
    delete _import;
    if (lin)
        _import = new LdfImportFlow(std::move(environment), this);
    else
        _import = new DbcImportFlow(std::move(environment), this);
    // Returned as a plain QObject, so the caller's static_cast must match the flag: LdfImportFlow
    // for true, DbcImportFlow for false.
    return _import;
}

void MyHomePageState::importDemoDatabase() {
    // The demo import checks what it stored before it restarts (demoImportEnded).
    ImportEnvironment environment = importEnvironment();
    // With the callback emptied, databaseImported does not run for the demo, and demoImportEnded
    // alone decides on the restart.
    environment.imported = {};
    if (text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT)) {
        PrefService::setString(key(LDF_FILE_PATH), key(DEMO_LIN_ASSET));
        auto* flow = static_cast<LdfImportFlow*>(startImport(true, std::move(environment)));
        // Connected before the load starts, so that an import ending within the call is still
        // heard.
        connect(flow, &LdfImportFlow::finished, this, &MyHomePageState::demoImportEnded);
        flow->load_default_ldf(key(DEMO_LIN_ASSET));
    } else {
        auto* flow = static_cast<DbcImportFlow*>(startImport(false, std::move(environment)));
        connect(flow, &DbcImportFlow::finished, this, &MyHomePageState::demoImportEnded);
        flow->importAsset(key(DEMO_CAN_ASSET));
    }
}

void MyHomePageState::demoImportEnded(bool imported) {
    // Restart only when the restarted page will find the database: otherwise every start would
    // import and restart again.
    QString problem;
    if (imported) {
        try {
            // A reported success is not enough: the model is read back, and a null result or an
            // exception counts as a failure. If it is null, the user reads "The imported demo
            // database is not stored. Please import a DBC or LDF file."
            if (!ClassIdsObj().getParameter())
                problem = QStringLiteral("The imported demo database is not stored.");
        } catch (const std::exception& error) {
            problem = QString::fromUtf8(error.what());
        }
    } else {
        problem = QStringLiteral("The demo database could not be imported.");
    }
    if (!problem.isEmpty()) {
        emit messageRequested(QStringLiteral("Demo database"),
                              problem + QStringLiteral(" Please import a DBC or LDF file."));
        return;
    }
    // Unlike databaseImported, this path neither sets _selectionReplaced nor announces the import.
    restartAppl(false);
}

void MyHomePageState::importDbc() {
    auto* flow = static_cast<DbcImportFlow*>(startImport(false, importEnvironment()));
    flow->getDBCFilePath();
}

// Here the page drives both steps, choosing the file and parsing it, while importDbc makes a
// single call. An empty path ends the import without parsing, and the idle flow stays until the
// next startImport or the page's end.
void MyHomePageState::importLdf() {
    auto* flow = static_cast<LdfImportFlow*>(startImport(true, importEnvironment()));
    const QString path = flow->getLinFilePath();
    if (!path.isEmpty())
        flow->parse_ldf(path);
}

} // namespace velmar
