#include "shell/ui/restartable_root.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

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

void RestartableRoot::closeEvent(QCloseEvent* event) {
    // A copy: while its question is open a new content may install its own handler, and the
    // asking one must live until it has answered.
    const CloseRequestHandler handler = _closeRequestHandler;
    if (handler && !handler()) {
        event->ignore();
        return;
    }
    emit closing();
    event->accept();
}

void RestartableRoot::restart() {
    if (_restartPending)
        return;
    _restartPending = true;
    QTimer::singleShot(0, this, [this] {
        _restartPending = false;
        rebuild();
    });
}

void RestartableRoot::rebuild() {
    delete _content;
    std::unique_ptr<QWidget> content = _builder();
    _content = content.release();
    layout()->addWidget(_content);
    emit rebuilt(_content);
}

} // namespace velmar
