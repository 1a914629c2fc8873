/*
 * Turns lists of slices into pie chart views, either small with labels inside the arcs or larger
 * with outside labels and a legend. Both constructors follow the same path: seriesOf() makes the
 * series, bareChart() the chart that takes it, takeChart() swaps it into the view and
 * describeSlices() adds the text for screen readers. The two free functions at the end wrap the
 * views as numbered tiles.
 */
#include "visualisation/ui/donut_pie_chart.h"

#include "shell/number_texts.h"
#include "shell/pref_service.h"
#include "shell/ui/accessible_control.h"
#include "visualisation/layout_slot.h"
#include "visualisation/visualisation_keys.h"

#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>

namespace velmar {

namespace {

// Returns a series without a parent; the caller must add it to a chart, which then owns it. The
// slices keep the order of the list, and the legend labels below depend on that.
QPieSeries* seriesOf(const QList<ClicksPerYear>& slices, QPieSlice::LabelPosition position,
                     const QColor& labelColour) {
    auto* series = new QPieSeries;
    series->setName(QStringLiteral("Sales"));
    for (const ClicksPerYear& entry : slices) {
        auto* slice = series->append(entry.arcLabel(), entry.count);
        slice->setColor(entry.colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
        slice->setLabelPosition(position);
        slice->setLabelColor(labelColour);
    }
    return series;
}

// A chart view starts with a default chart of its own and only releases it when given another.
void takeChart(QChartView& view, QChart* chart) {
    // The old chart has to be fetched before setChart(), since afterwards the view no longer
    // refers to it and it could not be deleted.
    QChart* released = view.chart();
    view.setChart(chart);
    delete released;
}

// What a screen reader says of a pie besides its name: each slice's label and count.
void describeSlices(QChartView& view, const QList<ClicksPerYear>& slices) {
    QStringList labels;
    for (const ClicksPerYear& slice : slices)
        labels.append(slice.arcLabel());
    view.setAccessibleDescription(labels.join(QStringLiteral(", ")));
    AccessibleControl::describe(&view, QAccessible::Chart);
}

// The chart has no owner until takeChart() gives it to a view.
QChart* bareChart() {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    return chart;
}

} // namespace

DonutPieChart::DonutPieChart(const QList<ClicksPerYear>& slices, QWidget* parent)
    : QChartView(parent) {
    QChart* pie = bareChart();
    pie->addSeries(seriesOf(slices, QPieSlice::LabelInsideHorizontal, Qt::white));
    pie->legend()->hide();
    takeChart(*this, pie);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(100, 100);
    setFrameShape(QFrame::NoFrame);
    describeSlices(*this, slices);
}

DonutPieChart* DonutPieChart::withSampleData(QWidget* parent) {
    return new DonutPieChart(sampleSlices(), parent);
}

DonutPieChart2::DonutPieChart2(const QMap<QString, int>& data, quint32 colour, QWidget* parent)
    : QChartView(parent), _slices(slicesOf(data, colour)) {
    // The theme is read once, at construction, so the label colours of an existing pie do not
    // follow a later switch.
    const QString theme = readLayoutValue(QLatin1String(visualisation_keys::APPL_THEME),
                                          QLatin1String(visualisation_keys::LIGHT_THEME));
    QChart* pie = bareChart();
    QPieSeries* series = seriesOf(_slices, QPieSlice::LabelOutside, arcLabelColour(theme));
    // The size is a share of the plot area; 0.6 leaves room around the pie for the outside labels.
    series->setPieSize(0.6);
    pie->addSeries(series);
    pie->legend()->setAlignment(Qt::AlignRight);
    pie->legend()->setLabelColor(arcLabelColour(theme));
    // The legend has markers for a series only once the chart holds it, so this must follow
    // addSeries(). Marker i belongs to slice i, and its text, by default the slice's label, is
    // replaced by the count. The loop stops at the shorter of the two lists.
    const QList<QLegendMarker*> markers = pie->legend()->markers(series);
    for (qsizetype i = 0; i < markers.size() && i < _slices.size(); ++i)
        markers[i]->setLabel(number_texts::count(_slices[i].count));
    takeChart(*this, pie);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(240, 200);
    setFrameShape(QFrame::NoFrame);
    describeSlices(*this, _slices);
}

// The index goes into the object name alone: tile 3 is "chart3", with the same slices as the
// others.
QWidget* gridBildSample(int index, QWidget* parent) {
    auto* tile = DonutPieChart::withSampleData(parent);
    tile->setObjectName(QStringLiteral("chart") + QString::number(index));
    return tile;
}

// Uses the same "chart" names as gridBildSample(), so a search by object name can meet either kind
// of tile.
QWidget* gridChartWidget(int index, const QMap<QString, int>& data, QWidget* parent) {
    auto* pie = new DonutPieChart2(data, randomColour(), parent);
    pie->setObjectName(QStringLiteral("chart") + QString::number(index));
    return pie;
}

} // namespace velmar
