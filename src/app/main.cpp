#include "mainwindow/ui/card_area_views.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/ui/diagnose_window_host.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/ui/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));

    // One filter text behind every message filter field, for the whole life of the program.
    velmar::SharedFilterText filter;
    velmar::HomePageSetup pageSetup;
    pageSetup.cardArea = [&filter](velmar::MyHomePageState& state, QWidget* parent) {
        auto* views = velmar::makeVisualisationViews(state, filter);
        auto* area = new velmar::MessagesPageCard(
            *state.cards(), state.cardModel(), state.boxPortLink(), filter,
            velmar::visualisationHosts(*views), velmar::TimerSource::system(), parent);
        velmar::setCardArea(*views, area);
        return area;
    };
    return velmar::runProgram(
        QApplication::arguments().mid(1),
        [pageSetup](QWidget* parent) { return new velmar::MyHomePage(pageSetup, parent); },
        velmar::makeDiagnoseWindowContent);
}
