#include "mainwindow/ui/signal_icon_views.h"

#include "busdb/parameter_can_obj.h"
#include "cards/card_model.h"
#include "mainwindow/bottom_switch_bar_state.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/icon_assignment_loader.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/ui/bottom_info_bar.h"
#include "mainwindow/ui/signal_group_header.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "visualisation/signal_catalog.h"

#include <QEvent>
#include <QLayout>

namespace velmar {

namespace {

// Keeps a host as high as its content wants for the host's width. The main column is a scroll
// box, whose layout would otherwise squeeze the icon pages to nothing.
class HeightFollowsWidth : public QObject {
public:
    HeightFollowsWidth(QWidget& host, QWidget& content)
        : QObject(&content), _host(host), _content(content) {
        host.installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &_host && event->type() == QEvent::Resize)
            follow();
        return false;
    }

private:
    void follow() { _host.setFixedHeight(_content.heightForWidth(_host.width())); }

    QWidget& _host;
    QWidget& _content;
};

// The icon slots of the pages shown before a database is loaded: every slot unassigned.
class UnassignedIconSlots : public QObject {
public:
    using QObject::QObject;
    IconSlots icons;
};

} // namespace

SignalIconViews SignalIconViews::make(MyHomePageState& state, SharedFilterLink filter,
                                      const SignalIconHosts& hosts) {
    SignalIconViews views;
    FrameDispatcher* dispatcher = state.dispatcher();
    const CardModel* model = state.cardModel().get();
    const LayoutScope scope = LayoutScope::current(state.channelS());
    const bool lin = model && model->isLin();
    const SignalCatalog catalog = state.parameter() && dispatcher
                                      ? SignalCatalog::fromParameter(*state.parameter(), lin)
                                      : SignalCatalog{{}, lin};
    IconSlots* icons = nullptr;
    if (dispatcher) {
        icons = &dispatcher->iconSlots();
        getlistOfIconsMessage(*icons, model, state.applCanSignalsValues(), scope);
    } else {
        auto* unassigned = new UnassignedIconSlots(hosts.iconPages);
        views.ownIcons = unassigned;
        icons = &unassigned->icons;
    }

    views.pages =
        new SignalIconPages(*icons, catalog, scope, filter, TimerSource::system(), hosts.iconPages);
    hosts.iconPages->layout()->addWidget(views.pages);
    new HeightFollowsWidth(*hosts.iconPages, *views.pages);
    views.header = new SignalGroupHeader(*views.pages, hosts.header);
    hosts.header->layout()->addWidget(views.header);
    if (!dispatcher)
        return views; // the icons alone: the switch tabs act on the box of a loaded database

    // An assignment stored in the chooser shows at once.
    QObject::connect(views.pages, &SignalIconPages::assignmentChanged, views.pages,
                     [statePtr = &state, icons, scope, pages = views.pages] {
                         getlistOfIconsMessage(*icons, statePtr->cardModel().get(),
                                               statePtr->applCanSignalsValues(), scope);
                         pages->refresh();
                     });

    // The bar's taps need the box port of the moment: a later link replaces it.
    auto* switchBar = new BottomSwitchBarState(
        dispatcher->boxStatus(), [statePtr = &state] { return statePtr->applPort(); });
    switchBar->getlistOfBottomNavigation(model, scope);
    views.infoBar =
        new BottomInfoBar(*switchBar, catalog, scope, filter, TimerSource::system(), hosts.infoBar);
    switchBar->setParent(views.infoBar);
    hosts.infoBar->layout()->addWidget(views.infoBar);
    views.switchBar = switchBar;

    QObject::connect(views.infoBar, &BottomInfoBar::assignmentChanged, views.infoBar,
                     [statePtr = &state, switchBar, scope, bar = views.infoBar] {
                         switchBar->getlistOfBottomNavigation(statePtr->cardModel().get(), scope);
                         bar->refresh();
                     });
    QObject::connect(switchBar, &BottomSwitchBarState::switchState, &state,
                     &MyHomePageState::switchState);
    return views;
}

void SignalIconViews::destroy() {
    delete header;
    delete pages;
    delete infoBar; // with its switch state
    delete ownIcons;
    *this = {};
}

} // namespace velmar
