#pragma once

#include "cards/card_model.h"
#include "shell/timer_source.h"

#include <QFrame>
#include <QStringList>

class QLabel;
class QScrollBar;

namespace velmar {

class StyledScrollView;

// What one card shows, as of the last refresh of the card area.
struct CardContent {
    QStringList rows;
    int status = 0;
    QString counterText;
    QString dlcText;
    QString cycleText;
    friend bool operator==(const CardContent&, const CardContent&) = default;
};

// The rows of a card, 40 pixels each, painted in the card's status colour; each row's tooltip
// tells where its field lies and its largest value. A row too long for the card loses the middle
// of its signal's name, so that the value at its end stays in sight.
class CardRowsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int ROW_HEIGHT = 40;

    CardRowsWidget(const CardMessage& message, QWidget* parent = nullptr);
    // The rows of another message: their tooltips from now on tell its fields.
    void setMessage(const CardMessage& message) { _message = &message; }
    void setRows(const QStringList& rows, int status);
    QString tooltipOfRow(int row) const;
    // Row `row` as it is drawn at the widget's width.
    QString shownRow(int row) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CardMessage* _message;
    QStringList _rows;
    int _status = 0;
};

// One message card of the card pages: heading, rows and the counter, length and cycle line. It
// repaints only what changed in setContent(). A tap reports tapped() once no double tap can
// follow; a double tap reports doubleTapped(). The card is a stop of the Tab order of its own, a
// button for a screen reader (whoever makes it names it after its message): Space or Enter
// reports tapped() at once, Home doubleTapped(), Up, Down, Page Up and Page Down scroll its rows.
class MessageCardWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int ROW_TOOLTIP_MS = 1000;

    MessageCardWidget(const CardMessage& message, int index, TimerSource& timers,
                      QWidget* parent = nullptr);

    int index() const { return _index; }
    // Shows message `index` from now on, with the content given next: the card row hands the card
    // that leaves its sight to the message that comes into it.
    void showMessage(const CardMessage& message, int index);
    const CardContent& content() const { return _content; }
    // Shows `content`; returns whether anything changed (and so was repainted).
    bool setContent(const CardContent& content);
    // How often the card asked to be repainted since it was made.
    int repaintRequests() const { return _repaintRequests; }
    CardRowsWidget* rowsWidget() const { return _rows; }
    // The scroll offset of the rows.
    QScrollBar* rowController() const;
    QString headingText() const;
    // The card's tag, shared with its transmit editor, which grows out of the card.
    static QString heroTag(int index);
    // Where the card is drawn: at most seven eighths of the window width, centred in the page.
    QRect cardRect() const;

signals:
    void tapped(int index);
    void doubleTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int _index;
    TimerSource& _timers;
    CardContent _content;
    QLabel* _heading;
    CardRowsWidget* _rows;
    StyledScrollView* _scroll;
    QLabel* _counter;
    QLabel* _dlc;
    QLabel* _cycle;
    int _repaintRequests = 0;
    int _tapSerial = 0;
    bool _afterDoubleTap = false;
};

} // namespace velmar
