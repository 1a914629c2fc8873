/*
 * Plugs the bus-database imports into the callbacks of the drop handling. An LDF or DBC path gets
 * a flow object of its own, which reports back once finished and is then deleted. An ARXML path
 * gets a converter beside a progress dialog; the end of the conversion or an early closing of the
 * dialog supplies the answer.
 */
#include "mainwindow/bus_database_drop_imports.h"

#include "busdb/arxml_converter.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/ldf_import_flow.h"

namespace velmar {

namespace {

// Runs `done` and drops the flow once it has finished.
template <typename Flow>
Flow* startFlow(const ImportEnvironment& environment, QObject* owner, DropActions::Done done) {
    // The owner is the parent, so a flow that never finishes is destroyed with it.
    auto* flow = new Flow(environment, owner);
    QObject::connect(flow, &Flow::finished, flow, [flow, done = std::move(done)] {
        // The deletion waits for the event loop, so the flow stays valid while done runs and its
        // signal returns.
        flow->deleteLater();
        if (done)
            done();
    });
    return flow;
}

} // namespace

void useBusDatabaseImports(DropActions& actions, const ImportEnvironment& environment,
                           QObject* owner) {
    // The environment is captured by value because the stored function outlives the reference
    // passed in.
    actions.parse_ldf = [environment, owner](const QString& path, DropActions::Done done) {
        startFlow<LdfImportFlow>(environment, owner, std::move(done))->parse_ldf(path);
    };
    actions.parse_dbc = [environment, owner](const QString& path, DropActions::Done done) {
        startFlow<DbcImportFlow>(environment, owner, std::move(done))->parse_dbc(path);
    };
    actions.buildWaitDialog2 = [dialogs = environment.dialogs,
                                owner](const QString& path,
                                       std::function<void(const QStringList&)> converted) {
        auto* converter = new ArxmlConverter(owner);
        auto answer = std::make_shared<std::function<void(const QStringList&)>>(converted);
        // Closing the dialog early ends the import; the conversion's result is then dropped.
        dialogs->showProgress(QStringLiteral("Converting arxml to dbc:"),
                              QStringLiteral("please wait...\nit may take minutes..."),
                              [converter, answer] {
                                  // Disconnecting comes before cancelling, so a finished signal
                                  // raised by the cancel cannot give a second answer.
                                  converter->disconnect();
                                  converter->cancel();
                                  converter->deleteLater();
                                  (*answer)({});
                              });
        QObject::connect(
            converter, &ArxmlConverter::finished, converter,
            [dialogs, converter, answer](const QStringList& paths, const QString& error) {
                dialogs->closeProgress();
                converter->deleteLater();
                // A failure is shown to the user, yet the empty list is still passed on: the
                // waiting caller needs an answer to continue.
                if (paths.isEmpty())
                    dialogs->showMessage(QStringLiteral("ARXML conversion"), error);
                (*answer)(paths);
            });
        converter->start(path);
    };
    actions.openMultipledbc = [dialogs = environment.dialogs](const QStringList& paths) {
        return dialogs->openMultipledbc(paths);
    };
}

} // namespace velmar
