#pragma once

#include "shell/timer_source.h"

#include <QColor>
#include <QFrame>

#include <chrono>

class QLabel;
class QPushButton;

namespace velmar {

// A floating bar near the bottom of a window with a message in bold, size 15, and one action that
// closes it, shown for the time it is given. Each bar has a source (who shows it; empty for plain
// callers): a new snack bar replaces only the snack bar of its own source, so bars of other sources
// stay and stack, the newest furthest from the window's edge.
// A banner, at the top, is a notice with an "ok": it stays until its "ok" is pressed, and no
// later bar replaces it. A later banner stacks under those not yet acknowledged (one of the same
// source and text shows once); at most MAX_BANNERS show at a time, and further ones wait, in
// their order, until the ones before them are acknowledged; the lowest one shown says how many
// wait ("2 more"). The banners shown take room of their own at the window's top: the window's top
// inset grows by their stack, so that the content its layout holds, and the toasts, lie below them
// and none is covered while its "ok" waits to be found.
// In the window's Tab order the bars stand where they stand on the screen: the banners' "ok"s
// first, top first, then the window's other controls, then the snack bars' actions at the bottom.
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

    // The banner at the top of the window, in the colour of its kind, with an "ok"; the one
    // already there when the same source told the same before.
    static constexpr QRgb infoColour = 0xFF2196F3;
    static constexpr QRgb errorColour = 0xFFFF5252;
    static constexpr int MAX_BANNERS = 3;
    static SnackBar* showBanner(QWidget* context, const QString& message, QRgb colour,
                                const QString& source = {});
    // The banner of `source` with `message` in window, shown or waiting for room; nullptr once
    // it has been acknowledged.
    static SnackBar* banner(const QWidget* window, const QString& source, const QString& message);

    // The newest snack bar showing in window, or nullptr.
    static SnackBar* current(const QWidget* window);
    // The snack bar of `source` showing in window, or nullptr.
    static SnackBar* current(const QWidget* window, const QString& source);
    // The snack bars showing in window, oldest first.
    static QList<SnackBar*> shown(const QWidget* window);
    // Removes the snack bar of `source` from the window of `context`, if one shows; a banner
    // stays until it is acknowledged.
    static void removeSource(const QWidget* context, const QString& source);

    // The room the banners shown take at the top of `window`, which its content gives up to them.
    static int roomAtTop(const QWidget* window);
    // Puts the actions of the bars shown in `window` in their places in its Tab order. A control
    // made later goes to the end of the window's focus chain, past them: whoever moves the focus
    // along the chain calls this first.
    static void placeInTabOrder(QWidget* window);

    QString text() const;
    // Tells `text` instead, in the same place.
    void setText(const QString& text);
    const QString& source() const { return _source; }
    bool atTop() const { return _atTop; }
    QPushButton* actionButton() const { return _action; }

    // Removes the bar from its window.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab from the bar's action, in the window's order.
    bool focusNextPrevChild(bool next) override;

private:
    SnackBar(const QString& text, const QString& actionText, const QString& source,
             QWidget* window);
    // Shows the banners waiting in window while fewer than MAX_BANNERS show, then lays out the
    // bars showing: each edge's bars stacked from that edge, oldest first, the lowest banner
    // telling how many wait; and gives the window's top inset the banners' room.
    static void placeAll(QWidget* window);
    static void showWaitingBanners(const QWidget* window);

    QLabel* _label;
    QLabel* _waitingCount;
    QPushButton* _action;
    QString _source;
    bool _atTop = false;
    // A banner made while MAX_BANNERS showed: hidden until one of them is acknowledged.
    bool _waiting = false;
};

} // namespace velmar
