#include "mainwindow/ui/welcome_row.h"

#include "visualisation/ui/line_animated.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace velmar {

namespace {

// A fixed-size card with a grey border around a centred text.
QFrame* borderedCard(const QString& text, QSize size, int border, const char* name,
                     QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QLatin1String(name));
    card->setFixedSize(size);
    // Selected by name, so that the label inside (a frame too) draws no border of its own.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: %2px solid grey; }")
                            .arg(QLatin1String(name))
                            .arg(border));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(border, border, border, border);
    auto* label = new QLabel(text, card);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return card;
}

} // namespace

WelcomeRow::WelcomeRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(borderedCard(QStringLiteral("Velmar"), QSize(100, 80), 5, "velmarCard", this));
    _line = new LineAnimated(palette().color(QPalette::Highlight), this);
    _line->setFixedSize(100, 100);
    row->addWidget(_line);
    QFrame* box =
        borderedCard(QStringLiteral("VelmarBox"), QSize(40, 60), 1, "velmarBoxCard", this);
    QFont small = box->font();
    small.setPointSize(8);
    box->findChild<QLabel*>()->setFont(small);
    row->addWidget(box);
    row->addStretch();
}

} // namespace velmar
