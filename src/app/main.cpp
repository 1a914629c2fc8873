#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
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
        return new velmar::MessagesPageCard(*state.cards(), state.cardModel(), state.boxPortLink(),
                                            filter, {}, velmar::TimerSource::system(), parent);
    };
    return velmar::runProgram(QApplication::arguments().mid(1), [pageSetup](QWidget* parent) {
        return new velmar::MyHomePage(pageSetup, parent);
    });
}
