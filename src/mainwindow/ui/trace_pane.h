#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace velmar {

// The trace pane: a vertical scroll box at least 750 px high holding the bottom info bar's host
// above the trace sheet's host. The page puts the sheet in; the pane lies beside the main column
// in the wide layout and in the bottom sheet in the narrow one.
class TracePane : public QScrollArea {
    Q_OBJECT
public:
    explicit TracePane(QWidget* parent = nullptr);

    // Where the bottom info bar goes.
    QWidget* bottomInfoBarHost() const { return _infoBarHost; }
    // Puts the trace sheet below the info bar.
    void setSheet(QWidget* sheet);
    QWidget* sheet() const { return _sheet; }

private:
    QWidget* _infoBarHost;
    QVBoxLayout* _column;
    QWidget* _sheet = nullptr;
};

} // namespace velmar
