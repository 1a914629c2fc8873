#pragma once

#include "mainwindow/icon_assignment_loader.h"
#include "shell/timer_source.h"
#include "visualisation/signal_catalog.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace velmar {

class BottomSwitchBarState;
class LongPressButton;

// The bottom info bar under the trace pane (buildBottomInfo): the NM-sleep tab and four switch
// tabs, each with its title and a radio mark that is filled while the tab's state is 0. A tap
// goes to the bar's state (which needs a connected box); a long press on a switch tab opens the
// signal chooser for its layout key, on the NM-sleep tab it only highlights the tab. refresh()
// shows the current states (the dispatcher's rebuild request).
class BottomInfoBar : public QWidget {
    Q_OBJECT
public:
    static constexpr auto NO_DATABASE_TEXT = "Please first import DBC or LDF File";

    BottomInfoBar(BottomSwitchBarState& state, SignalCatalog catalog, LayoutScope scope,
                  SharedFilterLink filter = {}, TimerSource& timers = TimerSource::system(),
                  QWidget* parent = nullptr);

    LongPressButton* tab(int index) const { return _tabs.value(index); }
    // Whether tab `index` shows the selected radio mark.
    bool showsSelected(int index) const;

public slots:
    void refresh();

signals:
    // The chooser stored a new assignment for a switch tab.
    void assignmentChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openChooser(int tab);

    BottomSwitchBarState& _state;
    SignalCatalog _catalog;
    LayoutScope _scope;
    SharedFilterLink _filter;
    TimerSource& _timers;
    QList<LongPressButton*> _tabs;
    // What each tab's icon and style sheet were made for: they are made again only on a change.
    struct TabLook {
        bool selected = false;
        bool highlighted = false;
        QRgb colour = 0;
        bool operator==(const TabLook&) const = default;
    };
    QList<std::optional<TabLook>> _shownLooks;
};

} // namespace velmar
