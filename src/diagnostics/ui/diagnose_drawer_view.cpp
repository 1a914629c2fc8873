/*
 * Shows the diagnose entries as a column of tiles under a round picture and a row of icons, and
 * turns clicks into changes of the DiagnoseDrawer it owns. Adding, importing, renaming, deleting
 * and switching the mode end in rebuild(), unless a dialog is cancelled; it makes the tiles anew,
 * because each one carries the index its entry had when it was built. Opening an entry changes no
 * entry: it checks the service file and hands the entry on with entryOpened(). Refusals come back
 * from the drawer as values, which report() turns into toasts.
 */
#include "diagnostics/ui/diagnose_drawer_view.h"

#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/ui/cancel_ok_buttons.h"
#include "shell/app_theme.h"
#include "shell/pref_service.h"
#include "shell/theme_settings.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/show_toast.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int headerRadius = 80;
constexpr int wideWindow = 500;

// The picture is 160 x 160, twice the radius. Expanding makes the shorter side 160 and lets the
// longer one run over: a 300 x 200 source becomes 240 x 160, and what lies outside the circle is
// clipped away.
QPixmap roundIcon() {
    const QPixmap source = QPixmap(QStringLiteral(":/images/icon.png"))
                               .scaled(2 * headerRadius, 2 * headerRadius,
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap round(2 * headerRadius, 2 * headerRadius);
    // A new pixmap's content is undefined, so the corners outside the circle have to be cleared
    // first.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(round.rect());
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, source);
    return round;
}

// An icon that a screen reader calls `accessibleName`.
QToolButton* iconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& name,
                        const QString& accessibleName) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoRaise(true);
    return button;
}

// The figures of the icon row, on a 24 x 24 grid.
void drawEditMode(QPainter& painter) {
    painter.drawLine(QPointF(7, 7), QPointF(17, 17));
    painter.drawLine(QPointF(17, 7), QPointF(7, 17));
}

// An open tray with an arrow pointing down into it. y grows downwards, so the shaft runs from 4 to
// 14 and stops above the tray's floor at 19.
void drawImport(QPainter& painter) {
    painter.drawPolyline(QPolygonF{{4, 9}, {4, 19}, {20, 19}, {20, 9}});
    painter.drawLine(QPointF(12, 4), QPointF(12, 14));
    painter.drawPolyline(QPolygonF{{8, 10}, {12, 14}, {16, 10}});
}

void drawAdd(QPainter& painter) {
    painter.drawLine(QPointF(12, 5), QPointF(12, 19));
    painter.drawLine(QPointF(5, 12), QPointF(19, 12));
}

// An icon of the row: the figure white on the "light" theme and black on the dark one, on a disc
// of the theme's primary container colour, which both read on (the bare figure would vanish into
// the drawer's background of the same lightness).
QIcon rowIcon(void (*drawFigure)(QPainter&)) {
    const QString theme = ThemeSettings::currentThemeName();
    // A theme name other than the light one gets the black figure.
    const QColor figure =
        theme == QLatin1String(ThemeSettings::lightTheme) ? QColor(Qt::white) : QColor(Qt::black);
    return lineIcon(figure, drawFigure,
                    AppTheme::fromType(ThemeSettings::typeFor(theme)).accent1Darker);
}

} // namespace

DiagnoseDrawerView::DiagnoseDrawerView(QWidget* parent, TimerSource& timers)
    : QWidget(parent), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(roundIcon());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    layout->addWidget(new QLabel(QStringLiteral("Diagnose Window : "), this));

    auto* icons = new QHBoxLayout;
    icons->setSpacing(20);
    auto* close = rowButton(QStringLiteral("editMode"), QStringLiteral("edit mode"));
    auto* import =
        rowButton(QStringLiteral("import"), QStringLiteral("import from Diagnose_Files Directory"));
    import->setToolTip(import->accessibleName());
    auto* add = rowButton(QStringLiteral("add"), QStringLiteral("add new service"));
    // Needs the three buttons made above: figures are given out by position in _rowButtons, so the
    // order of the rowButton() calls counts.
    paintRowIcons();
    connect(close, &QToolButton::clicked, this, &DiagnoseDrawerView::toggleEditMode);
    connect(import, &QToolButton::clicked, this, &DiagnoseDrawerView::importEntries);
    connect(add, &QToolButton::clicked, this, &DiagnoseDrawerView::addEntry);
    icons->addWidget(close);
    icons->addWidget(import);
    icons->addWidget(add);
    icons->addStretch();
    layout->addLayout(icons);

    // The tiles have a layout of their own, so that rebuild() can empty it without touching the
    // header or the icons. It must exist before the first rebuild().
    _entries = new QVBoxLayout;
    layout->addLayout(_entries);
    layout->addStretch();
    rebuild();
}

// Blocks until the dialog is closed. The pair holds the protocol first and the name second, the
// reverse of what add() and rename() take. The name is returned as typed; judging it is left to
// the drawer, whose refusal the callers report.
std::optional<std::pair<QString, QString>> DiagnoseDrawerView::buildeditList2(QWidget* parent,
                                                                              const QString& name) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Edit  Name:"));
    auto* form = new QFormLayout(&dialog);
    auto* field = new QLineEdit(name, &dialog);
    field->setObjectName(QStringLiteral("serviceName"));
    field->setPlaceholderText(QStringLiteral("service name"));
    form->addRow(QStringLiteral("service name"), field);
    auto* protocol = new QComboBox(&dialog);
    protocol->setObjectName(QStringLiteral("protocol"));
    protocol->addItems({QLatin1String(diagnostics_keys::UDS_PROTOCOL),
                        QLatin1String(diagnostics_keys::RAW_BYTES_PROTOCOL)});
    form->addRow(QStringLiteral("Protocol:      "), protocol);
    addCancelOkButtons(dialog, *form);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{protocol->currentText(), field->text()};
}

void DiagnoseDrawerView::toggleEditMode() {
    _drawerEditMode = !_drawerEditMode;
    // A tile's icon and its accessible name are chosen when it is built, so the new mode shows
    // only on new tiles.
    rebuild();
}

void DiagnoseDrawerView::addEntry() {
    const auto answer = buildeditList2(this, QStringLiteral("add new service"));
    if (!answer)
        return;
    report(_drawer.add(answer->second, answer->first));
    rebuild();
}

void DiagnoseDrawerView::importEntries() {
    _drawer.importFromFolder();
    rebuild();
}

// The index is the entry's position at the last rebuild. In edit mode the entry goes at once,
// without a dialog; a cancelled rename returns early and leaves the tiles as they are.
void DiagnoseDrawerView::editEntry(qsizetype index) {
    if (_drawerEditMode) {
        _drawer.remove(index);
    } else {
        const auto answer = buildeditList2(this, _drawer.drawerName().at(index));
        if (!answer)
            return;
        report(_drawer.rename(index, answer->second, answer->first));
    }
    rebuild();
}

// The request to close goes out before the checks, so it is sent even when the entry then turns
// out not to open.
void DiagnoseDrawerView::openEntry(qsizetype index) {
    emit closeRequested();
    const DiagnoseEntry entry = _drawer.entry(index);
    const auto path = DiagnoseServiceFile::pathFor(entry.name);
    if (!path) {
        report(DiagnoseDrawer::Refusal::UnsafeName);
        return;
    }
    // A missing file passes; only one that exists and yields no object stops the entry.
    if (QFile::exists(*path) && !DiagnoseServiceFile::readObject(*path)) {
        ShowToast::showToast(QStringLiteral("file  ") + *path + QStringLiteral("   is corrupted"),
                             this, ShowToast::defaultSeconds, _timers);
        return;
    }
    emit entryOpened(entry);
}

void DiagnoseDrawerView::report(DiagnoseDrawer::Refusal refusal) {
    if (refusal != DiagnoseDrawer::Refusal::None)
        ShowToast::showToast(DiagnoseDrawer::refusalText(refusal), this, ShowToast::defaultSeconds,
                             _timers);
}

QWidget* DiagnoseDrawerView::entryTile(qsizetype index) {
    auto* tile = new QWidget(this);
    auto* row = new QHBoxLayout(tile);
    auto* name = new QPushButton(_drawer.drawerName().at(index), tile);
    name->setFlat(true);
    name->setObjectName(QStringLiteral("entry%1").arg(index));
    QFont font = name->font();
    font.setBold(true);
    // Read once, when the tile is built: a window 640 wide gives 17 points, one 420 wide gives 14,
    // and the size stays until the next rebuild.
    font.setPointSize(window()->width() >= wideWindow ? 17 : 14);
    name->setFont(font);
    // What the icon does in the mode shown.
    const QString entryName = _drawer.drawerName().at(index);
    auto* edit = iconButton(
        tile, _drawerEditMode ? QStyle::SP_DialogDiscardButton : QStyle::SP_FileDialogDetailedView,
        QStringLiteral("edit%1").arg(index),
        (_drawerEditMode ? QStringLiteral("delete %1") : QStringLiteral("rename %1"))
            .arg(entryName));
    // The index is captured by value and is right only while the entries keep their places, which
    // is why removing one has to be followed by a rebuild.
    connect(name, &QPushButton::clicked, this, [this, index] { openEntry(index); });
    connect(edit, &QToolButton::clicked, this, [this, index] { editEntry(index); });
    row->addWidget(name, 1);
    row->addWidget(edit);
    return tile;
}

QToolButton* DiagnoseDrawerView::rowButton(const QString& name, const QString& accessibleName) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(ROW_ICON_SIZE, ROW_ICON_SIZE));
    _rowButtons.append(button);
    return button;
}

// Button i gets figure i, so a fourth button needs a fourth figure, or the loop would read past
// the array. With no buttons yet it does nothing.
void DiagnoseDrawerView::paintRowIcons() {
    static constexpr void (*figures[])(QPainter&) = {drawEditMode, drawImport, drawAdd};
    for (qsizetype i = 0; i < _rowButtons.size(); ++i)
        _rowButtons[i]->setIcon(rowIcon(figures[i]));
}

void DiagnoseDrawerView::changeEvent(QEvent* event) {
    // A theme switch reaches the drawer as a new palette.
    if (event->type() == QEvent::PaletteChange)
        paintRowIcons();
    QWidget::changeEvent(event);
}

void DiagnoseDrawerView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepting keeps Escape from travelling on to the parent widget; other keys go to the base
    // class, which lets them pass.
    event->accept();
    emit closeRequested();
}

void DiagnoseDrawerView::rebuild() {
    // Later: the tile whose icon asked for the rebuild is still in its click handler.
    while (QLayoutItem* item = _entries->takeAt(0)) {
        // Deletion waits for the event loop, so the old tile is hidden now; otherwise it could
        // still show among the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt() hands over the layout item, which does not own its widget, so the two are
        // disposed of separately.
        delete item;
    }
    for (qsizetype i = 0; i < _drawer.size(); ++i)
        _entries->addWidget(entryTile(i));
}

} // namespace velmar
