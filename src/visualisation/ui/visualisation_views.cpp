/*
 * Makes the visualisation's pages and dialogs from one set of catalogue, value tables and filter
 * link. Samples enter through takeSample() and leave as sampleTaken, to which each plot page and
 * dashboard is connected when it is made, so no list of them is kept and a destroyed one drops out
 * by itself.
 */
#include "visualisation/ui/visualisation_views.h"

#include "shell/ui/app_page_route.h"
#include "visualisation/ui/chart_page.h"
#include "visualisation/ui/dash_board.h"
#include "visualisation/ui/donut_pie_chart.h"
#include "visualisation/ui/hero_chart_widget.h"
#include "visualisation/ui/page_route.h"

namespace velmar {

VisualisationViews::VisualisationViews(SignalCatalog catalog, SignalValueTables valueTables,
                                       SharedFilterLink filter, QObject* parent)
    : QObject(parent), _catalog(std::move(catalog)), _valueTables(std::move(valueTables)),
      _filter(std::move(filter)) {}

// No parent is passed to the page, so the caller has to put it into a layout or delete it.
QWidget* VisualisationViews::chartPage() {
    auto* page = new ChartPage(_catalog, _valueTables, _filter);
    connect(this, &VisualisationViews::sampleTaken, page, &ChartPage::takeSample);
    return page;
}

QWidget* VisualisationViews::dashBoard() {
    auto* board = new DashBoard(_catalog, _valueTables, _filter);
    connect(this, &VisualisationViews::sampleTaken, board, &DashBoard::takeSample);
    connect(board, &DashBoard::gaugeAssigned, this, &VisualisationViews::gaugeAssigned);
    return board;
}

QWidget* VisualisationViews::sampleDonut(int tile) {
    return gridBildSample(tile);
}

void VisualisationViews::openHeroChart(int tile, const QString& title,
                                       const QMap<QString, int>& histogram) {
    // _host is a QPointer and turns null when the host is destroyed; the page then opens without a
    // parent or a backdrop.
    auto* page = new HeroChartWidget(tile, title, histogram, _host ? _host->window() : nullptr);
    pushPageRoute(page, _host, int(AppPageRoute::transitionDuration.count()));
}

// The tile number is not needed, as preferenceKey alone tells the chooser which assignment to
// edit.
void VisualisationViews::openGridChooser(int, const QString& preferenceKey,
                                         std::function<void(bool)> done) {
    openSignalChooser(_host, _catalog, preferenceKey, QStringLiteral("Select Grid Element :"),
                      QStringLiteral("SET_GRID_STAT_ELEMENTS"), 0, _filter, std::move(done));
}

void VisualisationViews::takeSample(int kind, int slot, double value) {
    emit sampleTaken(kind, slot, value);
}

} // namespace velmar
