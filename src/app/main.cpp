#include "cards/ui/shared_filter_text.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/diagnose_window_host.h"
#include "mainwindow/ui/application_startup.h"
#include "platform/broken_pipes.h"
#include "shell/ui/program.h"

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
    return velmar::runProgram(QApplication::arguments().mid(1),
                              velmar::applicationStartup(std::move(pageSetup)),
                              velmar::makeDiagnoseWindowContent);
}
