#pragma once

#include "cards/card_model.h"
#include "mainwindow/box_status.h"
#include "mainwindow/icon_assignment_loader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace velmar {

class ApplPort;

// The bottom info bar's logic: tab 0 is the NM-sleep indicator, tabs 1..4 are switches that can
// each be assigned one signal. The states and assignments live in the dispatcher's BoxStatus,
// which also updates them from the box; this class keeps the titles, loads the assignments and
// answers taps. A tap needs a connected box: without one nothing changes and a toast says so.
// Single-threaded: use it from the user-interface thread.
class BottomSwitchBarState : public QObject {
    Q_OBJECT
public:
    static constexpr int TABS = BOTTOM_BAR_SWITCHES + 1;
    static constexpr int NM_SLEEP_TAB = 0;
    static constexpr auto NM_SLEEP_TITLE = "NM Sleep";
    static constexpr auto UNASSIGNED_TITLE = "not assigned";
    static constexpr auto NOT_CONNECTED_TEXT = "VelmarBox is not connected";
    static constexpr int TOAST_MS = 3000;

    // `port` gives the page's box port (may return null).
    BottomSwitchBarState(BoxStatus& status, std::function<ApplPort*()> port,
                         QObject* parent = nullptr);

    // Loads the switch assignments and titles of `scope`; nothing without a model.
    void getlistOfBottomNavigation(const CardModel* model, const LayoutScope& scope);

    // A tap on tab `tab`: toggles its state and sends "SLEEP_MESSAGE" (tab 0) or posts the switch
    // (tabs 1..4).
    void tap(int tab);
    // Posts [0, tab, state] on switchState() for an assigned switch tab.
    void senValue(int tab);
    void highlight(int tab);

    const std::array<QString, TABS>& bottomSwitchNames() const { return _names; }
    int state(int tab) const { return _status.bottomSwitchStates[tab]; }
    int highlightedTab() const { return _highlighted; }

signals:
    // The switch-state stream of the page, read by the message cards.
    void switchState(const QList<qint64>& entry);
    void toastRequested(const QString& text, int milliseconds);
    // The bar must be drawn again.
    void changed();

private:
    bool boxConnected() const;

    BoxStatus& _status;
    std::function<ApplPort*()> _port;
    std::array<QString, TABS> _names;
    int _highlighted = NM_SLEEP_TAB;
};

} // namespace velmar
