#pragma once

#include <QDialog>
#include <QMap>

namespace velmar {

// The statistic page of a tile: the tile's title in bold at the top and, centred, the pie of its
// counts with a legend.
class HeroChartWidget : public QDialog {
    Q_OBJECT
public:
    HeroChartWidget(int index, const QString& title, const QMap<QString, int>& data,
                    QWidget* parent = nullptr);

    int index() const { return _index; }
    QString title() const { return _title; }

private:
    int _index;
    QString _title;
};

} // namespace velmar
