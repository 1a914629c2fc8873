#pragma once

#include "shell/timer_source.h"

#include <QColor>
#include <QFrame>

#include <chrono>

class QLabel;
class QPushButton;

namespace velmar {

// A floating bar near the bottom of a window (a banner: near its top) with a message in bold,
// size 15, and one action that closes it. Each bar has a source (who shows it; empty for plain
// callers): a new bar replaces only the bar of its own source, so bars of other sources stay and
// stack, the newest furthest from the window's edge. Each bar's timer removes only that bar.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int margin = 16;
    static constexpr int spacing = 8;

    static SnackBar* showSnackBar(const QString& text, QWidget* context,
                                  std::chrono::seconds duration, const QString& actionText,
                                  TimerSource& timers = TimerSource::system(),
                                  const QString& source = {});

    // How settings errors reach the user: the message for 6 s, with an "ok" that only closes the
    // bar.
    static SnackBar* showError(QWidget* context, const QString& message,
                               TimerSource& timers = TimerSource::system());

    // The banner at the top of the window, in the colour of its kind, with an "ok", for 6 s unless
    // told otherwise.
    static constexpr QRgb infoColour = 0xFF2196F3;
    static constexpr QRgb errorColour = 0xFFFF5252;
    static constexpr std::chrono::seconds bannerDuration{6};
    static SnackBar* showBanner(QWidget* context, const QString& message, QRgb colour,
                                TimerSource& timers = TimerSource::system(),
                                const QString& source = {},
                                std::chrono::seconds duration = bannerDuration);

    // The newest snack bar showing in window, or nullptr.
    static SnackBar* current(const QWidget* window);
    // The snack bar of `source` showing in window, or nullptr.
    static SnackBar* current(const QWidget* window, const QString& source);
    // The snack bars showing in window, oldest first.
    static QList<SnackBar*> shown(const QWidget* window);
    // Removes the snack bar of `source` from the window of `context`, if one shows.
    static void removeSource(const QWidget* context, const QString& source);

    QString text() const;
    const QString& source() const { return _source; }
    bool atTop() const { return _atTop; }
    QPushButton* actionButton() const { return _action; }

    // Removes the bar from its window.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(const QString& text, const QString& actionText, const QString& source,
             QWidget* window);
    // Lays out the bars showing in window: each edge's bars stacked from that edge, oldest first.
    static void placeAll(const QWidget* window);

    QLabel* _label;
    QPushButton* _action;
    QString _source;
    bool _atTop = false;
};

} // namespace velmar
