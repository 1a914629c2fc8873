/*
 * Shows a data-block editor as a page with a row of controls, the address fields, a zoom row and a
 * scrolling grid with one field per entry. The editor owns the data: clicks and typing go to it,
 * and its entriesChanged signal makes the view throw the grid away and build it again. The column
 * count is chosen on the first resize and afterwards changed by the zoom buttons, while a narrow
 * page uses a fixed count. Toasts and snack bars appear on the editor's request or when a layout
 * is too long.
 */
#include "diagnostics/ui/data_block_editor_view.h"

#include "diagnostics/data_block_editor.h"
#include "shell/regex_validator.h"
#include "shell/ui/formatter_validator.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/toggle_switch.h"
#include "shell/ui/tool_tip_delay.h"
#include "shell/ui/widget_disposal.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmar {

namespace {

// The column count of a page narrower than EditorGrid::WIDE_PAGE, whatever zoom is set.
constexpr int NARROW_COLUMNS = 4;
constexpr int CONTROL_ICON_SIZE = 30;

// The "open in full" figure: four corners pointing outwards.
QIcon openInFullIcon(const QColor& colour) {
    return lineIcon(colour, [](QPainter& painter) {
        painter.drawPolyline(QPolygonF{{4, 9}, {4, 4}, {9, 4}});
        painter.drawPolyline(QPolygonF{{15, 4}, {20, 4}, {20, 9}});
        painter.drawPolyline(QPolygonF{{20, 15}, {20, 20}, {15, 20}});
        painter.drawPolyline(QPolygonF{{9, 20}, {4, 20}, {4, 15}});
    });
}

// A grid cell whose height follows its width at the grid's width-to-height ratio; its content is
// cut where the cell is too low for it.
class AspectCell : public QWidget {
public:
    AspectCell(double ratio, QWidget* parent) : QWidget(parent), _ratio(ratio) {
        // The vertical policy is fixed so that the layout leaves the height to resizeEvent.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Setting the height causes another resize, but the height depends on the width alone, so
        // it settles at once. A width of 200 at ratio 2.0 gives 100; the lower bound of 1 keeps a
        // very narrow cell from vanishing.
        setFixedHeight(std::max(qRound(width() / _ratio), 1));
    }

private:
    double _ratio;
};

} // namespace

// The editor must already be opened and must outlive its use here, as only a reference is kept.
// `fields` must not be null; the view becomes its parent.
DataBlockEditorView::DataBlockEditorView(DataBlockEditor& editor, Place place, QWidget* fields,
                                         QWidget* parent, TimerSource& timers)
    : QWidget(parent), _editor(editor), _timers(timers) {
    auto* layout = new QVBoxLayout(this);

    _controls = new QWidget(this);
    auto* controls = new QHBoxLayout(_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_controls);
    if (place == Place::Dialog) {
        QToolButton* close = addControl(QStringLiteral("⌫"), {}, "close");
        // The button shows a sign and has no tooltip, so addControl can't provide a spoken name.
        close->setAccessibleName(QStringLiteral("close"));
        connect(close, &QToolButton::clicked, this, &DataBlockEditorView::closeRequested);
        QToolButton* openInWindow =
            addControl(QString(), QStringLiteral("open in new window"), "openInNewWindow");
        openInWindow->setIcon(openInFullIcon(palette().color(QPalette::WindowText)));
        openInWindow->setIconSize(QSize(CONTROL_ICON_SIZE, CONTROL_ICON_SIZE));
        connect(openInWindow, &QToolButton::clicked, this,
                &DataBlockEditorView::openInNewWindowRequested);
    }
    _hexSwitch = new ToggleSwitch({}, _controls);
    _hexSwitch->setObjectName(QStringLiteral("hexSwitch"));
    _hexSwitch->setCheckable(true);
    _hexSwitch->setChecked(_editor.hexMode());
    _hexSwitch->setToolTip(QStringLiteral("integer/HEX"));
    _hexSwitch->setAccessibleName(_hexSwitch->toolTip());
    ToolTipDelay::install(_hexSwitch, TOOLTIP_MS, _timers);
    controls->addWidget(_hexSwitch);
    // Connected to clicked, not toggled: rebuildGrid sets the switch from the editor, and that
    // must not count as a request to change the mode. A true result means the toast for an
    // overlong layout is due.
    connect(_hexSwitch, &ToggleSwitch::clicked, this, [this](bool hex) {
        if (_editor.setHexMode(hex))
            showToast(QLatin1String(DataBlockEditor::LOAD_TOO_LONG),
                      DataBlockEditor::TOAST_SECONDS);
    });
    connect(addControl(QStringLiteral("Save"), QStringLiteral("save data"), "save"),
            &QToolButton::clicked, this, [this] { _editor.saveAllToDisc(); });
    // Tapped it reads the file again; pressed long (held, or the context menu key) it opens the
    // file in the program the desktop associates with it.
    auto* load = new LongPressButton(_timers, _controls);
    load->setAutoRaise(false);
    addControl(load, QStringLiteral("Load"),
               QStringLiteral("load data(longpress to open with editor)"), "load");
    connect(load, &LongPressButton::tapped, this, &DataBlockEditorView::loadAgain);
    connect(load, &LongPressButton::longPressed, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(_editor.filePath())); });
    connect(addControl(QStringLiteral("Read"), QStringLiteral("read All"), "readAll"),
            &QToolButton::clicked, this, [this] { _editor.readAll(); });
    connect(addControl(QStringLiteral("Write"), QStringLiteral("write All"), "writeAll"),
            &QToolButton::clicked, this, [this] { _editor.writeAll(); });
    controls->addStretch();

    auto* secondRow = new QHBoxLayout;
    fields->setParent(this);
    secondRow->addWidget(fields);
    _zoomRow = new QWidget(this);
    auto* zoomRow = new QHBoxLayout(_zoomRow);
    auto* zoomOut = new QToolButton(_zoomRow);
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    zoomOut->setArrowType(Qt::LeftArrow);
    zoomOut->setToolTip(QStringLiteral("zoom out"));
    _slider = new QSlider(Qt::Horizontal, _zoomRow);
    _slider->setRange(1, 16);
    // It only shows the column count: the zoom buttons change it, not the mouse, not the keys.
    _slider->setAttribute(Qt::WA_TransparentForMouseEvents);
    _slider->setFocusPolicy(Qt::NoFocus);
    _slider->setAccessibleName(QStringLiteral("columns"));
    auto* zoomIn = new QToolButton(_zoomRow);
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    zoomIn->setArrowType(Qt::RightArrow);
    zoomIn->setToolTip(QStringLiteral("zoom in"));
    for (QToolButton* zoom : {zoomOut, zoomIn})
        zoom->setAccessibleName(zoom->toolTip());
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(_slider);
    zoomRow->addWidget(zoomIn);
    // The next count is worked out from the current one at each click, so repeated clicks go on
    // step by step.
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { zoom(EditorGrid::zoomOut(_gridColumns)); });
    connect(zoomIn, &QToolButton::clicked, this,
            [this] { zoom(EditorGrid::zoomIn(_gridColumns)); });
    secondRow->addWidget(_zoomRow);
    layout->addLayout(secondRow);

    _scroll = new QScrollArea(this);
    // The page follows the viewport's width, which lets the columns stretch with the window.
    _scroll->setWidgetResizable(true);
    // Tab brings each field into sight: the grid's view is no stop of its own.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _gridPage = new QWidget(_scroll);
    _grid = new QGridLayout(_gridPage);
    _grid->setAlignment(Qt::AlignTop);
    _scroll->setWidget(_gridPage);
    layout->addWidget(_scroll, 1);

    connect(&_editor, &DataBlockEditor::entriesChanged, this, &DataBlockEditorView::rebuildGrid);
    connect(&_editor, &DataBlockEditor::toastRequested, this, &DataBlockEditorView::showToast);
    // The text is captured by value, so the copy button still has it after the signal has
    // returned.
    connect(&_editor, &DataBlockEditor::snackRequested, this, [this](const QString& text) {
        SnackBar* bar =
            SnackBar::showSnackBar(text, this, std::chrono::seconds(DataBlockEditor::SNACK_SECONDS),
                                   QStringLiteral("copy"));
        connect(bar->actionButton(), &QPushButton::clicked, this,
                [text] { QApplication::clipboard()->setText(text); });
    });
    // This first build may use a provisional width; resizeEvent builds again if the real width
    // calls for another layout.
    rebuildGrid();
    // The file was read before this view connected to the editor's signals, so a problem from that
    // time has to be fetched here.
    if (!_editor.readProblem().isEmpty())
        showToast(_editor.readProblem(), DataBlockEditor::TOAST_SECONDS);
}

QToolButton* DataBlockEditorView::addControl(const QString& text, const QString& tooltip,
                                             const char* name) {
    return addControl(new QToolButton(_controls), text, tooltip, name);
}

// Takes a button made by the caller, such as the long-press one, and gives it the same name,
// tooltip delay and place in the row as the others. Controls appear in the order of these calls.
QToolButton* DataBlockEditorView::addControl(QToolButton* button, const QString& text,
                                             const QString& tooltip, const char* name) {
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tooltip);
    // Named for a screen reader after what it does where it shows no word.
    if (text.isEmpty())
        button->setAccessibleName(tooltip);
    ToolTipDelay::install(button, TOOLTIP_MS, _timers);
    _controls->layout()->addWidget(button);
    return button;
}

// Gives null for an index outside the grid. The pointer is good only until the next rebuild, which
// replaces the fields.
QLineEdit* DataBlockEditorView::entryField(int index) const {
    return index >= 0 && index < _fields.size() ? _fields.at(index) : nullptr;
}

// The missing size in each direction, never negative: a page hint of 900x500 in a viewport of
// 600x700 gives 300x0.
QSize DataBlockEditorView::growthToShowGrid() const {
    const QSize missing = _gridPage->sizeHint() - _scroll->viewport()->size();
    return missing.expandedTo(QSize(0, 0));
}

int DataBlockEditorView::shownColumns() const {
    // Before the page has its size (no first build yet) the grid is laid out narrow.
    return width() >= EditorGrid::WIDE_PAGE && _gridColumns > 0 ? _gridColumns : NARROW_COLUMNS;
}

// Tests the same condition as shownColumns, so that count and ratio belong together; the narrow
// layout uses square cells.
double DataBlockEditorView::cellRatio() const {
    return width() >= EditorGrid::WIDE_PAGE && _gridColumns > 0
               ? EditorGrid::aspectRatio(_gridColumns)
               : 1.0;
}

// Takes the count as given; the limits come from the EditorGrid steps used by the callers.
void DataBlockEditorView::zoom(int columns) {
    _gridColumns = columns;
    rebuildGrid();
}

void DataBlockEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A negative count means none has been chosen yet. Later resizes leave it alone, so the user's
    // zoom is kept.
    if (_gridColumns < 0)
        _gridColumns = EditorGrid::firstColumns(width());
    _zoomRow->setVisible(width() > EditorGrid::WIDE_PAGE);
    // Rebuilding deletes the fields, and with them the focus and the cursor, so it happens only
    // when the layout really differs.
    if (_builtColumns != shownColumns() || _builtRatio != cellRatio())
        rebuildGrid();
}

// Builds the whole grid from the editor's state. Nothing is carried over from the old fields,
// since typed text has already gone to the editor through editField.
void DataBlockEditorView::rebuildGrid() {
    // A count not yet chosen is negative; the slider holds it at its minimum of 1.
    _slider->setValue(_gridColumns);
    _hexSwitch->setChecked(_editor.hexMode());
    // Also runs in the page's resize, which may come inside a theme switch's walk over all widgets.
    while (QLayoutItem* item = _grid->takeAt(0)) {
        disposeWidget(item->widget());
        // takeAt hands over the layout item, which doesn't own its widget, so both are disposed of
        // separately.
        delete item;
    }
    _fields.clear();

    // One validator serves all fields and fits the mode at build time; a change of mode therefore
    // needs a rebuild.
    const auto validator =
        _editor.hexMode() ? std::shared_ptr<const RegexValidator>(new HexSubmitRegexValidator)
                          : std::shared_ptr<const RegexValidator>(new NumberSubmitRegexValidator);
    // Recorded for resizeEvent, which compares them with what the new width asks for.
    _builtColumns = shownColumns();
    _builtRatio = cellRatio();
    // At least 1, as it divides below. QGridLayout never reduces its column count, so going from 8
    // columns to 4 must set the stretch of columns 4 to 7 back to 0, or they would keep taking
    // width.
    const int columns = std::max(_builtColumns, 1);
    // Columns share the page's width evenly, as far as their cells' least widths allow.
    for (int column = 0; column < std::max(_grid->columnCount(), columns); ++column)
        _grid->setColumnStretch(column, column < columns ? 1 : 0);
    const auto& entries = _editor.entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto* cell = new AspectCell(_builtRatio, _gridPage);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(2, 2, 2, 2);
        const QString title = entries.at(i).titelParameterDiagnose;
        auto* label = new QLabel(title, cell);
        const bool changed = _editor.changedMark(i);
        label->setStyleSheet(changed ? QStringLiteral("color: red; font-size: 13pt")
                                     : QStringLiteral("color: grey; font-size: 13pt"));
        auto* field = new QLineEdit(_editor.fieldText(i), cell);
        field->setObjectName(QStringLiteral("entry%1").arg(i));
        label->setBuddy(field); // the field's name for a screen reader
        field->setValidator(new FormatterValidator(validator, field));
        // The text is made when the tooltip is due, so its colour follows the mark at that moment
        // and not the one at build time. The title is escaped because the tooltip is rich text.
        ToolTipDelay::install(field, TOOLTIP_MS, _timers, [this, i, title](QPoint) {
            const QString colour =
                _editor.changedMark(i) ? QStringLiteral("red") : QStringLiteral("black");
            return QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(colour, title.toHtmlEscaped());
        });
        // textEdited reports typing only, so the setText below doesn't call this again. When the
        // editor returns a text, it replaces what was typed.
        connect(field, &QLineEdit::textEdited, this, [this, i, field, label](const QString& text) {
            if (const auto shown = _editor.editField(i, text))
                field->setText(*shown);
            // The label is recoloured in place, which spares a rebuild that would take the field
            // away while the user types.
            label->setStyleSheet(QStringLiteral("color: red; font-size: 13pt"));
        });
        cellLayout->addWidget(label);
        cellLayout->addWidget(field);
        // Filled row by row: with 4 columns, entry 5 goes to row 1, column 1.
        _grid->addWidget(cell, i / columns, i % columns);
        // Appended in entry order, so that entryField finds a field by its entry's index.
        _fields.append(field);
    }
    // Checked after every build, so the notice can come again on a zoom or resize; it has its own
    // display time.
    if (_editor.readable() && _editor.openedLayoutTooLong())
        showToast(QLatin1String(DataBlockEditor::LOAD_TOO_LONG),
                  DataBlockEditor::BUILD_TOAST_SECONDS);
}

// The grid isn't touched here; it follows the editor's entriesChanged signal.
void DataBlockEditorView::loadAgain() {
    if (_editor.loadAgainFromDisk())
        showToast(QLatin1String(DataBlockEditor::LOAD_TOO_LONG), DataBlockEditor::TOAST_SECONDS);
}

void DataBlockEditorView::showToast(const QString& text, int seconds) {
    ShowToast::showToast(text, this, seconds);
}

} // namespace velmar
