#pragma once

#include "shell/timer_source.h"
#include "visualisation/chart_page_state.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QList>
#include <QWidget>

class QChartView;
class QLabel;
class QLineSeries;
class QSlider;
class QStackedWidget;
class QToolButton;
class QValueAxis;

namespace velmar {

class PlotChartView;

// The plot page ("Data Plotter :"): one line chart per plot, one plot shown at a time, with
// previous/next, the zoom slider (the window of points kept) and pause. Plot samples come in
// through takeSample(); the page redraws at most once a frame, only in every other 200 ms tick,
// and a plot out of sight only once it is painted again. "+" opens the signal chooser for a new
// plot and "-" drops the last one; either rebuilds the whole interface from the restartable root.
class ChartPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int FRAME_MS = 16;

    ChartPage(SignalCatalog catalog, SignalValueTables valueTables, SharedFilterLink filter = {},
              QWidget* parent = nullptr, TimerSource& timers = TimerSource::system());

    const ChartPageState& state() const { return _state; }
    int redrawCount() const { return _redrawCount; }
    QLineSeries* series(int plot) const { return _series.value(plot); }
    QChartView* chartView(int plot) const;
    QString shownTitle(int plot) const;
    QSlider* slider() const { return _slider; }
    QToolButton* pauseButton() const { return _pause; }
    // The pause control shows the play icon (it changes at the page's next redraw).
    bool pauseShowsPlay() const { return _showsPlay; }
    QToolButton* addButton() const { return _add; }
    QToolButton* removeButton() const { return _remove; }

public slots:
    // One chart sample record [kind, plot, value].
    void takeSample(int kind, int plot, double value);
    // Advances the 200 ms tick (the page's own timer calls it; tests and benchmarks may too).
    void setTick(int tick) { _state.setTick(tick); }
    // Draws the shown plot from the state now.
    void redraw();
    void showPage(int page);

signals:
    // The layout changed: the interface is rebuilt (also done through the restartable root).
    void layoutChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildControls();
    void scheduleRedraw();
    // The plot tick counts on, one step per tick period, from the timer source.
    void scheduleTick();
    // The frame's redraw: skipped while the shown plot is out of sight.
    void redrawInSight();
    // The pause control shows the state's pause.
    void followPause();
    void showPauseIcon();
    // Axis labels and the pause control in the theme's text colour.
    void paintTextColours();
    void addPlot();
    void removePlot();
    void rebuildInterface();

    ChartPageState _state;
    SharedFilterLink _filter;
    TimerSource& _timers;
    QList<QLineSeries*> _series;
    QList<PlotChartView*> _views;
    QList<QLabel*> _titles;
    QStackedWidget* _pages = nullptr;
    QSlider* _slider = nullptr;
    QToolButton* _pause = nullptr;
    QToolButton* _add = nullptr;
    QToolButton* _remove = nullptr;
    bool _redrawPending = false;
    bool _outOfSight = false; // the shown plot was not drawn, being out of sight
    bool _showsPlay = false;
    int _redrawCount = 0;
    int _tickNumber = 0;
};

} // namespace velmar
