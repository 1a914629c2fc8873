#include "shell/ui/after_open_questions.h"

#include "shell/ui/restartable_root.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velmar {

namespace {

// Lives with the waiting window; tries again once the modal dialog it watches is hidden.
class QuestionWatch : public QObject {
public:
    QuestionWatch(QWidget* question, QWidget* waiting) : QObject(waiting), _question(question) {
        question->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _question && event->type() == QEvent::Hide) {
            _question->removeEventFilter(this);
            // Once the hiding has ended, when the application no longer counts the question as
            // open.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    auto* waiting = static_cast<QWidget*>(parent());
                    deleteLater();
                    showAfterOpenQuestions(waiting);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> _question;
};

// Lives with a shown window that has taken the keyboard: when a modal dialog over the window
// behind it takes the keyboard from it (an import's progress over a page being built again), the
// keyboard comes back to it once that dialog has gone, where the window system would give it to
// the window behind, whose controls would take a Return or a Space meant for this one.
class KeyboardBack : public QObject {
public:
    explicit KeyboardBack(QWidget* window) : QObject(window), _window(window) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyboardBack::focusMoved);
    }

private:
    void focusMoved(QWindow* focus) {
        // Between two windows, or away from the application: nothing to decide yet.
        if (!focus)
            return;
        const bool own = focus == _window->windowHandle();
        const QWidget* behind =
            _window->parentWidget() ? _window->parentWidget()->window() : nullptr;
        if (!own && focus->modality() != Qt::NonModal) {
            // Taken by a modal dialog from this window, or from another that took it from this one.
            _takenByDialog = _takenByDialog || _hadFocus;
        } else if (_takenByDialog && behind && focus == behind->windowHandle()) {
            _takenByDialog = false;
            if (_window->isVisible()) {
                _window->raise();
                _window->activateWindow();
            }
        } else {
            _takenByDialog = false;
        }
        _hadFocus = own;
    }

    QWidget* _window;
    bool _hadFocus = true;
    bool _takenByDialog = false;
};

} // namespace

void showAfterOpenQuestions(QWidget* window) {
    if (const RestartableRoot* root = RestartableRoot::of(window->parentWidget());
        root && root->hasClosed()) {
        // The user closed the window: nothing of it comes back, and the program ends.
        window->deleteLater();
        return;
    }
    QWidget* question = QApplication::activeModalWidget();
    if (!question || question == window || !question->isVisible()) {
        window->show();
        // It takes the keyboard: a Return or a Space meant for it reaches nothing behind it.
        window->raise();
        window->activateWindow();
        new KeyboardBack(window);
        return;
    }
    new QuestionWatch(question, window);
}

} // namespace velmar
