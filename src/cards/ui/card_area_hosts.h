#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

namespace velmar {

// The views of other subsystems that the card area hosts: the UDS services tree, the plot page,
// the dashboard, the statistic tiles' sample donuts, the statistic page and the signal chooser.
// The composition root fills them, so that the cards include none of those subsystems. Each left
// empty is shown as a placeholder that names the view (or, for the pages, does nothing).
struct CardAreaHosts {
    std::function<QWidget*()> diagnoseServices;
    std::function<QWidget*()> chartPage;
    std::function<QWidget*()> dashBoard;
    std::function<QWidget*(int tile)> sampleDonut;
    // Opens the statistic page of a tile (index, title, histogram).
    std::function<void(int tile, const QString& title, const QMap<QString, int>& histogram)>
        openHeroChart;
    // Opens the signal chooser for a statistic tile with its preference key; `done` gets, when the
    // chooser closes, whether it changed the tile's assignment.
    std::function<void(int tile, const QString& preferenceKey, std::function<void(bool)> done)>
        openGridChooser;
};

// A grey framed box standing for a hosted view that is not there yet.
class HostedViewPlaceholder : public QWidget {
    Q_OBJECT
public:
    HostedViewPlaceholder(const QString& name, int height, QWidget* parent = nullptr);
    QString name() const { return _name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
};

} // namespace velmar
