/*
 * Shows a row of tab buttons that mirror a shared state object. Taps and long presses are passed
 * to the state, and its changed signal leads back to refresh(), which renews the texts, radio
 * marks and highlight. A long press can also open the signal chooser for that tab, and a changed
 * assignment is announced through assignmentChanged. The bar keeps the look last drawn for each
 * tab, so that refresh() restyles only what differs.
 */
#include "mainwindow/ui/bottom_info_bar.h"

#include "mainwindow/bottom_switch_bar_state.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "visualisation/visualisation_keys.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace velmar {

namespace {

constexpr auto CHOOSER_TITLE = "Select Bottom BAR Element :";
constexpr auto CHOOSER_NAME_KEY = "SET_BottomNavigationBar";
constexpr int RADIO_SIZE = 18;

QIcon radioIcon(bool selected, const QColor& colour) {
    // Twice the pixels at a pixel ratio of 2: 36 x 36 pixels, addressed below as 18 x 18 units.
    QPixmap pixmap(RADIO_SIZE * 2, RADIO_SIZE * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.drawEllipse(QRectF(2, 2, RADIO_SIZE - 4, RADIO_SIZE - 4));
    if (selected) {
        painter.setBrush(colour);
        // A dot 6 units wide inside the ring of 14; both are centred on (9, 9), so a change of the
        // insets has to keep that centre.
        painter.drawEllipse(QRectF(6, 6, RADIO_SIZE - 12, RADIO_SIZE - 12));
    }
    return QIcon(pixmap);
}

} // namespace

BottomInfoBar::BottomInfoBar(BottomSwitchBarState& state, SignalCatalog catalog, LayoutScope scope,
                             SharedFilterLink filter, TimerSource& timers, QWidget* parent)
    : QWidget(parent), _state(state), _catalog(std::move(catalog)), _scope(std::move(scope)),
      _filter(std::move(filter)), _timers(timers) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < BottomSwitchBarState::TABS; ++index) {
        auto* tab = new LongPressButton(_timers, this);
        tab->setObjectName(QStringLiteral("bottomTab%1").arg(index));
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // A signal's name from the database: cut to the tab, not widening the trace pane.
        tab->setTextFit(LongPressButton::TextFit::Elide);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(tab, &LongPressButton::tapped, this, [this, index] { _state.tap(index); });
        connect(tab, &LongPressButton::longPressed, this, [this, index] {
            // The highlight moves for each tab, including the sleep tab, which has no chooser.
            _state.highlight(index);
            if (index != BottomSwitchBarState::NM_SLEEP_TAB)
                openChooser(index);
        });
        row->addWidget(tab);
        _tabs.append(tab);
    }
    connect(&_state, &BottomSwitchBarState::changed, this, &BottomInfoBar::refresh);
    connect(&_state, &BottomSwitchBarState::toastRequested, this,
            [this](const QString& text, int milliseconds) {
                // The toast takes seconds, so the division drops the remainder: 2500 ms becomes 2.
                ShowToast::showToast(text, this, milliseconds / 1000, _timers);
            });
    // Gives the tabs their first texts and marks without waiting for the state to change.
    refresh();
}

bool BottomInfoBar::showsSelected(int index) const {
    return _state.state(index) == 0;
}

void BottomInfoBar::refresh() {
    const QColor colour = iconInk(*this);
    _shownLooks.resize(_tabs.size());
    for (int index = 0; index < _tabs.size(); ++index) {
        LongPressButton* tab = _tabs[index];
        // Set ahead of the look check, because a tab's name is not part of its look and may change
        // alone.
        tab->setText(_state.bottomSwitchNames()[index]);
        const bool highlighted = index == _state.highlightedTab();
        // The colour belongs to the look because the icon is painted in it: a new text colour
        // makes each look differ, and all marks are redrawn.
        const TabLook look{showsSelected(index), highlighted, colour.rgba()};
        // When only the highlight moves, say from tab 1 to tab 3, just those two get a new icon
        // and style sheet.
        if (_shownLooks[index] == look)
            continue;
        _shownLooks[index] = look;
        tab->setIcon(radioIcon(look.selected, colour));
        tab->setProperty("highlighted", highlighted);
        tab->setStyleSheet(highlighted
                               ? QStringLiteral("QToolButton { font-weight: bold; "
                                                "border-bottom: 2px solid palette(highlight); }")
                               : QString());
    }
}

void BottomInfoBar::changeEvent(QEvent* event) {
    // A theme switch: the radio marks were drawn in the former text colour.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void BottomInfoBar::openChooser(int tab) {
    // Without messages there is no signal to choose from, so a toast takes the chooser's place.
    if (_catalog.messageCount() == 0) {
        ShowToast::showToast(QLatin1String(NO_DATABASE_TEXT), this, ShowToast::defaultSeconds,
                             _timers);
        return;
    }
    // The tab number goes into the storage key, so each tab has its own assignment within the
    // layout scope.
    openSignalChooser(this, _catalog, _scope.key(visualisation_keys::BOTTOM_NAVIGATION_BAR, tab),
                      QLatin1String(CHOOSER_TITLE), QLatin1String(CHOOSER_NAME_KEY), tab, _filter,
                      [bar = QPointer(this)](bool changed) {
                          // The guarded pointer turns null when the bar is destroyed, so a late
                          // answer from the chooser is then ignored.
                          if (changed && bar)
                              emit bar->assignmentChanged();
                      });
}

} // namespace velmar
