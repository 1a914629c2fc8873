// Diagnostic answers from the box routed to the page's data-block editors: frames of kind 8 (ISO-TP
// reassembled) and protocol data of kind 17, mixed with the editors' own requests and edits, over
// a service file the input writes first.
#include "mainwindow/diagnostics_router.h"
#include "boxlink/box_command_sink.h"
#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/protocol_block_editor.h"
#include "diagnostics/uds_block_editor.h"
#include "fuzz_support.h"
#include "shell/shell_keys.h"

#include <QDir>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace velmar;

// Reports success for each list and drops it, so requests go unanswered except by the frames the
// input makes up.
class DroppingSink : public BoxCommandSink {
public:
    bool sendList(const QByteArray&) override { return true; }
};

void writeServiceFile(const QString& entry, const std::string& content) {
    // The result is dereferenced unchecked, so `entry` must be a name that pathFor resolves. The
    // file closes on return, before an editor opens it.
    QFile file(*DiagnoseServiceFile::pathFor(entry));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(content.data(), qint64(content.size()));
}

// The kind comes first, then up to 80 byte values. The count is only a wish: with 80 drawn and 10
// bytes left, the event carries 10.
CardEvent eventOf(FuzzedDataProvider& input, qint64 kind) {
    CardEvent event{kind};
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, 80);
    for (size_t i = 0; i < count && input.remaining_bytes() > 0; ++i)
        event.append(input.ConsumeIntegral<uint8_t>());
    return event;
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder lasts for the whole process, so files from one input are still there at the next;
    // writeServiceFile truncates both before use.
    static QTemporaryDir workFolder;
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), workFolder.path());
    // Opening a file for writing does not create its directory, so this precedes writeServiceFile.
    QDir().mkpath(DiagnoseServiceFile::folder());

    FuzzedDataProvider input(data, size);
    writeServiceFile(QStringLiteral("uds"), input.ConsumeRandomLengthString(4096));
    writeServiceFile(QStringLiteral("protocol"), input.ConsumeRandomLengthString(4096));

    DiagnoseInstance instance;
    DroppingSink sink;
    // Unset and empty are different cases: an empty string still splits into a list of one empty
    // name.
    std::optional<QStringList> services;
    if (input.ConsumeBool())
        services = QString::fromLatin1(input.ConsumeRandomLengthString(64)).split(u',');
    DiagnosticsRouter router({&instance, &sink, nullptr, nullptr, services});
    const auto writer = [](const QString&) { return DataBlockEditor::Refusal(); };
    UdsBlockEditor uds(QStringLiteral("uds"), instance, writer);
    ProtocolBlockEditor protocol(QStringLiteral("protocol"), input.ConsumeIntegral<int8_t>(),
                                 instance, writer);
    // Connected before the editors open and the loop starts, so that no routed answer is lost.
    QObject::connect(&router, &DiagnosticsRouter::udsResponse, &uds, &UdsBlockEditor::onResponse);
    QObject::connect(&router, &DiagnosticsRouter::protocolData, &protocol,
                     &ProtocolBlockEditor::onResponse);
    uds.open();
    protocol.open();
    router.entryOpened();

    // Each pass uses at least one byte, so the loop ends. With a single byte left, the editor
    // choice takes it, the switch falls to 0 and the router gets an event with nothing but its
    // kind.
    while (input.remaining_bytes() > 0) {
        DataBlockEditor& editor = input.ConsumeBool() ? static_cast<DataBlockEditor&>(uds)
                                                      : static_cast<DataBlockEditor&>(protocol);
        switch (input.ConsumeIntegralInRange(0, 10)) {
        case 0:
            router.onDiagnosticFrame(eventOf(input, 8));
            break;
        case 1:
            router.onProtocolData(eventOf(input, 17));
            break;
        case 2:
            editor.readAll();
            break;
        case 3:
            editor.writeAll();
            break;
        case 4:
            // The router and both editors share this instance, so the new length also applies to
            // answers already under way. The range includes negative values and lengths beyond a
            // short event.
            instance.serviceHeaderLength = input.ConsumeIntegralInRange(-2, 70);
            break;
        case 5: {
            // Reaches one step outside the list on either side: with 3 entries it draws -1 to 3,
            // while only 0 to 2 exist. The size is read anew because a reload may change it.
            const int index = input.ConsumeIntegralInRange(-1, int(editor.entries().size()));
            editor.editField(index, QString::fromLatin1(input.ConsumeRandomLengthString(24)));
            break;
        }
        case 6:
            editor.setHexMode(input.ConsumeBool());
            break;
        case 7:
            editor.loadAgainFromDisk();
            break;
        case 8:
            editor.saveAllToDisc();
            break;
        case 9:
            // This case and the next act on the UDS editor whichever editor was drawn above.
            uds.setReadService(QString::fromLatin1(input.ConsumeRandomLengthString(16)));
            break;
        case 10:
            uds.setWriteService(QString::fromLatin1(input.ConsumeRandomLengthString(16)));
            break;
        }
    }
    // What the editors' fields show.
    for (DataBlockEditor* editor :
         {static_cast<DataBlockEditor*>(&uds), static_cast<DataBlockEditor*>(&protocol)}) {
        // Runs after the last action, so text is also built for values left half edited or partly
        // received.
        for (int i = 0; i < editor->entries().size(); ++i)
            editor->fieldText(i);
    }
    return 0;
}
