#pragma once

#include "visualisation/layout_slot.h"
#include "visualisation/signal_catalog.h"

#include <QList>
#include <QString>

#include <deque>

namespace velmar {

// One point of a plot: the running sample number within the plot (0 for the start point) and
// the value.
struct LinearChartData {
    int sampleNumber = 0;
    double value = 0;
    friend bool operator==(const LinearChartData&, const LinearChartData&) = default;
};

// The logic of the plot page: which plots the layout keys define ("<variant><channel>
// SET_PLOT_ELEMENTS<slot>", numbered in slot order), their titles and value tables, and the
// points each keeps (at most its window, oldest dropped first). Plot samples [0, plot, value]
// come in through takeSample(); the page redraws when it returns true, which paces the redraws
// to every other 200 ms tick. Single-threaded: use it from the user-interface thread.
class ChartPageState {
public:
    static constexpr int TICK_MS = 200;
    static constexpr double START_WINDOW = 400.0;

    struct Plot {
        QString key; // empty for the one plot of a model without messages
        int slot = -1;
        int message = 0;
        int sampleCounter = 0;
        QString title;
        ValueTable valueTable;
        std::deque<LinearChartData> points;
    };

    // Reads the plot slots of the current variant and channel. `valueTables` as the selected
    // database gives them (signal name to table); placeholders when it gives none.
    ChartPageState(SignalCatalog catalog, SignalValueTables valueTables);

    const QList<Plot>& plots() const { return _plots; }
    int plotCount() const { return int(_plots.size()); }
    const SignalCatalog& catalog() const { return _catalog; }
    // The plot key the "+" control hands to the chooser.
    QString nextPlotKey() const;

    // One chart sample record; true when the page should redraw.
    bool takeSample(int kind, int plot, double value);

    void setTick(int tick) { _tick = tick; }
    int tick() const { return _tick; }
    bool paused() const { return _paused; }
    void togglePause() { _paused = !_paused; }

    int currentPage() const { return _currentPage; }
    void setCurrentPage(int page) { _currentPage = page; }
    double zoomFactor(int plot) const { return _zoomFactor.value(plot, 1.0); }
    double window(int plot) const { return _window.value(plot, START_WINDOW); }
    // The zoom slider (0 to 100) moved to v on the current plot.
    void setSlider(int value);

    // "-": stores the last plot's message without signals and tells whether the layout changed
    // (and the interface must be rebuilt); sets CONFIG_CHANGER.
    bool removeLastPlot();

    // Drops the points of every plot.
    void clear();

private:
    void numberOfPlotsfnc();
    QString findSignalName(const Plot& plot, ValueTable& table) const;
    // The signal indices of a plot slot without those that name a filler line, which the chooser
    // never offers: a slot that lists only fillers defines no plot, as one that lists no signal.
    QStringList shownSignalParts(const LayoutSlotValue& value) const;

    SignalCatalog _catalog;
    SignalValueTables _valueTables;
    QList<Plot> _plots;
    QList<double> _zoomFactor;
    QList<double> _window;
    int _tick = 0;
    bool _paused = false;
    int _currentPage = 0;
};

} // namespace velmar
