// A settings file chosen for import: the members the import would take, then the whole import
// into an empty store with a box attached (the "WRITE_ALL_PARAMETERS" it sends). The store then
// holds only importable settings, and exporting it and importing that file gives the same store.
// On what the import stored, the main page, its settings page, its diagnose drawer and the
// drawer's first editor are built: a reader or writer that takes a setting as another type than
// the settings table gives it stops the run, as would a reader that cannot take a stored value.
#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "boxlink/box_link_context.h"
#include "boxlink/com_port_detection.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "firmware/settings_import_reading.h"
#include "firmware/settings_transfer.h"
#include "fuzz_support.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/ui/my_home_page.h"

#include <QApplication>
#include <QEventLoop>

#include <cstdio>
#include <optional>

namespace {

using velmar::PrefService;
using velmar::SettingsTransfer;

class DroppingSink : public velmar::BoxCommandSink {
public:
    bool sendList(const QByteArray&) override { return true; }
};

// The page's toasts and connect dialogs, answered at once without a connection.
class NoBoxLink : public velmar::BoxLinkContext {
public:
    void showToast(const QString&) override {}
    void
    chooseSerialPort(const QStringList&, const QString&,
                     std::function<void(velmar::SerialPortDialogResult, QString)> done) override {
        done(velmar::SerialPortDialogResult::Dismissed, QString());
    }
    void openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) override {
        done(std::nullopt);
    }
};

// The import of `path` to its end: whether it ended as it should.
bool importToItsEnd(SettingsTransfer& transfer, const QString& path,
                    SettingsTransfer::Origin from) {
    std::optional<bool> ended;
    QEventLoop loop;
    transfer.importFile(path, from, [&](bool whole) {
        ended = whole;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return *ended;
}

QList<std::pair<QString, QVariant>> storedSettings() {
    QList<std::pair<QString, QVariant>> settings;
    for (const QString& key : PrefService::getKeys())
        settings.append({key, PrefService::get(key)});
    return settings;
}

// The pages that read the settings, built and taken down again.
void buildPages() {
    // The relay server would listen on its fixed port in every run.
    PrefService::setBool(QStringLiteral("LOCAL_SERVER_ENABLE"), false);
    NoBoxLink link;
    velmar::HomePageSetup setup;
    setup.boxLink = &link;
    setup.preparePort = [](velmar::ApplPort& port) {
        port.setSerialDetection([] { return QList<velmar::USB_INFO>{}; });
    };
    setup.confirmClose = [](QWidget*, const QString&) { return true; };
    // Built and laid out but never painted: the readers run as the pages are made.
    velmar::MyHomePage page(setup);
    page.resize(1280, 800);
    QCoreApplication::processEvents();
    page.runMenuEntry(velmar::AppBarActionsEnum::setting);
    page.openDiagnoseDrawer();
    velmar::DiagnoseDrawerView* drawer = page.diagnoseDrawer();
    if (drawer && drawer->drawer().size() > 0) {
        velmar::DataBlockEditorDialog editor(
            drawer->drawer().entry(0), page.state().diagnose(),
            [](const QString&) { return velmar::DataBlockEditor::Refusal(); }, &page);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

} // namespace

// Qt keeps the fonts the pages load in caches of its own for the life of the process, which the
// leak check at exit would count; libFuzzer still looks for what each input leaks. Of those
// caches, the font configuration library's stay hidden from the checker at any time.
extern "C" const char* __lsan_default_options() {
    return "leak_check_at_exit=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velmar_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    velmar::fuzz::initialise();
    PrefService::setTypeCheckListener([](const QString& problem) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t origin = velmar::fuzz::takeByte(data, size);
    const QString path =
        velmar::fuzz::writeInputFile(QStringLiteral("preferences_v1.json"), data, size);
    velmar::settings_import::read(path);

    DroppingSink box;
    SettingsTransfer transfer(&box);
    // Each summary read at once: the store keeps no record of imports to tell.
    QObject::connect(&transfer, &SettingsTransfer::imported, &transfer,
                     [&transfer](const QString&, const QList<quint64>& imports) {
                         transfer.imports()->told(imports);
                     });
    const auto from =
        origin & 1 ? SettingsTransfer::Origin::DroppedFile : SettingsTransfer::Origin::Menu;
    PrefService::clear();
    if (!importToItsEnd(transfer, path, from))
        return 0;
    const auto imported = storedSettings();
    for (const auto& [key, value] : imported) {
        if (!velmar::settings_import::isImportable(key))
            std::abort();
    }

    const QByteArray exported = SettingsTransfer::exportText();
    const QString again = velmar::fuzz::writeInputFile(
        QStringLiteral("exported.json"), reinterpret_cast<const uint8_t*>(exported.data()),
        size_t(exported.size()));
    PrefService::clear();
    if (!importToItsEnd(transfer, again, from) || storedSettings() != imported)
        std::abort();
    buildPages();
    return 0;
}
