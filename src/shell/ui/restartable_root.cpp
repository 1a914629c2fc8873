#include "shell/ui/restartable_root.h"

#include "shell/job_before_close.h"
#include "shell/ui/show_toast.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPixmapCache>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velmar {

RestartableRoot::RestartableRoot(Builder builder, QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

RestartableRoot* RestartableRoot::of(const QWidget* widget) {
    return widget ? qobject_cast<RestartableRoot*>(widget->window()) : nullptr;
}

void RestartableRoot::setCloseRequestHandler(CloseRequestHandler handler) {
    _closeRequestHandler = std::move(handler);
}

void RestartableRoot::setTabHandler(TabHandler handler) {
    _tabHandler = std::move(handler);
}

bool RestartableRoot::focusNextPrevChild(bool next) {
    const QWidget* from = QApplication::focusWidget();
    if (_tabHandler && !_inTabHandler && from && !(_content && _content->isAncestorOf(from))) {
        const QScopedValueRollback handling(_inTabHandler, true);
        if (_tabHandler(next))
            return true;
    }
    return QWidget::focusNextPrevChild(next);
}

namespace {

// Long enough to read a file's name; a further close request shows it again.
constexpr int CLOSING_TOAST_SECONDS = 8;

} // namespace

void RestartableRoot::closeEvent(QCloseEvent* event) {
    if (_waitingForJob) {
        // Agreed already: the window goes once the job has ended.
        ShowToast::showToast(_jobBeforeClose->closingText(), this, CLOSING_TOAST_SECONDS);
        event->ignore();
        return;
    }
    if (!std::exchange(_closeAgreed, false) && !_unattended) {
        // A copy: while its question is open a new content may install its own handler, and the
        // asking one must live until it has answered.
        const CloseRequestHandler handler = _closeRequestHandler;
        if (handler && !handler()) {
            event->ignore();
            return;
        }
        if (_jobBeforeClose && _jobBeforeClose->jobRunning()) {
            waitForJobThenClose();
            event->ignore();
            return;
        }
    }
    // From here on nothing of the window comes back, whatever waited behind its question.
    _closed = true;
    emit closing();
    event->accept();
    emit closed();
}

void RestartableRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _closed = false;
}

bool RestartableRoot::closeUnattended() {
    _unattended = true;
    if (_waitingForJob)
        return true;
    if (_jobBeforeClose && _jobBeforeClose->jobRunning()) {
        waitForJobThenClose();
        return true;
    }
    return close();
}

void RestartableRoot::waitForJobThenClose() {
    _waitingForJob = true;
    ShowToast::showToast(_jobBeforeClose->closingText(), this, CLOSING_TOAST_SECONDS);
    _jobBeforeClose->whenJobEnded(this, [this](bool succeeded) {
        _waitingForJob = false;
        // After a failure, which whoever started the job tells, the question is asked again:
        // closing now may discard what the job did not write.
        _closeAgreed = succeeded || _unattended;
        QTimer::singleShot(0, this, &QWidget::close);
    });
}

void RestartableRoot::restart() {
    if (_restartPending || _closed)
        return;
    _restartPending = true;
    emit restartAsked();
    QTimer::singleShot(0, this, [this] {
        _restartPending = false;
        // Closed meanwhile: a new content would link to its box and show its windows.
        if (!_closed)
            rebuild();
    });
}

void RestartableRoot::rebuild() {
    if (_content) {
        delete _content;
        // Qt's pixmap cache keeps what the content's icons drew under the icons' own pictures,
        // which went with it: nothing looks those up again, yet they would stay until the cache's
        // limit pushed them out. The content built next draws what it shows anew.
        QPixmapCache::clear();
    }
    std::unique_ptr<QWidget> content = _builder();
    _content = content.release();
    layout()->addWidget(_content);
    // The keyboard rests on the window itself, on none of its controls: a Return or a Space
    // pressed as the content is built again (meant for the button that asked for the restart, or
    // for a message over the window) acts on nothing, and Tab goes to the first control.
    setFocus(Qt::OtherFocusReason);
    emit rebuilt(_content);
}

} // namespace velmar
