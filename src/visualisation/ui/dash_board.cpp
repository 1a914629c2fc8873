/*
 * Lays out the gauge tiles and keeps their widgets in step with the DashBoardState. The
 * constructor makes the frames and labels, and applyWindowWidth() then places the tiles and has
 * gauges built where one is missing or of the wrong kind; later resizes run the same path. A
 * sample goes to the state first, and what the state reports as changed is passed on to the gauge
 * or the meaning label. Mouse and key events of the tiles arrive in eventFilter(), which leads to
 * openChooser(); a changed assignment comes back through showAssignment(), which refreshes the
 * slot and then emits gaugeAssigned().
 */
#include "visualisation/ui/dash_board.h"

#include "shell/ui/accessible_control.h"
#include "shell/ui/elided_label.h"
#include "shell/ui/widget_disposal.h"
#include "visualisation/material_colours.h"
#include "visualisation/ui/kdgaugeview_appl.h"
#include "visualisation/ui/speedometer_appl.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace velmar {

namespace {

QFont tileFont(QFont font) {
    font.setPixelSize(12);
    font.setBold(true);
    font.setUnderline(true);
    return font;
}

// Speedometers stand in the first row, so slot 2 asks for a colour just in the three-column layout
// and then takes the default branch.
QColor speedometerColour(int tile) {
    switch (tile) {
    case 0:
        return material::grey();
    case 1:
        return material::redAccent();
    default:
        return QColor(82, 200, 255);
    }
}

} // namespace

// Members are initialised in the order the class declares them, so _state reads `catalog` before
// _catalog moves it away. Declaring _catalog ahead of _state would hand the state a moved-from
// catalog.
DashBoard::DashBoard(SignalCatalog catalog, SignalValueTables valueTables, SharedFilterLink filter,
                     TimerSource& timers, QWidget* parent)
    : QWidget(parent), _state(catalog, std::move(valueTables)), _catalog(std::move(catalog)),
      _filter(std::move(filter)), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("DashBoard:"), this);
    QFont font = heading->font();
    font.setPixelSize(25);
    font.setBold(true);
    font.setUnderline(true);
    heading->setFont(font);
    layout->addWidget(heading);
    // The grid is as tall as its tiles; the card area around it scrolls.
    auto* content = new QWidget(this);
    _grid = new QGridLayout(content);
    layout->addWidget(content);
    for (int slot = 0; slot < DashBoardState::GAUGES; ++slot) {
        Tile& tile = _tiles[slot];
        auto* frame = new QFrame(content);
        frame->setObjectName(QStringLiteral("gaugeTile%1").arg(slot));
        // The rule selects by object name because style sheets reach child widgets too: a rule for
        // QFrame would also put a border around labels, as QLabel derives from QFrame.
        frame->setStyleSheet(QStringLiteral("#gaugeTile%1 { border: 1px solid #9E9E9E; "
                                            "border-radius: 10px; }")
                                 .arg(slot));
        frame->installEventFilter(this);
        // The keyboard's way to the tile's long press: Space, Enter or the context menu key.
        frame->setFocusPolicy(Qt::TabFocus);
        frame->setAccessibleDescription(QStringLiteral("assigns a signal to the gauge"));
        AccessibleControl::describe(frame, QAccessible::Button,
                                    AccessibleControl::Actions::PressAndMenu);
        auto* column = new QVBoxLayout(frame);
        tile.frame = frame;
        // Signal names and their meanings come from the database: cut, not widening the tile.
        tile.name = new ElidedLabel(_state.gauge(slot).name + QLatin1Char(':'), frame);
        tile.name->setFont(tileFont(tile.name->font()));
        tile.meaning = new ElidedLabel(_state.meaningText(slot), frame);
        tile.meaning->setFont(tileFont(tile.meaning->font()));
        tile.meaning->setAlignment(Qt::AlignCenter);
        column->addWidget(tile.name);
        column->addSpacing(20);
        column->addWidget(tile.meaning);
        nameTile(slot);
    }
    // _columns is still 0 here, so any width counts as a change and the first layout, gauges
    // included, is made now.
    applyWindowWidth(window() ? window()->width() : 0);
}

QString DashBoard::meaningText(int slot) const {
    return _tiles[slot].meaning->text();
}

// Replaces the slot's gauge by one made from the state's present value and maximum. The kind
// follows from the row, so _columns must already hold the new count when this runs.
void DashBoard::buildGauge(int slot) {
    Tile& tile = _tiles[slot];
    // Also runs in the board's resize, which may come inside a theme switch's walk over all
    // widgets.
    disposeWidget(tile.gauge);
    const DashBoardState::Gauge& gauge = _state.gauge(slot);
    if (slot < _columns)
        tile.gauge = new SpeedometerAppl(gauge.value, speedometerColour(slot),
                                         double(gauge.maximum), tile.frame);
    else
        tile.gauge = new KdgaugeviewAppl({material::orange(), material::indigo(), material::red()},
                                         {40, 80, 100}, double(gauge.maximum), gauge.value,
                                         GaugeTextStyle{Qt::black, 20, true}, tile.frame);
    tile.gauge->setObjectName(QStringLiteral("gauge%1").arg(slot));
    tile.gauge->setContentsMargins(20, 20, 20, 20);
    tile.gauge->setFixedHeight(GAUGE_HEIGHT);
    tile.gauge->setMinimumWidth(GAUGE_HEIGHT / 2);
    // The filter belongs to the gauge widget, not to the tile, so each new gauge needs it again;
    // otherwise eventFilter() would not recognise the gauge as part of the slot.
    tile.gauge->installEventFilter(this);
    auto* column = static_cast<QVBoxLayout*>(tile.frame->layout());
    // Index 2 comes after the name (0) and the spacing (1), which puts the gauge above the meaning
    // label.
    column->insertWidget(2, tile.gauge, 1);
    // Remembered so that applyWindowWidth() can tell later whether the slot was in the first row
    // when this gauge was made.
    tile.gaugeColumns = _columns;
}

// A width of 500 gives 2 columns and 501 gives 3. Going from 2 to 3, slot 2 moves up to the first
// row (2 < 3 but not 2 < 2) and gets a speedometer for its arc gauge, while slots 0, 1 and 3 keep
// theirs. An unchanged column count returns early, so an ordinary resize rebuilds nothing.
void DashBoard::applyWindowWidth(int windowWidth) {
    const int columns = windowWidth > WIDE_WINDOW ? 3 : 2;
    if (columns == _columns)
        return;
    // Set before the loop because shownTiles() and buildGauge() both read it.
    _columns = columns;
    for (int slot = 0; slot < DashBoardState::GAUGES; ++slot) {
        Tile& tile = _tiles[slot];
        _grid->removeWidget(tile.frame);
        // With 2 columns slots 4 and 5 are hidden but keep their frames, labels and any gauge they
        // had, ready for a wider window.
        if (slot >= shownTiles()) {
            tile.frame->hide();
            continue;
        }
        // The first row holds the speedometers: a tile that changes row changes its gauge.
        if (!tile.gauge || (slot < _columns) != (slot < tile.gaugeColumns))
            buildGauge(slot);
        // Slots fill the grid row by row: slot 4 of 3 columns lands in row 1, column 1.
        _grid->addWidget(tile.frame, slot / _columns, slot % _columns);
        tile.frame->show();
    }
}

// The column count depends on the width of the whole window, not on the width the board itself was
// given.
void DashBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWindowWidth(window()->width());
}

// Updates no more than the state reports as changed, and uses the slot as an index only after such
// a report. A tile without a gauge passes both casts as null and nothing is drawn; a gauge built
// later takes its value from the state.
void DashBoard::takeSample(int kind, int slot, double value) {
    const DashBoardState::Change change = _state.takeSample(kind, slot, value);
    if (change.value) {
        if (auto* speedometer = qobject_cast<SpeedometerAppl*>(_tiles[slot].gauge))
            speedometer->setValue(value);
        else if (auto* arc = qobject_cast<KdgaugeviewAppl*>(_tiles[slot].gauge))
            arc->setValue(value);
    }
    if (change.tileState)
        _tiles[slot].meaning->setText(_state.meaningText(slot));
}

// Must run again whenever the slot's signal changes. Slot 0 reads as "gauge 1". The signal's name
// is filled in last, so a percent sign followed by a digit in it is not taken for a placeholder.
void DashBoard::nameTile(int slot) {
    _tiles[slot].frame->setAccessibleName(
        QStringLiteral("gauge %1: %2").arg(slot + 1).arg(_state.gauge(slot).name));
}

bool DashBoard::eventFilter(QObject* watched, QEvent* event) {
    // Matches frames and not gauges, since the frame is what takes the keyboard focus.
    const auto tileOf = [this](QObject* object) {
        for (int i = 0; i < DashBoardState::GAUGES; ++i)
            if (object == _tiles[i].frame)
                return i;
        return -1;
    };
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter;
        const int slot = tileOf(watched);
        // The keypad flag is masked out so that the keypad's Enter counts as a plain key; with
        // Shift, Ctrl or Alt held the key passes on.
        if (slot >= 0 && press && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key opens the chooser once: its repeats are swallowed without opening it
            // again.
            if (!key->isAutoRepeat())
                openChooser(slot);
            return true;
        }
    }
    // A context menu asked for with the mouse is let through; on a tile the mouse works by long
    // press.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        if (const int slot = tileOf(watched); slot >= 0) {
            openChooser(slot);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        int slot = -1;
        for (int i = 0; i < DashBoardState::GAUGES; ++i)
            if (watched == _tiles[i].frame || watched == _tiles[i].gauge)
                slot = i;
        if (slot >= 0) {
            // A press starts a timer with its own serial. If the press is number 1 and the release
            // makes the count 2, the timer finds 1 != 2 and does nothing. A press that a gauge
            // leaves unaccepted comes again for its frame; the second count outdates the first
            // timer, so the chooser still opens once. The event itself is not consumed.
            const int serial = ++_pressSerial;
            if (event->type() == QEvent::MouseButtonPress)
                _timers.singleShot(std::chrono::milliseconds(LONG_PRESS_MS), this,
                                   [this, slot, serial] {
                                       if (serial == _pressSerial)
                                           openChooser(slot);
                                   });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DashBoard::openChooser(int slot) {
    if (slot < 0 || slot >= DashBoardState::GAUGES)
        return;
    // The callback holds the board through a QPointer, which turns null when the board is
    // destroyed, so an answer arriving after that is dropped.
    openSignalChooser(this, _catalog, DashBoardState::gaugeKey(slot),
                      QStringLiteral("Select Gauge Element :"),
                      QStringLiteral("SET_GAUGE_ELEMENTS_NAME"), 0, _filter,
                      [board = QPointer(this), slot](bool changed) {
                          if (board && changed)
                              board->showAssignment(slot);
                      });
}

// The state is reloaded first because the texts, the accessible name and the gauge's maximum are
// all read from it. A tile that has no gauge yet gets one when applyWindowWidth() first shows it.
// The signal goes out last, so its receivers find the new assignment in place.
void DashBoard::showAssignment(int slot) {
    _state.reloadSlot(_catalog, slot);
    Tile& tile = _tiles[slot];
    tile.name->setText(_state.gauge(slot).name + QLatin1Char(':'));
    tile.meaning->setText(_state.meaningText(slot));
    nameTile(slot);
    if (tile.gauge)
        buildGauge(slot); // for the new maximum
    emit gaugeAssigned(slot);
}

} // namespace velmar
