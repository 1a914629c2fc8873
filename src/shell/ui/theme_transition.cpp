/*
 * Covers a visible window with a grabbed picture of itself, lets the caller's function change the
 * look beneath, then fades the picture out.
 */
#include "shell/ui/theme_transition.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace velmar {

QWidget* ThemeTransition::run(QWidget* window, const std::function<void()>& switchTheme,
                              TimerSource& timers) {
    if (!window || !window->isVisible()) {
        switchTheme();
        return nullptr;
    }
    auto* oldLook = new QLabel(window);
    oldLook->setObjectName(QStringLiteral("themeTransition"));
    oldLook->setPixmap(window->grab());
    oldLook->setGeometry(window->rect());
    oldLook->setAttribute(Qt::WA_TransparentForMouseEvents);
    oldLook->show();
    oldLook->raise();

    // The grab has to come before this call, or the picture would already show the new look.
    switchTheme();

    auto* fade = new QGraphicsOpacityEffect(oldLook);
    oldLook->setGraphicsEffect(fade);
    // As a child of the picture, the animation goes with it if the picture is deleted first.
    auto* animation = new QPropertyAnimation(fade, "opacity", oldLook);
    animation->setDuration(int(duration.count()));
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    timers.singleShot(duration, oldLook, [oldLook] { oldLook->deleteLater(); });
    return oldLook;
}

} // namespace velmar
