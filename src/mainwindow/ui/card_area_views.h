#pragma once

#include "cards/ui/card_area_hosts.h"

#include <functional>

class QWidget;

namespace velmar {

class MessagesPageCard;
class MyHomePageState;
class SharedFilterText;
class VisualisationViews;

// The signal visualisation's views for the card area of `state`: fed by the cards' chart samples,
// reading the loaded bus model and value tables, sharing the application's filter text. Owned by
// the card area once setCardArea() has run.
VisualisationViews* makeVisualisationViews(MyHomePageState& state, SharedFilterText& filter);
// The card area's hosted views made by `views`.
CardAreaHosts visualisationHosts(VisualisationViews& views);
// The card area's services tree of `state`, made once the cards have started.
std::function<QWidget*()> diagnoseServicesHost(MyHomePageState& state);
// Hands `views` to the card area that hosts them: it owns them and the pages open over it.
void setCardArea(VisualisationViews& views, QWidget* cardArea);
// The card area talks to the trace through the page's state: it moves to the message of each
// identifier key out of the trace, and its editor's copy fills the trace's transmit panel.
void connectCardArea(MyHomePageState& state, MessagesPageCard& area);
// The application's card area of `state`: the message cards with the visualisation's views,
// wired as above.
QWidget* makeApplicationCardArea(MyHomePageState& state, SharedFilterText& filter, QWidget* parent);

} // namespace velmar
