#pragma once

#include "shell/number_texts.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace velmar {

// One slice of a statistic pie. Its colour is a chart colour: red, green, blue and alpha, where
// an alpha of 0 becomes 255 (a colour without alpha bits is drawn opaque).
struct ClicksPerYear {
    ClicksPerYear(QString label, int count, QColor colour);
    ClicksPerYear(QString label, int count, quint32 argb);

    QString label;
    int count = 0;
    QColor colour;

    // The slice's arc label: "<label> : <count>".
    QString arcLabel() const { return label + QStringLiteral(" : ") + number_texts::count(count); }
};

// The four slices shown wherever a pie has no data.
QList<ClicksPerYear> sampleSlices();

// A random 32-bit colour, uniformly drawn as the tiles draw them.
quint32 randomColour();

// The slices of a statistic map: the sample slices when it is empty; otherwise one per entry in
// the map's order, coloured `colour` when there is one entry and by `nextColour` each otherwise.
QList<ClicksPerYear> slicesOf(const QMap<QString, int>& data, quint32 colour,
                              const std::function<quint32()>& nextColour = randomColour);

// The arc label colour: red (244, 67, 54) for the light theme, white otherwise.
QColor arcLabelColour(const QString& theme);

} // namespace velmar
