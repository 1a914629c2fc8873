#include "grid/ui/korvo_filter_popup.h"

#include "grid/ui/korvo_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr KorvoArgb CLEAR_COLOR = 0xFFF44336;

KorvoGridConfiguration popupConfiguration(KorvoGridConfiguration configuration) {
    configuration.style.gridBorderRadius = 0;
    return configuration;
}

} // namespace

KorvoFilterPopup::KorvoFilterPopup(KorvoGridStateManager& grid, KorvoColumn* calledFrom,
                                   const KorvoGridConfiguration& configuration,
                                   std::shared_ptr<KorvoFilterStore> store,
                                   std::function<void()> onClosed, QWidget* parent)
    : QDialog(parent), _state(std::make_unique<KorvoFilterPopupState>(
                           grid, configuration.columnFilter.usableFilters())),
      _store(std::move(store)) {
    setWindowTitle(configuration.localeText.setFilterText);
    resize(int(KorvoFilterPopupState::WIDTH), int(KorvoFilterPopupState::HEIGHT));

    const KorvoFilterPopupState::Start start = _state->startRows(calledFrom);
    KorvoGridStateManager::Rows rows;
    for (const KorvoFilterRow& row : start.rows)
        rows.push_back(FilterHelper::toGridRow(row));

    KorvoGrid::Options options;
    options.configuration = popupConfiguration(configuration);
    options.mode = KorvoGridMode::popup;
    _popupGrid = new KorvoGrid(_state->makeColumns(configuration.localeText), std::move(rows),
                               options, this);
    KorvoGridStateManager& popup = _popupGrid->stateManager();
    _state->attach(popup);
    popup.setSelectingMode(KorvoGridSelectingMode::row, false);
    if (!popup.rowList().isEmpty()) {
        // The search text of the first row is where the user starts.
        popup.setKeepFocus(true, false);
        popup.setCurrentCell(
            popup.rowList()[0]->cell(QString::fromLatin1(FilterHelper::FIELD_VALUE)), 0, false);
        if (start.startsEditing)
            popup.setEditing(true, false);
    }
    connect(&popup, &KorvoChangeNotifier::notified, this, [this] { _state->applyIfChanged(); });
    popup.onSelected = [this, onClosed = std::move(onClosed)](const KorvoGridOnSelectedEvent&) {
        disconnect(&_popupGrid->stateManager(), nullptr, this, nullptr);
        if (onClosed)
            onClosed();
        accept();
    };

    const KorvoGridStyleConfig& style = configuration.style;
    _add = toolButton(QStringLiteral("+"), {}, style.iconColor);
    _remove = toolButton(QStringLiteral("−"), {}, style.iconColor);
    _clear = toolButton(QStringLiteral("✕"), {}, CLEAR_COLOR);
    _save =
        toolButton(QStringLiteral("⤓"), tr("save Current Filter to the Workpath"), style.iconColor);
    _load = toolButton(QStringLiteral("⤒"), tr("load Filter from the Workpath"), style.iconColor);
    _save->setEnabled(bool(_store));
    _load->setEnabled(bool(_store));
    connect(_add, &QToolButton::clicked, this, [this] { _state->handleAddButton(); });
    connect(_remove, &QToolButton::clicked, this, [this] { _state->handleRemoveButton(); });
    connect(_clear, &QToolButton::clicked, this, [this] {
        if (_state->handleClearButton())
            reject();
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
    _problem = new QLabel(this);
    _problem->setWordWrap(true);
    _problem->setStyleSheet(QStringLiteral("color: #F44336;"));
    _problem->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(_problem);
    layout->addWidget(_popupGrid, 1);
    _popupGrid->setFocus();
}

KorvoFilterPopup::~KorvoFilterPopup() {
    // The popup grid goes with the dialog: stop listening before its state manager does.
    disconnect(&_popupGrid->stateManager(), nullptr, this, nullptr);
}

QToolButton* KorvoFilterPopup::toolButton(const QString& glyph, const QString& tip,
                                          KorvoArgb color) {
    auto* button = new QToolButton(this);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; }")
                              .arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    return button;
}

void KorvoFilterPopup::tell(const std::optional<QString>& problem) {
    _problem->setText(problem.value_or(QString()));
    _problem->setVisible(problem.has_value());
}

QString KorvoFilterPopup::problem() const {
    return _problem->text();
}

} // namespace velmar
