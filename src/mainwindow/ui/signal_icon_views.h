#pragma once

#include "visualisation/ui/plot_elements_widget.h"

class QObject;
class QWidget;

namespace velmar {

class BottomInfoBar;
class BottomSwitchBarState;
class MyHomePageState;
class SignalGroupHeader;
class SignalIconPages;

// Where the main page puts its signal views.
struct SignalIconHosts {
    QWidget* header = nullptr;    // the signal-group header
    QWidget* iconPages = nullptr; // the signal-icon pages
    QWidget* infoBar = nullptr;   // the bottom info bar, above the trace sheet
};

// The main page's signal views, made once the cards run: the icon pages with their group header
// and the bottom info bar with its switch state. They read the frame dispatcher's icon slots and
// box status; the page has them draw again once per frame tick. Each view is a child of
// its host; the switch state is a child of the info bar. The page's state must outlive them.
struct SignalIconViews {
    SignalIconPages* pages = nullptr;
    SignalGroupHeader* header = nullptr;
    BottomInfoBar* infoBar = nullptr;
    BottomSwitchBarState* switchBar = nullptr;
    QObject* ownIcons = nullptr; // the icon slots of the pages when no database is loaded

    // Loads the icon and switch assignments of the current bus variant and channel and builds the
    // views in `hosts`. Without a frame dispatcher (no database loaded) only the icon pages and
    // their header, every slot unassigned; `hosts.infoBar` is then not used. An assignment the
    // chooser stores is loaded again at once.
    static SignalIconViews make(MyHomePageState& state, SharedFilterLink filter,
                                const SignalIconHosts& hosts);
    // Deletes the views (before the page's state ends).
    void destroy();
};

} // namespace velmar
