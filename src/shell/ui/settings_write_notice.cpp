/*
 * Links PrefService's failed writes to what the user sees of them. A failure during the run
 * arrives through a listener and becomes a snack bar; the window's closing signal starts a last
 * flush, followed by questions for as long as something stays unwritten.
 */
#include "shell/ui/settings_write_notice.h"

#include "shell/pref_service.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmar {

namespace {

constexpr std::chrono::seconds noticeDuration{6};

} // namespace

SettingsWriteNotice::SettingsWriteNotice(RestartableRoot& window, TimerSource& timers,
                                         RetryQuestion askToRetry)
    : _window(window), _timers(timers), _askToRetry(std::move(askToRetry)) {
    PrefService::setWriteFailureListener([this](const QString& notice) { showFailure(notice); });
    connect(&window, &RestartableRoot::closing, this, &SettingsWriteNotice::windowClosing);
}

SettingsWriteNotice::~SettingsWriteNotice() {
    // The listener holds a bare this, so it must be gone before the object is.
    PrefService::setWriteFailureListener({});
}

void SettingsWriteNotice::showFailure(const QString& notice) {
    SnackBar::showSnackBar(notice, &_window, noticeDuration, QStringLiteral("ok"), _timers,
                           QString::fromLatin1(SOURCE));
}

void SettingsWriteNotice::windowClosing() {
    // Written first, so that the question is asked only about changes the file has just refused.
    PrefService::flush();
    // Told to end without asking: whoever closes the window so tells what the file did not take.
    if (_window.closesUnattended())
        return;
    // The notice is fetched anew after each attempt, so a different failure brings its own text.
    // The loop ends when nothing is unwritten or the user gives up.
    while (const std::optional<QString> notice = PrefService::unwrittenNotice()) {
        if (!_askToRetry(&_window, *notice))
            return;
        PrefService::flush();
    }
}

bool SettingsWriteNotice::askWithMessageBox(QWidget* window, const QString& notice) {
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Settings not saved"), notice,
                         QMessageBox::NoButton, window);
    QPushButton* retry = question.addButton(QStringLiteral("Try again"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("Close without saving"), QMessageBox::RejectRole);
    // Only a click gives the settings up: Enter and Escape try again.
    question.setDefaultButton(retry);
    // Closing the box from its title bar counts as this button too.
    question.setEscapeButton(retry);
    question.exec();
    return question.clickedButton() == retry;
}

} // namespace velmar
