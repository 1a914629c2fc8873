#include "mainwindow/ui/progress_area.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

ProgressArea::ProgressArea(QWidget* parent)
    : QWidget(parent), _text(new QLabel(this)), _bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("progressArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    _text->setAlignment(Qt::AlignCenter);
    _text->setWordWrap(true);
    column->addWidget(_text);
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(BAR_HEIGHT);
    _bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border-radius: 12px; background: palette(midlight); }"
        "QProgressBar::chunk { border-radius: 12px; background: palette(highlight); }"));
    column->addWidget(_bar);
    hide();
}

void ProgressArea::showProgress(const FAProgressBarenlement& progress) {
    setVisible(progress.flahStarted);
    // The page shows the progress with each of its refreshes, many a second: a screen reader is
    // told of a new name each time it is set, so it is set only when it changes.
    if (progress.progressText != _text->text()) {
        _text->setText(progress.progressText);
        _bar->setAccessibleName(progress.progressText);
    }
    _bar->setValue(static_cast<int>(std::clamp(progress.currentValue, 0.0, 1.0) * 1000 + 0.5));
}

QString ProgressArea::text() const {
    return _text->text();
}

int ProgressArea::permille() const {
    return _bar->value();
}

} // namespace velmar
