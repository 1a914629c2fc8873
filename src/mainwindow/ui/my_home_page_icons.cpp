// The main page's signal icons: the group header, the icon pages and the bottom info bar.

#include "mainwindow/ui/my_home_page.h"

#include "cards/ui/shared_filter_text.h"
#include "mainwindow/bottom_switch_bar_state.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "mainwindow/ui/trace_pane.h"

namespace velmar {

void MyHomePage::showSignalViews() {
    // Without a database the icon pages stand alone; once the cards run they are built anew on
    // the frame dispatcher, with the bottom info bar.
    const bool withCards = _state->dispatcher() != nullptr;
    if (_signalViews.pages && (_signalViews.infoBar || !withCards))
        return;
    _signalViews.destroy();
    if (withCards)
        ensureTracePane();
    SharedFilterLink filter;
    if (SharedFilterText* text = _setup.filterText)
        filter = {[text] { return text->text(); }, [text](const QString& t) { text->setText(t); }};
    _signalViews = SignalIconViews::make(*_state, std::move(filter),
                                         {_signalGroupHeaderHost, _iconPagesHost,
                                          withCards ? _tracePane->bottomInfoBarHost() : nullptr});
    _signalViews.pages->setIconColumns(_iconColumns);
    connect(this, &MyHomePage::iconColumnsChanged, _signalViews.pages,
            &SignalIconPages::setIconColumns);
    if (_signalViews.switchBar)
        connect(_signalViews.switchBar, &BottomSwitchBarState::toastRequested, this,
                &MyHomePage::showToastFor);
}

void MyHomePage::setIconColumns(int columns) {
    if (columns == _iconColumns)
        return;
    _iconColumns = columns;
    emit iconColumnsChanged(columns);
}

} // namespace velmar
