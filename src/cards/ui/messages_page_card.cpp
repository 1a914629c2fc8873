/*
 * Builds the scrolling card area and keeps it in step with the receive state. The state's rebuild
 * requests go through a short timer into a refresh, which turns the state's per-message lists into
 * card content for the pages in sight. Page changes and jumps first write the focused index to the
 * state and then read the title back from it, so that order matters. Two flags stop feedback: one
 * while a row offset is being spread over the cards, one while a jump is animating. Dialogs and
 * hosted views are opened from here, and their results come back through callbacks.
 */
#include "cards/ui/messages_page_card.h"

#include "cards/card_jump.h"
#include "cards/card_services.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/card_page_view.h"
#include "cards/ui/get_messagetogo.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/modal_backdrop.h"
#include "cards/ui/transmit_editor.h"
#include "shell/number_texts.h"
#include "shell/ui/app_page_route.h"
#include "shell/ui/elided_label.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/tool_tip_delay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

// The curve runs from (0, 0) to (1, 1): QEasingCurve implies the start, and only the two control
// points are free. The end point must stay (1, 1), or an animation would not finish on its end
// value.
QEasingCurve cubicBezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// The toolkit's "ease" and "fast out, slow in" curves.
QEasingCurve easeCurve() {
    return cubicBezier(0.25, 0.1, 0.25, 1.0);
}

QEasingCurve fastOutSlowIn() {
    return cubicBezier(0.4, 0.0, 0.2, 1.0);
}

// The font comes in by value, so the caller's font keeps its settings; the family and all other
// attributes carry over into the result.
QFont pixelFont(QFont font, int pixels, bool bold, bool underline) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace

// A null model is replaced by an empty one, so the rest of the class uses _model without testing
// it. _port may stay null and is tested before writing. The state, the filter and the timer source
// are held by reference and must outlive this widget.
MessagesPageCard::MessagesPageCard(MessagesPageCardState& state,
                                   std::shared_ptr<const CardModel> model, BoxPortLink* port,
                                   SharedFilterText& filter, CardAreaHosts hosts,
                                   TimerSource& timers, QWidget* parent)
    : QWidget(parent), _state(state),
      _model(model ? std::move(model) : std::make_shared<CardModel>()), _port(port),
      _filter(filter), _hosts(std::move(hosts)), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    // The area is as tall as its parts; the main page scrolls it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(buildTitleRow());

    _pages = new CardPageView(this);
    // A page widget is reused for another message instead of being made anew, so everything that
    // depends on the index is set again here. The signal connections of makeCard stay as they are;
    // they must therefore not capture an index.
    _pages->setPageRecycler([this](QWidget* page, int k) {
        auto* card = static_cast<MessageCardWidget*>(page);
        card->showMessage(_model->message(k), k);
        card->setAccessibleName(_state.cardTitles().value(k));
        card->setContent(contentOf(k));
        // A card with few rows clamps the offset: with a shared offset of 120 and a maximum of 40
        // its bar stops at 40 and reports 40. Without the guard that report would become the
        // shared offset and pull every other card back to 40.
        const QScopedValueRollback sharing(_sharingRowOffset, true);
        card->rowController()->setValue(_rowOffset);
    });
    _pages->setPages(_model->messageCount(), [this](int k) { return makeCard(k); });
    // Connected after setPages, so page changes reported while the pages are being set up do not
    // reach onPageChanged, which would write to the state and start an animation.
    connect(_pages, &CardPageView::pageChanged, this, &MessagesPageCard::onPageChanged);
    // Animations are told apart by number. The end of a snap, or of a jump that another jump has
    // replaced, does not match _jumpAnimation and leaves the flag alone.
    connect(_pages, &CardPageView::animationEnded, this, [this](int number) {
        if (number == _jumpAnimation)
            _jumpInProgress = false;
    });
    layout->addWidget(_pages);
    applyHeight();

    layout->addWidget(hosted(_hosts.diagnoseServices, QStringLiteral("UDS services"), 200));
    layout->addWidget(hosted(_hosts.chartPage, QStringLiteral("Plot page"), 250));
    layout->addWidget(hosted(_hosts.dashBoard, QStringLiteral("Dashboard"), 250));
    auto* counterHeading = new QLabel(QStringLiteral("Signals Counter :"), this);
    counterHeading->setFont(pixelFont(counterHeading->font(), 25, true, true));
    layout->addWidget(counterHeading);
    layout->addWidget(buildStatisticTiles());

    connect(&_state, &MessagesPageCardState::rebuildRequested, this,
            &MessagesPageCard::scheduleRefresh);
    refreshCards();
}

MessageCardWidget* MessagesPageCard::makeCard(int index) {
    auto* card = new MessageCardWidget(_model->message(index), index, _timers);
    card->setAccessibleName(_state.cardTitles().value(index));
    card->setContent(contentOf(index));
    connect(card, &MessageCardWidget::tapped, this, &MessagesPageCard::openTransmitEditor);
    // The lambda captures the card, not its index, so it stays right when the recycler gives the
    // widget another message.
    connect(card, &MessageCardWidget::doubleTapped, this, [this, card] {
        // A focused card (Home on it) hands the focus to the first card, where the row goes: the
        // card itself leaves sight and with it the row.
        if (card->hasFocus())
            if (QWidget* first = _pages->page(0))
                first->setFocus(Qt::OtherFocusReason);
        jumpToCard(0, JumpKind::FirstCard);
    });
    // All cards share one row offset: scrolling the rows of one scrolls them all, and a card
    // coming into sight takes it once its rows have their height.
    QScrollBar* rows = card->rowController();
    // Only a scroll by the user or by the card itself is passed on. Changes made while the offset
    // is being applied arrive with the flag set and end here.
    connect(rows, &QScrollBar::valueChanged, this, [this](int offset) {
        if (!_sharingRowOffset)
            shareRowOffset(offset);
    });
    // A bar cannot take an offset beyond its range, and the range is settled only once the rows
    // are laid out. Each change of range therefore applies the shared offset again, guarded so
    // that a clamped value does not replace it.
    connect(rows, &QScrollBar::rangeChanged, this, [this, rows] {
        const QScopedValueRollback sharing(_sharingRowOffset, true);
        rows->setValue(_rowOffset);
    });
    return card;
}

// The offset is stored before it is applied, so cards that have no widget now find it when they
// get one. The card that started the scroll is in the loop too, but setting a bar to the value it
// already has emits nothing.
void MessagesPageCard::shareRowOffset(int offset) {
    _rowOffset = offset;
    const QScopedValueRollback sharing(_sharingRowOffset, true);
    for (QWidget* page : _pages->pagesWithWidgets())
        static_cast<MessageCardWidget*>(page)->rowController()->setValue(offset);
}

// Gathers what a card shows for one message from the state's separate lists, which share the
// message index. An entry the state lacks gives a default value, and for the rows the model's
// initial lines, so a card has content before its first frame arrives.
CardContent MessagesPageCard::contentOf(int index) const {
    CardContent content;
    content.rows = _state.cardRows().value(index, _model->message(index).initLines);
    content.status = _state.pagTextcolorint().value(index);
    content.counterText =
        QStringLiteral("Counter: ") + number_texts::count(_state.frameCounter().value(index));
    content.dlcText = _state.dlcTexts().value(index);
    content.cycleText = _state.cycleTexts().value(index);
    return content;
}

QWidget* MessagesPageCard::buildTitleRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A long message name is cut at the buttons rather than pushing them out of the column.
    _title = new ElidedLabel(_state.messageName(), row);
    _title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* goTo = new QToolButton(row);
    goTo->setObjectName(QStringLiteral("goTo"));
    goTo->setText(QStringLiteral("\u2192"));
    goTo->setAutoRaise(true);
    goTo->setFixedSize(40, 40);
    goTo->setToolTip(QStringLiteral("go to specific Message Card"));
    goTo->setAccessibleName(goTo->toolTip());
    ToolTipDelay::install(goTo, BUTTON_TOOLTIP_MS, _timers);
    connect(goTo, &QToolButton::clicked, this, &MessagesPageCard::openGoTo);
    _minus = new LongPressButton(_timers, row);
    _minus->setText(QStringLiteral("\u2212"));
    _minus->setAccessibleName(QStringLiteral("lower cards"));
    _minus->setFixedSize(40, 40);
    _plus = new LongPressButton(_timers, row);
    _plus->setText(QStringLiteral("+"));
    _plus->setFixedSize(40, 40);
    _plus->setToolTip(QStringLiteral("long press to expand"));
    _plus->setAccessibleName(QStringLiteral("higher cards"));
    ToolTipDelay::install(_plus, BUTTON_TOOLTIP_MS, _timers);
    // Evaluated at each press, not once at build time, because the focused card and its number of
    // rows change. The plus steps depend on that number; the minus steps do not.
    const auto rowsInFocus = [this] {
        return int(_state.cardRows().value(_state.currentCardIndex()).size());
    };
    connect(_plus, &LongPressButton::tapped, this, [this, rowsInFocus] {
        _height.tapPlus(rowsInFocus());
        applyHeight();
    });
    connect(_plus, &LongPressButton::longPressed, this, [this, rowsInFocus] {
        _height.longPressPlus(rowsInFocus());
        applyHeight();
    });
    connect(_minus, &LongPressButton::tapped, this, [this] {
        _height.tapMinus();
        applyHeight();
    });
    connect(_minus, &LongPressButton::longPressed, this, [this] {
        _height.longPressMinus();
        applyHeight();
    });
    layout->addWidget(_title);
    layout->addWidget(goTo);
    layout->addStretch();
    layout->addWidget(_minus);
    layout->addWidget(_plus);
    return row;
}

// A placeholder stands in both when the host gives no factory and when the factory returns null,
// so the caller can add the result to a layout untested. The name and height serve the placeholder
// alone; a real view keeps its own size.
QWidget* MessagesPageCard::hosted(const std::function<QWidget*()>& factory, const QString& name,
                                  int height) {
    if (factory)
        if (QWidget* view = factory())
            return view;
    return new HostedViewPlaceholder(name, height, this);
}

QWidget* MessagesPageCard::buildStatisticTiles() {
    auto* tiles = new QWidget(this);
    auto* grid = new QGridLayout(tiles);
    // The titles are a copy taken at build time. A later assignment reaches the button through
    // showStatisticAssignment. A tile without a title here shows the prompt to assign a signal.
    const QStringList titles = _state.layout().statisticTitles;
    for (int tile = 0; tile < int(_tileTitles.size()); ++tile) {
        auto* frame = new QFrame(tiles);
        frame->setObjectName(QStringLiteral("statisticTile"));
        frame->setStyleSheet(QStringLiteral("#statisticTile { border: 1px solid #9E9E9E; "
                                            "border-radius: 10px; }"));
        auto* column = new QVBoxLayout(frame);
        auto* header = new QHBoxLayout;
        auto* title = new LongPressButton(_timers, frame);
        title->setText(titles.value(tile, QStringLiteral("long Click to assign Signal :")));
        title->setFont(pixelFont(title->font(), 12, true, true));
        // With the Ignored policy the title's length does not set a minimum width, so one long
        // signal name cannot widen its column at the cost of the other tiles.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setTextFit(
            LongPressButton::TextFit::Wrap); // a narrow tile shows the whole title on two lines
        // The tile number is captured by value; a reference to the loop variable would dangle once
        // the loop has ended.
        connect(title, &LongPressButton::tapped, this, [this, tile] { tapStatisticTitle(tile); });
        connect(title, &LongPressButton::longPressed, this,
                [this, tile] { longPressStatisticTitle(tile); });
        auto* close = new QToolButton(frame);
        close->setObjectName(QStringLiteral("closeTile"));
        close->setText(QStringLiteral("\u2715"));
        close->setAccessibleName(QStringLiteral("empty Signals Counter %1").arg(tile + 1));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this,
                [this, tile] { _state.clearStatisticHistogram(tile); });
        header->addWidget(title, 1);
        header->addWidget(close);
        column->addLayout(header);
        column->addSpacing(20);
        QWidget* donut = _hosts.sampleDonut ? _hosts.sampleDonut(tile) : nullptr;
        if (donut)
            donut->setAccessibleName(QStringLiteral("Signals Counter %1 chart").arg(tile + 1));
        column->addWidget(donut ? donut
                                : new HostedViewPlaceholder(
                                      QStringLiteral("Sample donut %1").arg(tile), 120, frame));
        // Three tiles to a row: tile 2 goes to row 0, column 2, and tile 4 to row 1, column 1.
        grid->addWidget(frame, tile / 3, tile % 3);
        _tileTitles[tile] = title;
    }
    return tiles;
}

// The cast holds because makeCard is the one source of page widgets. A null page stays null, so
// callers must test the result.
MessageCardWidget* MessagesPageCard::card(int index) const {
    return static_cast<MessageCardWidget*>(_pages->page(index));
}

QString MessagesPageCard::messageName() const {
    return _title->text();
}

int MessagesPageCard::currentCardIndex() const {
    return _state.currentCardIndex();
}

// The first request starts the timer and further ones are dropped until it fires: requests at 0,
// 10 and 30 ms give one refresh at about 33 ms. Nothing is lost by that, since the refresh reads
// the state as it is when it runs.
void MessagesPageCard::scheduleRefresh() {
    if (_refreshPending)
        return;
    _refreshPending = true;
    _timers.singleShot(std::chrono::milliseconds(REFRESH_MS), this, [this] {
        // Cleared before the refresh, so that a request made during it starts a new timer instead
        // of being dropped.
        _refreshPending = false;
        refreshCards();
    });
}

void MessagesPageCard::refreshCards() {
    // Counts the refresh passes, including those that change no card.
    ++_refreshCount;
    // Only the cards the user sees: each change of a card's texts is told to a screen reader, and
    // a card coming into sight is refreshed then (the row's page change asks for a refresh).
    for (QWidget* page : _pages->pagesInSight()) {
        auto* card = static_cast<MessageCardWidget*>(page);
        card->setContent(contentOf(card->index()));
    }
}

// The state gets the new index first because messageName() is read from it right after; the other
// way round the title would name the card just left.
void MessagesPageCard::onPageChanged(int page) {
    _state.setCurrentCardIndex(page);
    _title->setText(_state.messageName());
    scheduleRefresh(); // cards away from the focus were not refreshed on their frames
    // A page change during a jump must not start a snap, which would take over the pages'
    // animation and stop the jump short of its card.
    if (!_jumpInProgress)
        _pages->animateToPage(page, SNAP_MS, easeCurve());
}

// An index outside the model, such as from a key without a card, is ignored and leaves the focus,
// the title and a running jump untouched. State and title switch to the target at once, before the
// animation gets there.
void MessagesPageCard::jumpToCard(int index, JumpKind kind) {
    if (index < 0 || index >= _model->messageCount())
        return;
    _state.setCurrentCardIndex(index);
    _title->setText(_state.messageName());
    scheduleRefresh();
    _jumpAnimation = -1; // the end of an interrupted jump does not end this one
    // Set before animateToPage, so that page changes reported from within that call already count
    // as part of the jump. A return to the first card takes 500 ms, the other two kinds 2000 ms.
    _jumpInProgress = true;
    _jumpAnimation = kind == JumpKind::FirstCard
                         ? _pages->animateToPage(index, FIRST_CARD_MS, fastOutSlowIn())
                         : _pages->animateToPage(index, JUMP_MS, easeCurve());
}

// The key is looked up in the model, and jumpToCard's range check deals with a lookup that finds
// no card.
void MessagesPageCard::jumpToKey(const QString& key, JumpKind kind) {
    jumpToCard(card_jump::findCardForKey(*_model, key), kind);
}

void MessagesPageCard::onIdOut(const QString& key) {
    jumpToKey(key, JumpKind::IdOut);
}

void MessagesPageCard::openGoTo() {
    QStringList keys;
    // Everything after the first colon is the identifier, so "a:b:c" gives "b:c". The keys are
    // built in the order of the identifier texts, alongside the titles and colours handed to the
    // dialog.
    for (const QString& idText : _state.idTexts())
        keys.append(card_jump::identifierKey(idText.section(QLatin1Char(':'), 1)));
    auto* dialog =
        new GetMessagetogo(_state.cardTitles(), _state.pagTextcolorint(), keys, _filter, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for every way of closing, so the picked identifier decides whether to jump.
    // The dialog is still alive here: WA_DeleteOnClose deletes it later, and _goTo, a QPointer,
    // then becomes null.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog->pickedId())
            jumpToKey(*dialog->pickedId(), JumpKind::GoTo);
    });
    _goTo = dialog;
    // The veil raises itself when it is made, so it is laid down before the dialog opens.
    ModalBackdrop::cover(dialog);
    dialog->open();
}

// The editor starts from the state's current rows and last frame for this message. Its outcome
// comes back in two ways: the copy signal fills the transmit panel, and the finished signal writes
// a command to the port.
void MessagesPageCard::openTransmitEditor(int index) {
    if (index < 0 || index >= _model->messageCount())
        return;
    auto* editor = new TransmitEditor(_model->message(index), _state.cardRows().value(index),
                                      _state.idTexts().value(index),
                                      _state.lastFrames().value(index), _timers, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &TransmitEditor::copiedToTransmitPanel, this,
            [this](const QString& idText, const QString& dataText) {
                // The panel receives its texts before the state is told to build the message.
                emit transmitPanelFilled(idText, dataText);
                _state.sendbuildMessage();
            });
    connect(editor, &QDialog::finished, this, [this, editor] {
        // The command is empty unless the user pressed send, so closing or copying writes nothing
        // to the port. Without a port the command is dropped.
        if (!editor->command().isEmpty() && _port)
            _port->write(editor->command());
        refreshCards();
    });
    // The editor covers the window but for 20 pixels at the sides and the top and 50 below; it
    // grows there out of its card.
    const QRect target = window()->geometry().adjusted(20, 20, -20, -50);
    // Null when the message has no card widget, for example one far from sight; the editor then
    // simply opens at its target without growing out of a card.
    MessageCardWidget* origin = card(index);
    editor->setHeroTag(MessageCardWidget::heroTag(index));
    editor->setGeometry(target);
    _editor = editor;
    ModalBackdrop::cover(editor);
    editor->open();
    if (origin && origin->isVisible())
        AppPageRoute::growFrom(origin, origin->cardRect(), editor, target);
}

// Must run after each change of _height, which has no link to the view itself. The value is cut to
// whole pixels.
void MessagesPageCard::applyHeight() {
    _pages->setFixedHeight(int(_height.value()));
}

// An empty histogram gives a short notice instead of an empty chart. Without an openHeroChart host
// a tap on a filled tile does nothing.
void MessagesPageCard::tapStatisticTitle(int tile) {
    const QMap<QString, int>& histogram = _state.statisticHistograms()[tile];
    if (histogram.isEmpty()) {
        ShowToast::showToast(QStringLiteral("no data received for this signal"), this,
                             ShowToast::defaultSeconds, _timers);
        return;
    }
    if (_hosts.openHeroChart)
        _hosts.openHeroChart(tile, _state.layout().statisticTitles.value(tile), histogram);
}

void MessagesPageCard::longPressStatisticTitle(int tile) {
    // Variant, channel and tile number are all part of the key, so each combination keeps its own
    // choice of signal; tile 2 has a key ending in 2.
    const QString key = card_settings::variant() + _state.channel() +
                        QLatin1String(cards_keys::SET_GRID_STAT_ELEMENTS) + QString::number(tile);
    // The callback may come after this widget is gone, so it holds a QPointer, which is then null.
    // A chooser closed without a change leaves the tile as it is.
    if (_hosts.openGridChooser)
        _hosts.openGridChooser(tile, key, [area = QPointer(this), tile](bool changed) {
            if (area && changed)
                area->showStatisticAssignment(tile);
        });
}

void MessagesPageCard::showStatisticAssignment(int tile) {
    // The slot is reloaded first, because the title set below is read from the layout that the
    // reload brings up to date.
    _state.reloadStatisticSlot(tile);
    // The array holds plain QWidget pointers; the cast relies on buildStatisticTiles having stored
    // a LongPressButton in each place.
    static_cast<LongPressButton*>(_tileTitles[tile])
        ->setText(_state.layout().statisticTitles.value(tile));
}

} // namespace velmar
