#include "shell/ui/after_open_questions.h"

#include "shell/ui/restartable_root.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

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

// Lives with a shown window that has taken the keyboard: a modal dialog that comes up while the
// window has it (an import's progress over a page being built again) takes it, and once the last
// such dialog has gone the keyboard comes back to this window. The window system would hand it to
// the window behind, or to none, and a Return or a Space meant for this window would reach a
// control behind it.
class KeyboardBack : public QObject {
public:
    explicit KeyboardBack(QWidget* window) : QObject(window), _window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (!dialog || dialog == _window || !dialog->isWindow() || !dialog->isModal())
            return false;
        _over.removeAll(nullptr);
        if (event->type() == QEvent::Show) {
            if (!_over.contains(dialog) && (_window->isActiveWindow() || !_over.isEmpty()))
                _over.append(dialog);
        } else if (_over.removeAll(dialog) > 0 && _over.isEmpty()) {
            // Once the dialog is hidden, and the window system has handed the keyboard on.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_over.isEmpty() && _window->isVisible()) {
                        _window->raise();
                        _window->activateWindow();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* _window;
    // The modal dialogs over the window behind that took the keyboard from this one, in turn.
    QList<QPointer<QWidget>> _over;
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
