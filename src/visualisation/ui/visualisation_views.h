#pragma once

#include "busdb/signal_value_tables.h"
#include "visualisation/signal_catalog.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class QWidget;

namespace velmar {

// The visualisation's views for the card area, made on request by the composition root: the
// plot page and the dashboard (fed by takeSample), the statistic tiles' sample pies, the
// statistic page and the signal chooser of a statistic tile. One instance per card area.
class VisualisationViews : public QObject {
    Q_OBJECT
public:
    // `valueTables`: the selected database's value tables by signal name (placeholders when it
    // has none).
    VisualisationViews(SignalCatalog catalog, SignalValueTables valueTables,
                       SharedFilterLink filter, QObject* parent = nullptr);

    // The widget whose window the pages open over (the card area).
    void setHost(QWidget* host) { _host = host; }

    QWidget* chartPage();
    QWidget* dashBoard();
    QWidget* sampleDonut(int tile);
    void openHeroChart(int tile, const QString& title, const QMap<QString, int>& histogram);
    // `done` gets whether the chooser changed the tile's assignment.
    void openGridChooser(int tile, const QString& preferenceKey, std::function<void(bool)> done);

public slots:
    // One chart sample record: [0, plot, value] for the plot page, [1, gauge slot, value] for the
    // dashboard.
    void takeSample(int kind, int slot, double value);

signals:
    void sampleTaken(int kind, int slot, double value);
    // The dashboard's chooser assigned another signal to the gauge slot.
    void gaugeAssigned(int slot);

private:
    SignalCatalog _catalog;
    SignalValueTables _valueTables;
    SharedFilterLink _filter;
    QPointer<QWidget> _host;
};

} // namespace velmar
