#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace velmar {

// Operating-system notifications with a title, a body and action buttons. The Linux backend is
// FreedesktopNotifier; tests give a recording one.
class DesktopNotifier {
public:
    struct Action {
        QString key;   // handed back when the user chooses the action
        QString label; // the button text
    };
    // Runs with the key of the action the user chose.
    using ActionHandler = std::function<void(const QString& key)>;

    virtual ~DesktopNotifier() = default;

    // Runs when no notification service took a notification, so the caller can tell the user
    // another way.
    using NotShownHandler = std::function<void()>;

    // Shows one notification; `onAction` runs (on the caller's thread) when the user chooses one
    // of its actions. Without a notification service, or when it refuses, nothing is shown and
    // `onNotShown` runs (on the caller's thread, maybe later).
    virtual void show(const QString& title, const QString& body, const QList<Action>& actions,
                      ActionHandler onAction, NotShownHandler onNotShown = {}) = 0;
};

} // namespace velmar
