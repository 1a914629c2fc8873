#pragma once

#include "shell/timer_source.h"

#include <QColor>
#include <QFrame>

#include <chrono>

class QLabel;
class QPushButton;

namespace velmar {

// A floating bar near the bottom of a window (a banner: near its top) with a message in bold,
// size 15, and one action that closes it. A window shows one snack bar at a time; a new one
// replaces it, and each bar's timer removes only that bar.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int margin = 16;

    static SnackBar* showSnackBar(const QString& text, QWidget* context,
                                  std::chrono::seconds duration, const QString& actionText,
                                  TimerSource& timers = TimerSource::system());

    // How settings errors reach the user: the message for 6 s, with an "ok" that only closes the
    // bar.
    static SnackBar* showError(QWidget* context, const QString& message,
                               TimerSource& timers = TimerSource::system());

    // The banner at the top of the window, in the colour of its kind, for 6 s with an "ok".
    static constexpr QRgb infoColour = 0xFF2196F3;
    static constexpr QRgb errorColour = 0xFFFF5252;
    static SnackBar* showBanner(QWidget* context, const QString& message, QRgb colour,
                                TimerSource& timers = TimerSource::system());

    // The snack bar showing in window, or nullptr.
    static SnackBar* current(const QWidget* window);

    QString text() const;
    bool atTop() const { return _atTop; }
    QPushButton* actionButton() const { return _action; }

    // Removes the bar from its window.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(const QString& text, const QString& actionText, QWidget* window);
    void place();

    QLabel* _label;
    QPushButton* _action;
    bool _atTop = false;
};

} // namespace velmar
