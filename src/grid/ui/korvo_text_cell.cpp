/*
 * Edits a cell's text in a line edit laid over the grid, while _state decides where each key goes:
 * to the field, to the key manager or on to the grid. Number columns get a decimal filter, applied
 * to typing through a validator and to text set from code through setText(). The constructor
 * registers the editor as the state manager's text controller once _state has started, and
 * closeEditor() takes both back.
 */
#include "grid/ui/korvo_text_cell.h"

#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_key_event_conversion.h"
#include "grid/ui/korvo_text_alignment.h"

#include <QValidator>

namespace velmar {

namespace {

// Typing and pasting into a number field go through the decimal filter.
class DecimalValidator : public QValidator {
public:
    // The filter is borrowed from the cell's _numberFilter, which must stay in place while the
    // validator is in use.
    DecimalValidator(const DecimalTextInputFormatter& filter, QObject* parent)
        : QValidator(parent), _filter(filter) {}
    // Never answers Intermediate, so an edit the filter does not accept is refused as it is made.
    State validate(QString& input, int&) const override {
        return _filter.accepts(input) ? Acceptable : Invalid;
    }

private:
    const DecimalTextInputFormatter& _filter;
};

} // namespace

KorvoTextCell::KorvoTextCell(KorvoGrid& grid, KorvoCell& cell)
    : QLineEdit(&grid), _grid(grid), _state(grid.stateManager(), cell, *this) {
    const KorvoColumn& column = *cell.column();
    const KorvoGridStyleConfig& style = grid.configuration().style;
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAlignment(alignmentOf(column.textAlign) | Qt::AlignVCenter);
    setReadOnly(column.readOnly);
    // Named after its column, as the column's title is the only label it has.
    setAccessibleName(column.titleWithGroup());
    QFont font = this->font();
    font.setPixelSize(int(style.cellFontSize));
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(column.readOnly ? style.readOnlyEditCellColor
                                                                      : style.editCellColor));
    palette.setColor(QPalette::Text, QColor::fromRgba(style.textColor));
    setPalette(palette);
    // For other column types _numberFilter stays empty, and setText() then passes text through
    // unchanged.
    if (column.type.isNumber()) {
        const KorvoColumnType& type = column.type;
        _numberFilter.emplace(type.decimalPoint(), KorvoColumnType::decimalSeparator());
        setValidator(new DecimalValidator(*_numberFilter, this));
    }
    // Connected before start(), so a text change made there is reported too: textChanged fires for
    // changes from code as well as for typing.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { _state.handleOnChanged(text); });
    _state.start();
    grid.stateManager().setTextEditingController(this);
}

// Sets the text without filtering. The base class is named explicitly because setText() of this
// class calls back here and would recurse without end.
void KorvoTextCell::setFieldText(const QString& text) {
    QLineEdit::setText(text);
    setCursorPosition(int(text.size()));
}

// QLineEdit does not run its validator on text set from code, so the filter is applied here, given
// both the old and the new text.
void KorvoTextCell::setText(const QString& text) {
    setFieldText(_numberFilter ? _numberFilter->formatEditUpdate(QLineEdit::text(), text) : text);
}

void KorvoTextCell::closeEditor() {
    _state.dispose();
    KorvoGridStateManager& manager = _grid.stateManager();
    // Another editor may have registered itself meanwhile; its registration is left alone.
    if (manager.textEditingController() == this)
        manager.setTextEditingController(nullptr);
}

void KorvoTextCell::keyPressEvent(QKeyEvent* event) {
    if (isLeaveGridKey(*event)) {
        event->ignore(); // on to the grid, which hands the focus on
        return;
    }
    const KorvoKeyManagerEvent key = toKeyManagerEvent(*event);
    // An ignored key event travels on to the parent widget, the grid. A key given to the key
    // manager is accepted instead, so that the grid does not receive it a second time.
    switch (_state.handleOnKey(key)) {
    case TextCellState::KeyRoute::field:
        QLineEdit::keyPressEvent(event);
        return;
    case TextCellState::KeyRoute::keyManager:
        _grid.keyManager().addEvent(key);
        event->accept();
        return;
    case TextCellState::KeyRoute::gridKeyHandler:
        event->ignore(); // on to the grid's own key handler
        return;
    }
}

void KorvoTextCell::keyReleaseEvent(QKeyEvent* event) {
    event->accept(); // a release never reaches the grid through the editor
}

void KorvoTextCell::mousePressEvent(QMouseEvent* event) {
    _grid.stateManager().setKeepFocus(true);
    QLineEdit::mousePressEvent(event);
}

// With false returned, Qt delivers Tab and Backtab to keyPressEvent() instead of moving the focus.
bool KorvoTextCell::focusNextPrevChild(bool) {
    return false; // Tab is a grid key
}

} // namespace velmar
