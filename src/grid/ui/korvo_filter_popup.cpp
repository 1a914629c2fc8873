/*
 * Builds the filter popup and the toolbar above its rows. open() makes one KorvoFilterPopupState,
 * takes the columns and the starting rows from it, and shares it with the header, which the popup
 * creates through the createHeader option. From then on a notification from the popup's state
 * manager makes that state apply the rows if they changed, and the buttons act on the same state.
 * When the dialog finishes, stopListening() cuts the connection.
 */
#include "grid/ui/korvo_filter_popup.h"

#include "grid/ui/korvo_grid_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

// Opaque, the top byte being the alpha; the problem label's style sheet names the same red.
constexpr KorvoArgb CLEAR_COLOR = 0xFFF44336;

// Takes the configuration by value, so squaring the popup's corners leaves the caller's own style
// as it was.
KorvoGridConfiguration popupConfiguration(KorvoGridConfiguration configuration) {
    configuration.style.gridBorderRadius = 0;
    return configuration;
}

} // namespace

KorvoGridPopup* KorvoGridFilterPopupHeader::open(QWidget* parent, KorvoGridStateManager& grid,
                                                 KorvoColumn* calledFrom,
                                                 const KorvoGridConfiguration& configuration,
                                                 std::shared_ptr<KorvoFilterStore> store,
                                                 std::function<void()> onClosed,
                                                 TimerSource* timers) {
    auto state =
        std::make_shared<KorvoFilterPopupState>(grid, configuration.columnFilter.usableFilters());
    const KorvoFilterPopupState::Start start = state->startRows(calledFrom);

    KorvoGridPopup::Options options;
    options.columns = state->makeColumns(configuration.localeText);
    for (const KorvoFilterRow& row : start.rows)
        options.rows.push_back(FilterHelper::toGridRow(row));
    options.mode = KorvoGridMode::popup;
    options.name = configuration.localeText.setFilterText;
    options.configuration = popupConfiguration(configuration);
    options.timers = timers;
    options.width = KorvoFilterPopupState::WIDTH;
    options.height = KorvoFilterPopupState::HEIGHT;
    // The lambda holds the state, the store and the configuration by value, because the header is
    // built after this function has given them away and keeps using the first two.
    options.createHeader = [state, startsEditing = start.startsEditing, configuration,
                            store](KorvoGridStateManager& popup) -> QWidget* {
        return new KorvoGridFilterPopupHeader(popup, state, startsEditing, configuration, store);
    };
    options.onSelected = [onClosed = std::move(onClosed)](const KorvoGridOnSelectedEvent&) {
        if (onClosed)
            onClosed();
    };
    KorvoGridPopup* popup = KorvoGridPopup::open(parent, std::move(options));
    // The header has to exist by now, as of() looks it up among the popup grid's children.
    connect(popup, &QDialog::finished, of(*popup), &KorvoGridFilterPopupHeader::stopListening);
    popup->grid().setFocus();
    return popup;
}

KorvoGridFilterPopupHeader* KorvoGridFilterPopupHeader::of(KorvoGridPopup& popup) {
    // Searches all levels below the grid, and gives null when there is no such child.
    return popup.grid().findChild<KorvoGridFilterPopupHeader*>();
}

KorvoGridFilterPopupHeader::KorvoGridFilterPopupHeader(KorvoGridStateManager& popup,
                                                       std::shared_ptr<KorvoFilterPopupState> state,
                                                       bool startsEditing,
                                                       const KorvoGridConfiguration& configuration,
                                                       std::shared_ptr<KorvoFilterStore> store)
    : _popup(popup), _state(std::move(state)), _store(std::move(store)) {
    // The state is attached and the first cell chosen before the connection to notified is made,
    // so notifications during this setup do not reach applyIfChanged().
    _state->attach(popup);
    popup.setSelectingMode(KorvoGridSelectingMode::row, false);
    if (!popup.rowList().isEmpty()) {
        // The search text of the first row is where the user starts.
        popup.setKeepFocus(true, false);
        popup.setCurrentCell(
            popup.rowList()[0]->cell(QString::fromLatin1(FilterHelper::FIELD_VALUE)), 0, false);
        // Follows setCurrentCell(), so that editing begins in the search text cell just chosen.
        if (startsEditing)
            popup.setEditing(true, false);
    }
    connect(&popup, &KorvoChangeNotifier::notified, this, [this] { _state->applyIfChanged(); });

    const KorvoGridStyleConfig& style = configuration.style;
    _add = toolButton(QStringLiteral("+"), {}, style.iconColor);
    _remove = toolButton(QStringLiteral("−"), {}, style.iconColor);
    _clear = toolButton(QStringLiteral("✕"), {}, CLEAR_COLOR);
    _save =
        toolButton(QStringLiteral("⤓"), tr("save Current Filter to the Workpath"), style.iconColor);
    _load = toolButton(QStringLiteral("⤒"), tr("load Filter from the Workpath"), style.iconColor);
    // Named for a screen reader after what they do: a glyph says nothing of it.
    _add->setAccessibleName(QStringLiteral("add a filter row"));
    _remove->setAccessibleName(QStringLiteral("remove the selected filter rows"));
    _clear->setAccessibleName(QStringLiteral("clear the filter"));
    _save->setAccessibleName(_save->toolTip());
    _load->setAccessibleName(_load->toolTip());
    // A disabled button takes no clicks, and this is what lets the save and load handlers below
    // use *_store without testing it: they run only when there is a store.
    _save->setEnabled(bool(_store));
    _load->setEnabled(bool(_store));
    connect(_add, &QToolButton::clicked, this, [this] { _state->handleAddButton(); });
    connect(_remove, &QToolButton::clicked, this, [this] { _state->handleRemoveButton(); });
    connect(_clear, &QToolButton::clicked, this, [this] {
        // The state decides whether clearing also ends the popup. window() is the dialog around
        // this toolbar; closing it this way finishes the dialog, which stops the listening, but
        // reports no selection, so onClosed does not run.
        if (_state->handleClearButton())
            window()->close();
    });
    connect(_save, &QToolButton::clicked, this,
            [this] { tell(_state->handleSaveButton(*_store)); });
    connect(_load, &QToolButton::clicked, this,
            [this] { tell(_state->handleLoadButton(*_store)); });

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(0);
    for (QToolButton* button : {_add, _remove, _clear, _save, _load})
        toolbar->addWidget(button);
    toolbar->addStretch();
    // One label serves both saving and loading, so it holds the latest result only. It starts
    // hidden and takes no height until tell() has a problem to show.
    _problem = new QLabel(this);
    _problem->setWordWrap(true);
    _problem->setStyleSheet(QStringLiteral("color: #F44336;"));
    _problem->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(_problem);
}

void KorvoGridFilterPopupHeader::stopListening() {
    // Drops every connection from the popup's state manager to this toolbar, so a late
    // notification while the dialog is being torn down applies nothing to the grid. The button
    // connections stay, as they have other senders.
    disconnect(&_popup, nullptr, this, nullptr);
}

QToolButton* KorvoGridFilterPopupHeader::toolButton(const QString& glyph, const QString& tip,
                                                    KorvoArgb color) {
    auto* button = new QToolButton(this);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    // Tab stops, which Control + Tab and Control + Shift + Tab come to from the rows; a click
    // leaves the focus with the rows.
    button->setFocusPolicy(Qt::TabFocus);
    // The colour goes in as #AARRGGBB, so the alpha of the style's icon colour is kept.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; }")
                              .arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    return button;
}

// Takes the outcome of a save or load. No value means success: the text is emptied and the label
// hidden, so a load that works after a failed save also removes the old message.
void KorvoGridFilterPopupHeader::tell(const std::optional<QString>& problem) {
    _problem->setText(problem.value_or(QString()));
    _problem->setVisible(problem.has_value());
    _popup.notifyListeners(); // the grid lays its rows out under the taller toolbar
}

QString KorvoGridFilterPopupHeader::problem() const {
    return _problem->text();
}

} // namespace velmar
