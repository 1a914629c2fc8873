#pragma once

#include "firmware/fa_progress_barenlement.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace velmar {

// The progress area at the top of the main column: while `flahStarted` the centred progress text
// above a 25 px bar with round ends; otherwise nothing.
class ProgressArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int BAR_HEIGHT = 25;

    explicit ProgressArea(QWidget* parent = nullptr);

    void showProgress(const FAProgressBarenlement& progress);

    QString text() const;
    // The bar's value in thousandths of the whole.
    int permille() const;

private:
    QLabel* _text;
    QProgressBar* _bar;
};

} // namespace velmar
