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

} // namespace

SignalIconViews SignalIconViews::make(MyHomePageState& state, SharedFilterLink filter,
                                      const SignalIconHosts& hosts) {
    SignalIconViews views;
    FrameDispatcher* dispatcher = state.dispatcher();
    if (!dispatcher)
        return views;
    const CardModel* model = state.cardModel().get();
    const LayoutScope scope = LayoutScope::current(state.channelS());
    getlistOfIconsMessage(dispatcher->iconSlots(), model, state.applCanSignalsValues(), scope);
    const bool lin = model && model->isLin();
    const SignalCatalog catalog = state.parameter()
                                      ? SignalCatalog::fromParameter(*state.parameter(), lin)
                                      : SignalCatalog{{}, lin};

    views.pages = new SignalIconPages(dispatcher->iconSlots(), catalog, scope, filter,
                                      TimerSource::system(), hosts.iconPages);
    hosts.iconPages->layout()->addWidget(views.pages);
    new HeightFollowsWidth(*hosts.iconPages, *views.pages);
    views.header = new SignalGroupHeader(*views.pages, hosts.header);
    hosts.header->layout()->addWidget(views.header);

    // The bar's taps need the box port of the moment: a later link replaces it.
    auto* switchBar = new BottomSwitchBarState(
        dispatcher->boxStatus(), [statePtr = &state] { return statePtr->applPort(); });
    switchBar->getlistOfBottomNavigation(model, scope);
    views.infoBar =
        new BottomInfoBar(*switchBar, catalog, scope, filter, TimerSource::system(), hosts.infoBar);
    switchBar->setParent(views.infoBar);
    hosts.infoBar->layout()->addWidget(views.infoBar);
    views.switchBar = switchBar;

    QObject::connect(switchBar, &BottomSwitchBarState::switchState, &state,
                     &MyHomePageState::switchState);
    QObject::connect(&state, &MyHomePageState::rebuildRequested, views.pages,
                     &SignalIconPages::refresh);
    QObject::connect(&state, &MyHomePageState::rebuildRequested, views.infoBar,
                     &BottomInfoBar::refresh);
    return views;
}

void SignalIconViews::destroy() {
    delete header;
    delete pages;
    delete infoBar; // with its switch state
    *this = {};
}

} // namespace velmar
