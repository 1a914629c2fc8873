/*
 * Keeps a filter text field and the state manager's filter rows in step, in both directions.
 * updateState() reads the state into _filterRows, _text and _enabled, and applyState() carries
 * them over to the widget, so a change needs both, in that order. While the field has the focus
 * neither step touches its text; typed text goes out as a column filter event instead. Focus
 * passes between the rows and the field through moveDown() and handleFocusFromRows(), with the
 * state manager's keep-focus flag set to match: on for the rows, off for the field.
 */
#include "grid/ui/korvo_column_filter.h"

#include "grid/korvo_grid_event.h"
#include "grid/korvo_grid_event_manager.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/ui/korvo_key_event_conversion.h"
#include "shell/app_theme.h"

#include <QColor>
#include <QKeyEvent>
#include <QPointer>

namespace velmar {

namespace {

// Writes the colour as #AARRGGBB, which style sheets accept, so a translucent colour keeps its
// alpha.
QString colorName(KorvoArgb argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// The hint of a field filled with `fill`: the text colour at half strength, as a style sheet
// draws hints, made to read as text on the fill (the dark style's grey fill leaves half-strength
// white at 2.7:1).
QColor hintColour(KorvoArgb text, KorvoArgb fill) {
    const QColor ink = QColor::fromRgba(text);
    const QColor ground = QColor::fromRgba(fill);
    // Averages each channel: black text on a white fill gives 0.5 in all three, a middle grey,
    // which standingOut() then gets to adjust against the fill.
    const QColor half =
        QColor::fromRgbF((ink.redF() + ground.redF()) / 2, (ink.greenF() + ground.greenF()) / 2,
                         (ink.blueF() + ground.blueF()) / 2);
    return ColorUtils::standingOut(half, ground, ColorUtils::READABLE_TEXT);
}

} // namespace

KorvoColumnFilter::KorvoColumnFilter(KorvoGridStateManager& stateManager, KorvoColumn* column,
                                     Hooks hooks, QWidget* parent)
    : QLineEdit(parent), KorvoStateWithChange(stateManager, KorvoViewKind::Other), _column(column),
      _hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("column_filter_") + QString::number(column->key()));
    setFrame(false);
    setTextMargins(5, 5, 5, 5);
    connect(this, &QLineEdit::textEdited, this, &KorvoColumnFilter::onTextEdited);
    if (KorvoGridEventManager* events = stateManager.eventManager())
        connect(events, &KorvoGridEventManager::eventAdded, this,
                &KorvoColumnFilter::handleFocusFromRows);
    connect(&stateManager, &KorvoGridStateManager::configurationChanged, this,
            &KorvoColumnFilter::applyStyle);
    // The first fill is done by hand: the field has no focus yet, so _text takes the current
    // filter value and applyState() shows it.
    updateState(KorvoNotifierEvent::forceUpdate());
    applyState();
}

// Shows the first filter row's value, or an empty text when the column has none. With two or more
// rows the field still shows the first, but hasCompositeFilter() then disables it.
QString KorvoColumnFilter::filterValue() const {
    return _filterRows && !_filterRows->empty() ? _filterRows->front().value : QString();
}

bool KorvoColumnFilter::hasCompositeFilter() const {
    return (_filterRows && _filterRows->size() >= 2) ||
           !stateManager()
                .filterRowsByField(QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS))
                .empty();
}

void KorvoColumnFilter::updateState(const KorvoNotifierEvent&) {
    // Must come first: filterValue() and hasCompositeFilter() below both read _filterRows.
    _filterRows =
        KorvoStateWithChange::update(_filterRows, stateManager().filterRowsByField(_column->field));
    // While the user types, the text is theirs.
    if (!hasFocus())
        _text = KorvoStateWithChange::update(_text, filterValue());
    _enabled = KorvoStateWithChange::update(_enabled,
                                            _column->enableFilterMenuItem && !hasCompositeFilter());
}

void KorvoColumnFilter::applyState() {
    // The comparison avoids a needless setText(), which would reset the cursor and the undo
    // history. setText() does not emit textEdited, so showing a value from the state does not send
    // a filter event back.
    if (!hasFocus() && _text && text() != *_text)
        setText(*_text);
    // Set before the placeholder and the style, because both are chosen by isEnabled().
    setEnabled(_enabled.value_or(false));
    setPlaceholderText(isEnabled() ? KorvoGridStateManager::defaultFilterOf(*_column).title()
                                   : QString());
    applyStyle();
}

void KorvoColumnFilter::applyStyle() {
    const KorvoGridStyleConfig& style = stateManager().style();
    // Disabled wins over focused, and focused over the plain border. As the choice depends on
    // hasFocus(), both focus handlers call this again.
    const KorvoArgb border = !isEnabled() ? style.inactivatedBorderColor
                             : hasFocus() ? style.activatedBorderColor
                                          : style.borderColor;
    const KorvoArgb fill = isEnabled() ? style.editCellColor : style.readOnlyEditCellColor;
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                 " font-size: %4px; }")
                      .arg(colorName(fill), colorName(style.textColor), colorName(border))
                      .arg(style.cellFontSize));
    applyHintColour();
}

void KorvoColumnFilter::applyHintColour() {
    const KorvoGridStyleConfig& style = stateManager().style();
    const QColor hint = hintColour(style.textColor,
                                   isEnabled() ? style.editCellColor : style.readOnlyEditCellColor);
    // Stops here when the colour is already right, so the calls from event() do not set the
    // palette again and again.
    if (palette().color(QPalette::PlaceholderText) == hint)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, hint);
    setPalette(colours);
}

void KorvoColumnFilter::onTextEdited(const QString& text) {
    if (KorvoGridEventManager* events = stateManager().eventManager())
        events->addEvent(std::make_shared<KorvoGridChangeColumnFilterEvent>(
            _column, KorvoGridStateManager::defaultFilterOf(*_column), text,
            std::chrono::milliseconds(
                stateManager().configuration().columnFilter.debounceMilliseconds)));
}

bool KorvoColumnFilter::event(QEvent* event) {
    // Tab would otherwise move the focus along the widget chain before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before Tab, so that a key which leaves the grid is not taken as a move to the
        // neighbouring field.
        if (isLeaveGridKey(*key)) {
            key->ignore(); // on to the grid, which hands the focus on
            return false;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    const bool handled = QLineEdit::event(event);
    // Each polish by a style sheet sets the hint's colour anew, from the text colour.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        applyHintColour();
    return handled;
}

void KorvoColumnFilter::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool hasRows = !stateManager().rowList().isEmpty();
    // Without rows there is nowhere to move down to: Enter, Escape and Arrow Down then fall
    // through to the text field.
    const bool moveDownKey = hasRows && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                                         key == Qt::Key_Escape || key == Qt::Key_Down);
    const bool sidewaysKey = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                             (text().isEmpty() && (key == Qt::Key_Left || key == Qt::Key_Right));
    if (moveDownKey) {
        moveDown(key == Qt::Key_Escape);
    } else if (sidewaysKey) {
        // Arrow Left and Backtab go back whatever the modifiers; Tab and Arrow Right go back only
        // with Shift. So Shift + Arrow Right in an empty field moves the same way as Arrow Left.
        const bool reverse = key == Qt::Key_Left || key == Qt::Key_Backtab ||
                             ((key == Qt::Key_Tab || key == Qt::Key_Right) && shift);
        stateManager().nextFocusOfColumnFilter(_column, reverse);
    } else if (key == Qt::Key_F3) {
        // The popup may outlast this field, which goes away when its column is no longer shown, so
        // the callback holds a guarded pointer and does nothing once the field is gone.
        QPointer<KorvoColumnFilter> field(this);
        stateManager().showFilterPopup(_column, [field] {
            if (!field)
                return;
            field->stateManager().setKeepFocus(true, false);
            field->setFocus(Qt::OtherFocusReason);
        });
    } else if (key == Qt::Key_Up) {
        // Nothing above the filter row.
    } else {
        // The text field's key, even one it has no use for: it never reaches the grid's keys.
        QLineEdit::keyPressEvent(event);
    }
    // Accepted whichever branch ran, because QLineEdit ignores keys it has no use for, and an
    // ignored key would travel on to the parent widget.
    event->accept();
}

void KorvoColumnFilter::moveDown(bool returnToPrevious) {
    KorvoGridStateManager& manager = stateManager();
    // Only Escape with a current cell leaves the cell and the scroll position alone. Enter, Arrow
    // Down, or Escape without a current cell start at this column's cell in the first row. That
    // row exists, since keyPressEvent() calls this only when there are rows.
    const bool scrollToTop = !(returnToPrevious && manager.currentCell());
    if (scrollToTop)
        manager.setCurrentCell(manager.rowList()[0]->cell(_column->field), 0, false);
    manager.setKeepFocus(true, false);
    if (_hooks.focusGrid)
        _hooks.focusGrid(scrollToTop);
    // Comes last, so listeners find the current cell, the keep-focus flag and the focus already in
    // their new state.
    manager.notifyListeners();
}

// Every filter field hears each event, so each checks that the refused upward move happened in its
// own column, by looking up the column at the reported display position. A disabled or hidden
// field leaves the focus where it is.
void KorvoColumnFilter::handleFocusFromRows(const KorvoGridEvent& event) {
    const auto* refused = dynamic_cast<const KorvoGridCannotMoveCurrentCellEvent*>(&event);
    if (!refused || refused->direction != KorvoMoveDirection::up || !isEnabled() || !isVisible() ||
        !refused->cellPosition.columnIdx ||
        stateManager().columnAtDisplayPosition(*refused->cellPosition.columnIdx) != _column)
        return;
    stateManager().clearCurrentCell(false);
    stateManager().setKeepFocus(false, false);
    setFocus(Qt::OtherFocusReason);
}

void KorvoColumnFilter::focusInEvent(QFocusEvent* event) {
    // A tap into the field: the grid must not take the keyboard focus back.
    stateManager().setKeepFocus(false, false);
    QLineEdit::focusInEvent(event);
    applyStyle();
}

void KorvoColumnFilter::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    applyStyle();
}

} // namespace velmar
