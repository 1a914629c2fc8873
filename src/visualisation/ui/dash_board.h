#pragma once

#include "shell/timer_source.h"
#include "visualisation/dash_board_state.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;

namespace velmar {

class KdgaugeviewAppl;
class SpeedometerAppl;

// The dashboard ("DashBoard:"): six gauge tiles, each with its signal's name above, a gauge and
// the meaning of its value below. The first row holds speedometers, the others arc gauges; a
// window wider than 500 shows 3 columns and 6 tiles, a narrower one 2 columns and 4 tiles.
// Gauge samples come in through takeSample(); a long press on a tile opens the signal chooser
// for its slot, and a signal chosen there shows at once. The keyboard reaches each tile: Space,
// Enter or the context menu key opens its chooser.
class DashBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDE_WINDOW = 500;
    static constexpr int LONG_PRESS_MS = 500;
    static constexpr int GAUGE_HEIGHT = 240;

    DashBoard(SignalCatalog catalog, SignalValueTables valueTables, SharedFilterLink filter = {},
              TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

    const DashBoardState& state() const { return _state; }
    int columns() const { return _columns; }
    int shownTiles() const { return _columns == 3 ? 6 : 4; }
    QWidget* tile(int slot) const { return _tiles[slot].frame; }
    QWidget* gauge(int slot) const { return _tiles[slot].gauge; }
    QString meaningText(int slot) const;
    // Lays the tiles out for a window of `windowWidth`.
    void applyWindowWidth(int windowWidth);

public slots:
    void takeSample(int kind, int slot, double value);

signals:
    // The signal chooser changed the slot's signal: the dashboard shows it from now on, and the
    // samples of the slot must come from it.
    void gaugeAssigned(int slot);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tile {
        QWidget* frame = nullptr;
        QLabel* name = nullptr;
        QWidget* gauge = nullptr;
        QLabel* meaning = nullptr;
        int gaugeColumns = 0; // the column count the gauge was made for
    };

    void buildGauge(int slot);
    void openChooser(int slot);
    // What a screen reader calls the tile: its number and its signal.
    void nameTile(int slot);
    void showAssignment(int slot);

    DashBoardState _state;
    SignalCatalog _catalog;
    SharedFilterLink _filter;
    TimerSource& _timers;
    QGridLayout* _grid = nullptr;
    std::array<Tile, DashBoardState::GAUGES> _tiles;
    int _columns = 0;
    // Each press or release counts up; a long press that ends under an older count was let go.
    int _pressSerial = 0;
};

} // namespace velmar
