/*
 * Turns counts per label into coloured pie slices, with a fixed sample set when there are no
 * counts. Both constructors pass their colour through chartColour(), so no slice starts out fully
 * transparent.
 */
#include "visualisation/pie_slices.h"

#include "visualisation/material_colours.h"
#include "visualisation/visualisation_keys.h"

#include <QRandomGenerator>

namespace velmar {

namespace {

// Only an alpha of 0 is replaced, so 0x004CAF50 becomes opaque while a partly transparent colour
// stays as it is.
QColor chartColour(QColor colour) {
    if (colour.alpha() == 0)
        colour.setAlpha(255);
    return colour;
}

} // namespace

ClicksPerYear::ClicksPerYear(QString label, int count, QColor colour)
    : label(std::move(label)), count(count), colour(chartColour(colour)) {}

ClicksPerYear::ClicksPerYear(QString label, int count, quint32 argb)
    : ClicksPerYear(std::move(label), count, QColor::fromRgba(argb)) {}

QList<ClicksPerYear> sampleSlices() {
    return {{QStringLiteral("0"), 100, material::brown()},
            {QStringLiteral("1"), 75, material::blueAccent()},
            {QStringLiteral("2"), 25, material::greenAccent()},
            {QStringLiteral("3"), 5, material::indigo()}};
}

quint32 randomColour() {
    // generateDouble() stays below 1, so the product fits 32 bits. The alpha byte is random too.
    return quint32(QRandomGenerator::global()->generateDouble() * 4294967295.0);
}

QList<ClicksPerYear> slicesOf(const QMap<QString, int>& data, quint32 colour,
                              const std::function<quint32()>& nextColour) {
    if (data.isEmpty())
        return sampleSlices();
    QList<ClicksPerYear> slices;
    // Slices follow the map's text order, so "10" precedes "2". nextColour is called once per
    // slice, but not for a single one.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        slices.append({it.key(), it.value(), data.size() == 1 ? colour : nextColour()});
    return slices;
}

QColor arcLabelColour(const QString& theme) {
    return theme == QLatin1String(visualisation_keys::LIGHT_THEME) ? QColor(244, 67, 54)
                                                                   : QColor(Qt::white);
}

} // namespace velmar
