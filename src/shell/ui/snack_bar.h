#pragma once

#include "shell/timer_source.h"

#include <QFrame>

#include <chrono>

class QLabel;
class QPushButton;

namespace velmar {

// A floating bar near the bottom of a window with a message and one action that closes it. A
// window shows one snack bar at a time; a new one replaces it, and each bar's timer removes only
// that bar.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int margin = 16;

    static SnackBar* showSnackBar(const QString& text, QWidget* context,
                                  std::chrono::seconds duration, const QString& actionText,
                                  TimerSource& timers = TimerSource::system());

    // How settings errors reach the user: the message in bold, size 15, for 6 s, with an "ok"
    // that only closes the bar.
    static SnackBar* showError(QWidget* context, const QString& message,
                               TimerSource& timers = TimerSource::system());

    // The snack bar showing in window, or nullptr.
    static SnackBar* current(const QWidget* window);

    QString text() const;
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
};

} // namespace velmar
