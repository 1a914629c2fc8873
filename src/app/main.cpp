#include "cards/ui/shared_filter_text.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/diagnose_window_host.h"
#include "firmware/settings_imports.h"
#include "mainwindow/prepared_card_model.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "platform/broken_pipes.h"
#include "settingspage/ui/startup_hooks.h"
#include "shell/ui/program.h"
#include "trace/trace_recording.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before Qt's first warnings, which may already meet a pipe whose reader has gone.
    velmar::ignoreBrokenPipes();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));

    // One filter text behind every message filter field, for the whole life of the program.
    velmar::SharedFilterText filter;
    // The diagnostic editors' windows keep their links through the page's restarts. Each is a
    // program of its own that outlives this one: it then says that the main window has ended,
    // and its data can still be saved.
    velmar::SecondaryWindows windows;
    velmar::HomePageSetup pageSetup;
    pageSetup.windows = &windows;
    pageSetup.filterText = &filter;
    pageSetup.cardArea = [&filter](velmar::MyHomePageState& state, QWidget* parent) {
        return velmar::makeApplicationCardArea(state, filter, parent);
    };
    pageSetup.preparedCards = std::make_shared<velmar::PreparedCardModel>();
    // What the trace recorded, and the trace file being saved, survive the page's rebuilds; the
    // window's close waits for that file.
    pageSetup.traceRecording = std::make_shared<velmar::TraceRecording>();
    // A settings import goes on when the page that chose its file is rebuilt.
    pageSetup.settingsImports = std::make_shared<velmar::SettingsImports>();
    auto startup = velmar::StartupServices::standard(
        [pageSetup](QWidget* parent, const velmar::ParaProvider& provider) {
            velmar::HomePageSetup setup = pageSetup;
            setup.classIds = provider.classIds();
            return new velmar::MyHomePage(std::move(setup), parent);
        });
    velmar::addStartupHooks(startup);
    startup.closeQuestionDetail = [recording = pageSetup.traceRecording] {
        return velmar::MyHomePage::unsavedRecordsText(*recording);
    };
    startup.jobBeforeClose = pageSetup.traceRecording.get();
    startup.preloadBusModel =
        velmar::preloadWithCardModel(std::move(startup.preloadBusModel), pageSetup.preparedCards);
    return velmar::runProgram(QApplication::arguments().mid(1), std::move(startup),
                              velmar::makeDiagnoseWindowContent);
}
