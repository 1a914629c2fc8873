/*
 * Builds the message card area together with the visualisation views it shows, and connects both
 * to the page's state. Chart samples flow from the cards to the views, and a gauge assignment
 * flows back to the cards. The card area reaches the views through callbacks that hold them by
 * reference, so the views are made first and the area second, and only then can the area become
 * their owner.
 */
#include "mainwindow/ui/card_area_views.h"

#include "cards/messages_page_card_state.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/ui/diagnose_service_widget.h"
#include "mainwindow/my_home_page_state.h"
#include "shell/timer_source.h"
#include "visualisation/ui/visualisation_views.h"

#include "busdb/parameter_can_obj.h"

namespace velmar {

VisualisationViews* makeVisualisationViews(MyHomePageState& state, SharedFilterText& filter) {
    const bool lin = state.cardModel() && state.cardModel()->isLin();
    // Without a loaded parameter model the catalog is empty but still carries the LIN flag; a
    // missing card model counts as not LIN.
    SignalCatalog catalog = state.parameter()
                                ? SignalCatalog::fromParameter(*state.parameter(), lin)
                                : SignalCatalog{{}, lin};
    // Both callbacks refer to the caller's filter, which must therefore outlive the views.
    SharedFilterLink link{[&filter] { return filter.text(); },
                          [&filter](const QString& text) { filter.setText(text); }};
    auto* views =
        new VisualisationViews(std::move(catalog), state.cards()->layout().signalValueTables, link);
    // With the views as context object, Qt drops the connection when they are deleted, so the
    // captured pointer is not used afterwards.
    QObject::connect(state.cards(), &MessagesPageCardState::chartSample, views,
                     [views](const ChartSample& sample) {
                         views->takeSample(sample.kind, sample.slot, sample.value);
                     });
    QObject::connect(views, &VisualisationViews::gaugeAssigned, state.cards(),
                     &MessagesPageCardState::reloadGaugeSlot);
    return views;
}

CardAreaHosts visualisationHosts(VisualisationViews& views) {
    CardAreaHosts hosts;
    hosts.chartPage = [&views] { return views.chartPage(); };
    hosts.dashBoard = [&views] { return views.dashBoard(); };
    hosts.sampleDonut = [&views](int tile) { return views.sampleDonut(tile); };
    hosts.openHeroChart = [&views](int tile, const QString& title,
                                   const QMap<QString, int>& histogram) {
        views.openHeroChart(tile, title, histogram);
    };
    hosts.openGridChooser = [&views](int tile, const QString& key, std::function<void(bool)> done) {
        views.openGridChooser(tile, key, std::move(done));
    };
    return hosts;
}

std::function<QWidget*()> diagnoseServicesHost(MyHomePageState& state) {
    // The tree is looked up at each call, so this callback can be made before the tree exists;
    // until then a call yields null. The new widget is given no parent, so the caller has to take
    // it over.
    return [&state]() -> QWidget* {
        ItemStateFull* tree = state.servicesTree();
        return tree ? new DiagnoseServiceWidget(*tree) : nullptr;
    };
}

void setCardArea(VisualisationViews& views, QWidget* cardArea) {
    views.setParent(cardArea);
    views.setHost(cardArea);
}

void connectCardArea(MyHomePageState& state, MessagesPageCard& area) {
    QObject::connect(&state, &MyHomePageState::idOut, &area, &MessagesPageCard::onIdOut);
    QObject::connect(&area, &MessagesPageCard::transmitPanelFilled, &state,
                     &MyHomePageState::transmitPanelFilled);
}

QWidget* makeApplicationCardArea(MyHomePageState& state, SharedFilterText& filter,
                                 QWidget* parent) {
    auto* views = makeVisualisationViews(state, filter);
    CardAreaHosts hosts = visualisationHosts(*views);
    hosts.diagnoseServices = diagnoseServicesHost(state);
    // The callbacks are moved into the area here, so the services one has to be set before.
    auto* area = new MessagesPageCard(*state.cards(), state.cardModel(), state.boxPortLink(),
                                      filter, std::move(hosts), TimerSource::system(), parent);
    setCardArea(*views, area);
    connectCardArea(state, *area);
    return area;
}

} // namespace velmar
