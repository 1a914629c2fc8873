#include "settingspage/ui/startup_hooks.h"

#include "busdb/class_ids_obj.h"
#include "busdb/layout_file_sync.h"
#include "busdb/signal_value_tables.h"
#include "settingspage/first_start_installation.h"
#include "settingspage/ui/reset_wait_dialog.h"
#include "shell/application_version.h"
#include "shell/ui/main_view.h"
#include "shell/ui/snack_bar.h"

#include <QTextStream>

#include <vector>

namespace velmar {

namespace {

void console(const QString& text) {
    QTextStream(stdout) << text << Qt::endl;
}

BusModelLoad preloadBusModel(const ParaProvider& provider) {
    if (!provider.classIds())
        return {};
    // What the main page reads first from the same file is read in the same pass.
    std::vector<std::string_view> pageMembers{SignalValueTables::STORED_MEMBER};
    const std::span<const std::string_view> layoutMembers = LayoutFileSync::fileKeys();
    pageMembers.insert(pageMembers.end(), layoutMembers.begin(), layoutMembers.end());
    return [read = ClassIdsObj::loadJob(provider.classIds(), pageMembers)] {
        // The main page reads the model again and tells the user.
        if (const QString error = read(); !error.isEmpty())
            console(QStringLiteral("bus model pre-load: ") + error);
    };
}

void installFirstStart(QWidget* parent) {
    if (!FirstStartInstallation::isDue())
        return;
    console(QStringLiteral("first start of version ") + QLatin1String(APPLICATION_VERSION));
    const QStringList missing = FirstStartInstallation::saveJsonfile();
    if (missing.isEmpty())
        return;
    const QString text = QStringLiteral("Not found: %1. Set them under Tools on the settings page.")
                             .arg(missing.join(QStringLiteral(", ")));
    console(text);
    // On the window, so that the banner outlives the splash and stays over the main page, also
    // when the first start imports the demo database and the interface starts again.
    SnackBar::showBanner(parent->window(), text, SnackBar::infoColour);
}

} // namespace

void addStartupHooks(StartupServices& startup) {
    startup.makeClassIds = [] { return std::make_shared<ClassIdsObj>(); };
    startup.preloadBusModel = &preloadBusModel;
    startup.installFirstStart = &installFirstStart;
    startup.openResetDialog = [](QWidget* splash) { ResetWaitDialog::resetAndRestart(splash); };
}

} // namespace velmar
