/*
 * Shows the plots of the chosen signals one page at a time, with buttons to add, remove, page and
 * pause and a slider to zoom. Samples go into the page state, and an accepted one schedules a
 * redraw, which copies the current plot's points into its line series and fits the axes unless the
 * user has moved the view. A plot that cannot be seen is only marked as stale and is redrawn just
 * before its next paint. Adding or removing a plot does not patch the widgets but restarts the
 * interface.
 */
#include "visualisation/ui/chart_page.h"

#include "shell/timer_source.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/restartable_root.h"
#include "visualisation/visualisation_keys.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmar {

namespace keys = visualisation_keys;

namespace {

// Colours repeat after the fifth plot: plot index 5 takes the first one again.
const QList<QColor> PLOT_COLOURS{QColor(0, 188, 212), QColor(63, 81, 181), QColor(244, 67, 54),
                                 QColor(76, 175, 80), QColor(205, 220, 57)};

QToolButton* iconButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    QFont font = button->font();
    font.setPixelSize(28);
    button->setFont(font);
    return button;
}

} // namespace

// A line chart that pans on drag, zooms on the wheel, shows the nearest point on a tap and,
// until the user moves it, follows the data; a double tap has it follow the data again. The
// keyboard does the same: the arrow keys pan, + and - zoom, Home follows the data, and Space or
// Enter shows the newest point.
class PlotChartView : public QChartView {
public:
    PlotChartView(QChart* chart, QLineSeries* series, QWidget* parent)
        : QChartView(chart, parent), _series(series) {
        setRenderHint(QPainter::Antialiasing);
        // A drag pans the plot, also where the page around it scrolls by dragging.
        MyCustomScrollBehavior::keepOwnDrags(this);
        setAccessibleDescription(QStringLiteral("the arrow keys move the plot, + and - zoom, Home "
                                                "follows the data, Enter tells the newest value"));
    }

    // ChartPage::redraw asks this before it sets the axis ranges, so a view the user has moved
    // keeps its place while its points go on changing.
    bool followsData() const { return !_userMoved; }
    // Called before each paint of the plot, which may bring the data up to date first.
    void setBeforePaint(std::function<void()> beforePaint) {
        _beforePaint = std::move(beforePaint);
    }

protected:
    // The callback runs before the base class handles the paint, so a series it replaces is
    // already in place when the scene is drawn. It must not be called for other events, which
    // arrive here too.
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Paint && _beforePaint)
            _beforePaint();
        return QChartView::viewportEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // _last moves along with a drag to give the step between two events, while _pressed stays
        // put so that the release can tell a tap from a drag.
        _last = event->position();
        _pressed = event->position();
        QChartView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) {
            const QPointF delta = event->position() - _last;
            // scroll moves the visible area, not the plot, so x is negated: a drag of 10 pixels to
            // the right scrolls by -10 and the plot follows the pointer. The value axis points up
            // while y on screen points down, so y keeps its sign.
            chart()->scroll(-delta.x(), delta.y());
            _last = event->position();
            _userMoved = true;
        }
        QChartView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The distance is from press to release, not along the way: 2 pixels across and 1 down
        // make 3 and count as a tap. A long drag that ends where it began counts as one too.
        if ((event->position() - _pressed).manhattanLength() < 4)
            showNearest(event->position(), event->globalPosition().toPoint());
        QChartView::mouseReleaseEvent(event);
    }
    // This only clears the flag; the axes return to the data at the next ChartPage::redraw.
    void mouseDoubleClickEvent(QMouseEvent*) override { _userMoved = false; }
    void keyPressEvent(QKeyEvent* event) override {
        // In pixels, as scroll expects, so one key press pans by the same distance on screen at
        // any zoom.
        constexpr qreal STEP = 20;
        switch (event->key()) {
        case Qt::Key_Left:
            chart()->scroll(-STEP, 0);
            break;
        case Qt::Key_Right:
            chart()->scroll(STEP, 0);
            break;
        case Qt::Key_Up:
            chart()->scroll(0, STEP);
            break;
        case Qt::Key_Down:
            chart()->scroll(0, -STEP);
            break;
        case Qt::Key_Plus:
        // On many keyboards = is the + key without Shift.
        case Qt::Key_Equal:
            chart()->zoom(1.25);
            break;
        case Qt::Key_Minus:
            chart()->zoom(0.8);
            break;
        // Returns early, since the shared ending below would set _userMoved again.
        case Qt::Key_Home:
            _userMoved = false;
            event->accept();
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // last() must not be called on an empty list.
            if (!_series->points().isEmpty()) {
                const QPointF newest = chart()->mapToPosition(_series->points().last(), _series);
                // The point goes from chart to view to screen coordinates: the search for the
                // nearest point works in the view, the tooltip on the screen.
                const QPoint at = mapFromScene(newest);
                showNearest(at, viewport()->mapToGlobal(at));
            }
            event->accept();
            return;
        default:
            QChartView::keyPressEvent(event);
            return;
        }
        // Only the keys that pan or zoom get here; the other cases have returned.
        _userMoved = true;
        event->accept();
    }
    void wheelEvent(QWheelEvent* event) override {
        const int turn = event->angleDelta().y();
        // A purely horizontal turn has no y part. Ignoring it leaves the event to the parent
        // widget.
        if (turn == 0) {
            event->ignore();
            return;
        }
        // The factors are reciprocal (1.25 * 0.8 = 1), so a step in and a step out cancel.
        chart()->zoom(turn > 0 ? 1.25 : 0.8);
        _userMoved = true;
        event->accept();
    }

private:
    void showNearest(QPointF at, QPoint global) {
        const QList<QPointF> points = _series->points();
        if (points.isEmpty())
            return;
        // Distance is measured in pixels, not in sample numbers and values, so the result is the
        // point that looks nearest whatever the two axes' scales are.
        const auto distance = [&](const QPointF& p) {
            return (chart()->mapToPosition(p, _series) - at).manhattanLength();
        };
        const QPointF nearest = *std::min_element(
            points.cbegin(), points.cend(),
            [&](const QPointF& a, const QPointF& b) { return distance(a) < distance(b); });
        QToolTip::showText(global, QStringLiteral("%1 : %2").arg(nearest.x()).arg(nearest.y()),
                           this);
    }

    // Owned by the chart, which takes it over in addSeries.
    QLineSeries* _series;
    std::function<void()> _beforePaint;
    QPointF _last;
    QPointF _pressed;
    // Set by a pan or zoom, cleared by Home or a double click.
    bool _userMoved = false;
};

ChartPage::ChartPage(SignalCatalog catalog, SignalValueTables valueTables, SharedFilterLink filter,
                     QWidget* parent, TimerSource& timers)
    : QWidget(parent), _state(std::move(catalog), std::move(valueTables)),
      _filter(std::move(filter)), _timers(timers) {
    // _state is complete by now, and the header and controls need it: its plot count decides which
    // buttons they create.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    const int plots = _state.plotCount();
    if (plots > 0)
        layout->addWidget(buildControls());
    // Made even without plots, so that showPage can ask for its count; it is then hidden instead
    // of laid out.
    _pages = new QStackedWidget(this);
    _pages->setFixedHeight(500);
    // _titles, _series and _views each grow by one entry per pass, and the page is added in the
    // same pass, so one index serves all four.
    for (int p = 0; p < plots; ++p) {
        auto* series = new QLineSeries;
        series->setName(QStringLiteral("messageSignalName") + QString::number(p));
        series->setObjectName(QStringLiteral("messageSignal") + QString::number(p));
        series->setColor(PLOT_COLOURS[p % PLOT_COLOURS.size()]);
        auto* chart = new QChart;
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->addSeries(series);
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        // An axis can be attached only after both it and the series belong to the chart. redraw
        // takes the first axis of each direction, so each chart needs one of both.
        for (Qt::Alignment side : {Qt::AlignBottom, Qt::AlignLeft}) {
            auto* axis = new QValueAxis;
            QFont labels = axis->labelsFont();
            labels.setPixelSize(18);
            axis->setLabelsFont(labels);
            axis->setLabelFormat(QStringLiteral("%.0f"));
            axis->setTickCount(5);
            chart->addAxis(axis, side);
            series->attachAxis(axis);
        }
        auto* frame = new QFrame(_pages);
        frame->setObjectName(QStringLiteral("linearChart") + QString::number(p));
        // Selecting by object name keeps the border on the frame and off the widgets inside it.
        frame->setStyleSheet(QStringLiteral("#linearChart%1 { border: 1px solid #9E9E9E; "
                                            "border-radius: 10px; }")
                                 .arg(p));
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(4, 28, 4, 4);
        // The title above the chart, at its start (a chart's own title is always centred).
        auto* title = new QLabel(frame);
        title->setObjectName(QStringLiteral("plotTitle"));
        QFont titleFont = title->font();
        titleFont.setPixelSize(14);
        title->setFont(titleFont);
        title->setStyleSheet(QStringLiteral("border: none;"));
        frameLayout->addWidget(title);
        _titles.append(title);
        auto* view = new PlotChartView(chart, series, frame);
        view->setAccessibleName(QStringLiteral("plot %1").arg(p + 1));
        view->setBeforePaint([this] {
            // redraw clears _outOfSight, so later paints go straight through until a sample again
            // arrives while the plot is hidden.
            if (_outOfSight)
                redraw();
        });
        frameLayout->addWidget(view);
        _pages->addWidget(frame);
        _series.append(series);
        _views.append(view);
    }
    if (plots > 0)
        layout->addWidget(_pages);
    else
        _pages->hide();
    scheduleTick();
    paintTextColours();
    redraw();
}

// Axis labels and the pause icon hold a fixed colour once set and do not follow the palette by
// themselves. changeEvent therefore calls this again on each palette change.
void ChartPage::paintTextColours() {
    const QColor text = palette().color(QPalette::WindowText);
    for (QLineSeries* series : std::as_const(_series))
        for (QAbstractAxis* axis : series->attachedAxes())
            axis->setLabelsColor(text);
    showPauseIcon();
}

void ChartPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        paintTextColours();
    QWidget::changeEvent(event);
}

QChartView* ChartPage::chartView(int plot) const {
    // value gives a null pointer for an index out of range.
    return _views.value(plot);
}

QString ChartPage::shownTitle(int plot) const {
    return plot >= 0 && plot < _titles.size() ? _titles[plot]->text() : QString();
}

QWidget* ChartPage::buildHeader() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Data Plotter :"), row);
    QFont font = heading->font();
    font.setPixelSize(25);
    font.setBold(true);
    font.setUnderline(true);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addStretch();
    // Without plots _remove is not created here, as there is nothing to remove.
    if (_state.plotCount() > 0) {
        _remove = iconButton(QStringLiteral("\u2212"), QStringLiteral("removePlot"), row);
        _remove->setAccessibleName(QStringLiteral("remove the last plot"));
        connect(_remove, &QToolButton::clicked, this, &ChartPage::removePlot);
        layout->addWidget(_remove);
    }
    _add = iconButton(QStringLiteral("+"), QStringLiteral("addPlot"), row);
    _add->setToolTip(QStringLiteral("add signal to the plotter"));
    _add->setAccessibleName(_add->toolTip());
    connect(_add, &QToolButton::clicked, this, &ChartPage::addPlot);
    layout->addWidget(_add);
    return row;
}

QWidget* ChartPage::buildControls() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool paging = _state.plotCount() >= 2;
    if (paging) {
        auto* previous = iconButton(QStringLiteral("\u2039"), QStringLiteral("previous"), row);
        previous->setAccessibleName(QStringLiteral("previous plot"));
        // Paging stops at both ends and does not wrap round: on the first page this shows page 0
        // again.
        connect(previous, &QToolButton::clicked, this,
                [this] { showPage(std::max(0, _state.currentPage() - 1)); });
        layout->addWidget(previous);
    }
    _slider = new QSlider(Qt::Horizontal, row);
    _slider->setRange(0, 100);
    _slider->setAccessibleName(QStringLiteral("plot zoom"));
    // Set before the signal is connected, so that the starting value is not reported to the state
    // as a user's choice. Rounding matters, since 0.29 * 100 is slightly below 29 in double
    // precision and would be cut to 28.
    _slider->setValue(int(std::lround(_state.zoomFactor(_state.currentPage()) * 100)));
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        _state.setSlider(value);
        scheduleRedraw();
    });
    layout->addWidget(_slider, 1);
    _pause = iconButton(QString(), QStringLiteral("pause"), row);
    _pause->setIconSize(QSize(32, 32));
    _pause->setAccessibleName(QStringLiteral("pause or resume the plot"));
    showPauseIcon();
    connect(_pause, &QToolButton::clicked, this, [this] { _state.togglePause(); });
    layout->addWidget(_pause);
    if (paging) {
        auto* next = iconButton(QStringLiteral("\u203A"), QStringLiteral("next"), row);
        next->setAccessibleName(QStringLiteral("next plot"));
        connect(next, &QToolButton::clicked, this,
                [this] { showPage(std::min(_state.plotCount() - 1, _state.currentPage() + 1)); });
        layout->addWidget(next);
    }
    return row;
}

void ChartPage::showPauseIcon() {
    // The constructor reaches this through paintTextColours even when there are no plots and so no
    // pause button.
    if (!_pause)
        return;
    // Must be set before the icon is made, because the drawing function reads it to choose between
    // the triangle and the two bars.
    _showsPlay = _state.paused();
    // Drawn in the text colour, again after each theme switch.
    _pause->setIcon(lineIcon(palette().color(QPalette::WindowText), [this](QPainter& painter) {
        painter.setBrush(painter.pen().color());
        if (_showsPlay)
            painter.drawPolygon(QPolygonF{{7, 4}, {19, 12}, {7, 20}});
        else
            for (const double left : {6.0, 14.0})
                painter.drawRect(QRectF(left, 5, 4, 14));
    }));
}

void ChartPage::showPage(int page) {
    if (page < 0 || page >= _pages->count())
        return;
    // The state changes first, because redraw reads the current page from it.
    _state.setCurrentPage(page);
    _pages->setCurrentIndex(page);
    if (_slider) {
        // Without the blocker, setValue would emit valueChanged and store the rounded slider
        // position as the page's new zoom.
        const QSignalBlocker quiet(_slider);
        _slider->setValue(int(std::lround(_state.zoomFactor(page) * 100)));
    }
    // Drawn at once, because redraw fills only the current page's series and the one now shown may
    // hold old points.
    redraw();
}

// The state decides whether the sample counts; a refused one costs no redraw.
void ChartPage::takeSample(int kind, int plot, double value) {
    if (_state.takeSample(kind, plot, value))
        scheduleRedraw();
}

// Each shot arms the next, so a late tick delays those after it and none are made up.
void ChartPage::scheduleTick() {
    _timers.singleShot(std::chrono::milliseconds(ChartPageState::TICK_MS), this, [this] {
        _state.setTick(++_tickNumber);
        scheduleTick();
    });
}

void ChartPage::scheduleRedraw() {
    // Samples arrive far faster than frames: one redraw per frame takes them all.
    if (_redrawPending)
        return;
    // Both ways through redrawInSight clear this flag. A path that left it set would block the
    // scheduling of later redraws.
    _redrawPending = true;
    _timers.singleShot(std::chrono::milliseconds(FRAME_MS), this, [this] { redrawInSight(); });
}

void ChartPage::redrawInSight() {
    const int page = _state.currentPage();
    // The visible region is empty when the viewport is hidden or fully clipped by the widgets
    // around it. A page index out of range goes to redraw, which copes with it.
    if (page < 0 || page >= _views.size() || !_views[page]->viewport()->visibleRegion().isEmpty()) {
        redraw();
        return;
    }
    // A plot out of sight (scrolled away or hidden) costs no drawing: it is drawn before it is
    // painted again.
    _redrawPending = false;
    _outOfSight = true;
    // The pause button can still be in view when the plot is not, so its icon is kept up to date
    // here as well.
    followPause();
}

void ChartPage::followPause() {
    // _showsPlay is the state the icon was last drawn for, so the icon is rebuilt only on a change
    // and not on each frame.
    if (_showsPlay != _state.paused())
        showPauseIcon();
}

void ChartPage::redraw() {
    // Cleared ahead of the early returns, so that a redraw with nothing to draw does not leave a
    // request standing.
    _redrawPending = false;
    _outOfSight = false;
    ++_redrawCount;
    followPause();
    const int page = _state.currentPage();
    if (page < 0 || page >= _series.size() || page >= _state.plotCount())
        return;
    const ChartPageState::Plot& plot = _state.plots()[page];
    QList<QPointF> points;
    points.reserve(qsizetype(plot.points.size()));
    double low = 0;
    double high = 0;
    for (const LinearChartData& point : plot.points) {
        points.append(QPointF(point.sampleNumber, point.value));
        // The first point sets both limits. Starting from the 0 above would stretch data between
        // 50 and 60 down to 0.
        low = points.size() == 1 ? point.value : std::min(low, point.value);
        high = points.size() == 1 ? point.value : std::max(high, point.value);
    }
    QLineSeries* series = _series[page];
    // One replace tells the chart of the change once, not once per point.
    series->replace(points);
    QChart* chart = series->chart();
    if (_titles[page]->text() != plot.title) {
        _titles[page]->setText(plot.title);
        _views[page]->setAccessibleName(
            QStringLiteral("plot %1: %2").arg(page + 1).arg(plot.title));
    }
    // The points are already updated here; only the axes stay as the user left them.
    if (!_views[page]->followsData() || points.isEmpty())
        return;
    // Axes that are not bound to zero: the data's range with a little room.
    const double margin = std::max(1.0, (high - low) * 0.05);
    auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    // The first and last points serve as limits, which relies on the points being in order of
    // sample number. A single point at 7 gives the range 7 to 8.
    x->setRange(points.first().x(), std::max(points.last().x(), points.first().x() + 1));
    y->setRange(low - margin, high + margin);
}

void ChartPage::addPlot() {
    openSignalChooser(this, _state.catalog(), _state.nextPlotKey(),
                      QStringLiteral("Select Plot Element :"),
                      QLatin1String(keys::SET_PLOT_ELEMENTS_NAME), _state.currentPage(), _filter,
                      [page = QPointer<ChartPage>(this)](bool changed) {
                          if (changed && page)
                              page->rebuildInterface();
                      });
}

void ChartPage::removePlot() {
    // Rebuilds only if the state reports that a plot was removed.
    if (_state.removeLastPlot())
        rebuildInterface();
}

void ChartPage::rebuildInterface() {
    // Emitted ahead of the restart, so listeners learn of the change first. If no root is found,
    // the signal is all that happens.
    emit layoutChanged();
    if (auto* root = RestartableRoot::of(this))
        root->restart();
}

} // namespace velmar
