#pragma once

#include "visualisation/pie_slices.h"

#include <QChartView>
#include <QMap>

namespace velmar {

// A pie of the given slices, labels inside the arcs, without animation, in a 100 by 100 box.
class DonutPieChart : public QChartView {
    Q_OBJECT
public:
    explicit DonutPieChart(const QList<ClicksPerYear>& slices, QWidget* parent = nullptr);
    // The pie of the sample slices.
    static DonutPieChart* withSampleData(QWidget* parent = nullptr);
};

// The pie of a statistic map (the sample slices when it is empty) with labels outside the arcs,
// in red for the light theme and white otherwise, and a legend at the end side listing each
// slice's count.
class DonutPieChart2 : public QChartView {
    Q_OBJECT
public:
    DonutPieChart2(const QMap<QString, int>& data, quint32 colour, QWidget* parent = nullptr);

    const QList<ClicksPerYear>& slices() const { return _slices; }

private:
    QList<ClicksPerYear> _slices;
};

// The tile of a statistic slot: the sample pie, whatever the slot holds.
QWidget* gridBildSample(int index, QWidget* parent = nullptr);
// The pie of a statistic map, in a colour drawn anew at each call.
QWidget* gridChartWidget(int index, const QMap<QString, int>& data, QWidget* parent = nullptr);

} // namespace velmar
