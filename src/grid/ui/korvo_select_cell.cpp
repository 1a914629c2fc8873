#include "grid/ui/korvo_select_cell.h"

#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_popup.h"
#include "grid/ui/korvo_key_event_conversion.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace velmar {

namespace {

// The owning grid's configuration as the choices' popup shows it.
KorvoGridConfiguration choicesConfiguration(KorvoGridConfiguration configuration) {
    KorvoGridStyleConfig& style = configuration.style;
    style.gridBorderRadius = 0;
    style.defaultColumnTitlePadding = {10, 0, 10, 0};
    style.defaultCellPadding = {10, 0, 10, 0};
    style.rowHeight = 45;
    return configuration;
}

} // namespace

KorvoSelectCell::KorvoSelectCell(KorvoGrid& grid, KorvoCell& cell)
    : QWidget(&grid), _grid(grid), _state(grid.stateManager(), cell), _field(new QLineEdit(this)),
      _arrow(new QToolButton(this)) {
    const KorvoGridStyleConfig& style = grid.configuration().style;
    _field->setFrame(false);
    _field->setReadOnly(true);
    _field->setText(_state.text());
    // Named after its column, as the column's title is the only label it has.
    _field->setAccessibleName(cell.column()->titleWithGroup());
    QFont font = _field->font();
    font.setPixelSize(int(style.cellFontSize));
    _field->setFont(font);
    _field->installEventFilter(this);
    _arrow->setText(QStringLiteral("\u25BE"));
    _arrow->setAutoRaise(true);
    _arrow->setFixedSize(int(style.iconSize) + 4, int(style.iconSize) + 4);
    // A part of the field, whose keys open the list as the arrow does.
    _arrow->setFocusPolicy(Qt::NoFocus);
    _arrow->setFocusProxy(_field);
    _arrow->setStyleSheet(
        QStringLiteral("color: %1").arg(QColor::fromRgba(style.iconColor).name(QColor::HexArgb)));
    connect(_arrow, &QToolButton::clicked, this, &KorvoSelectCell::openPopup);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_field);
    layout->addWidget(_arrow);
    setFocusProxy(_field);
    setAutoFillBackground(true);
}

void KorvoSelectCell::openPopup() {
    if (!_state.canOpenPopup())
        return;
    _state.popupOpened();
    KorvoGridPopup::Options options;
    options.columns = _state.choiceColumns();
    options.rows = _state.choiceRows();
    options.mode = KorvoGridMode::select;
    options.name = _field->accessibleName();
    options.configuration = choicesConfiguration(_grid.configuration());
    options.timers = _grid.timers();
    options.width = _state.popupGridWidth();
    options.height = _state.popupGridHeight();
    options.onLoaded = [this](const KorvoGridOnLoadedEvent& event) {
        _state.onLoaded(*event.stateManager);
    };
    options.onSelected = [this](const KorvoGridOnSelectedEvent& event) { onSelected(event); };
    // A window closed without a choice leaves the popup ready to open again by key.
    options.onDismissed = [this] {
        _state.popupDismissed();
        _field->setFocus(Qt::OtherFocusReason);
    };
    _popup = KorvoGridPopup::open(this, std::move(options));
}

void KorvoSelectCell::onSelected(const KorvoGridOnSelectedEvent& event) {
    if (_state.onSelected(event))
        _field->setText(_state.text());
    _field->setFocus(Qt::OtherFocusReason);
}

bool KorvoSelectCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _field)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        openPopup();
        return true;
    }
    if (event->type() == QEvent::KeyRelease)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    if (isLeaveGridKey(*static_cast<QKeyEvent*>(event)))
        return QCoreApplication::sendEvent(&_grid, event); // which hands the focus on
    const KorvoKeyManagerEvent key = toKeyManagerEvent(*static_cast<QKeyEvent*>(event));
    switch (_state.handleKey(key)) {
    case KorvoSelectCellState::KeyRoute::handled:
        break;
    case KorvoSelectCellState::KeyRoute::openPopup:
        openPopup();
        break;
    case KorvoSelectCellState::KeyRoute::gridKeyHandler:
    case KorvoSelectCellState::KeyRoute::keyManager:
        // Enter travels on to the grid's key handler, which hands it to the key manager too.
        _grid.keyManager().addEvent(key);
        break;
    }
    return true;
}

bool KorvoSelectCell::focusNextPrevChild(bool) {
    return false; // Tab is a grid key
}

} // namespace velmar
