// A secondary window as the main window starts it: its program arguments choose the role, the
// editor of the entry they name opens in the work folder, and the window lines then arrive on
// both sides: "Data" for the window's editor, "DataToSend" and "MAKE_ACTIVE" for the main window.
#include "boxlink/box_command_sink.h"
#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/protocol_block_editor.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/uds_block_editor.h"
#include "diagnostics/window_client.h"
#include "diagnostics/window_message.h"
#include "fuzz_support.h"
#include "mainwindow/diagnostics_router.h"
#include "shell/program_arguments.h"
#include "shell/shell_keys.h"

#include <QDir>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace velmar;

// Stands in for the box: it drops each list and reports it as sent, so no hardware is needed.
class DroppingSink : public BoxCommandSink {
public:
    bool sendList(const QByteArray&) override { return true; }
};

std::unique_ptr<DataBlockEditor> editorFor(const SecondaryWindowRole& role,
                                           DiagnoseInstance& instance) {
    // The editor gets a writer that stores nothing and answers with a default Refusal.
    const auto writer = [](const QString&) { return DataBlockEditor::Refusal(); };
    if (role.opensUdsEditor())
        return std::make_unique<UdsBlockEditor>(role.args1, instance, writer);
    return std::make_unique<ProtocolBlockEditor>(role.args1, role.handler, instance, writer);
}

// An entry's file never lies outside the diagnose folder, whatever the arguments name.
void checkInsideFolder(const QString& entryName) {
    const std::optional<QString> path = DiagnoseServiceFile::pathFor(entryName);
    if (!path)
        return;
    // Canonical paths have links and ".." resolved, so a name that climbs out of the folder shows
    // up as a different one. They are empty for a folder that does not exist, so the diagnose
    // folder must have been made before this check.
    const QString folder = QDir(DiagnoseServiceFile::folder()).canonicalPath();
    if (QFileInfo(*path).absoluteDir().canonicalPath() != folder)
        std::abort();
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder serves all inputs of the process, so the diagnose folder in use is emptied and
    // made again for each, and no input meets the files of an earlier one.
    static QTemporaryDir workFolder;
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), workFolder.path());
    QDir diagnoseFolder(DiagnoseServiceFile::folder());
    diagnoseFolder.removeRecursively();
    diagnoseFolder.mkpath(QStringLiteral("."));

    FuzzedDataProvider input(data, size);
    QStringList arguments;
    if (input.ConsumeBool())
        arguments.append(QLatin1String(MULTI_WINDOW_ARGUMENT));
    for (int count = input.ConsumeIntegralInRange(0, 3); count > 0; --count)
        arguments.append(QString::fromUtf8(input.ConsumeRandomLengthString(200)));
    const ProgramRole role = parseProgramArguments(arguments);
    // Points into role, which must therefore outlive it. Arguments that give any other role end
    // the run here.
    const auto* window = std::get_if<SecondaryWindowRole>(&role);
    if (!window)
        return 0;

    checkInsideFolder(window->args1);
    // Declared before the editor that gets a reference to it, so it is destroyed after the editor.
    DiagnoseInstance windowInstance;
    const std::unique_ptr<DataBlockEditor> editor = editorFor(*window, windowInstance);
    editor->open();
    WindowClient client(window->windowId);
    // Connected before the first line is handled, so that no response to the editor is missed.
    QObject::connect(&client, &WindowClient::dataReceived, editor.get(),
                     &DataBlockEditor::onResponse);

    // A second instance, apart from the window's, because the two sides share no state.
    DiagnoseInstance mainInstance;
    DroppingSink sink;
    SecondaryWindows windows(QStringLiteral("/nonexistent"));
    // Holds the addresses of the three objects above, so it is declared after them and goes first.
    DiagnosticsRouter router({&mainInstance, &sink, &windows, nullptr, std::nullopt});

    const QByteArray lines = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    for (const QByteArray& line : lines.split('\n')) {
        const std::optional<WindowMessage> message = WindowMessage::decode(line);
        if (!message)
            continue;
        // Every decoded message goes to both sides, whatever its method, so each also meets the
        // messages meant for the other. Lines that do not decode are skipped.
        client.handleMethodCall(*message);
        windows.handleMethodCall(*message, window->windowId);
    }
    return 0;
}
