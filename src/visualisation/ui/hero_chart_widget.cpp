/*
 * Builds a dialog with a back button and bold title above one statistic pie. All the work is done
 * in the constructor: the data goes straight to gridChartWidget() and is not kept, so new counts
 * need a new dialog.
 */
#include "visualisation/ui/hero_chart_widget.h"

#include "visualisation/ui/donut_pie_chart.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

HeroChartWidget::HeroChartWidget(int index, const QString& title, const QMap<QString, int>& data,
                                 QWidget* parent)
    : QDialog(parent), _index(index), _title(title) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("back"));
    back->setText(QStringLiteral("\u2190"));
    back->setAccessibleName(QStringLiteral("back"));
    back->setAutoRaise(true);
    // Going back ends the dialog as rejected, the same result as the Escape key gives.
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    bar->addWidget(back);
    bar->addWidget(heading, 1);
    layout->addLayout(bar);
    QWidget* pie = gridChartWidget(index, data, this);
    pie->setAccessibleName(title);
    // The stretch gives the pie the height that the title bar does not need.
    layout->addWidget(pie, 1);
}

} // namespace velmar
