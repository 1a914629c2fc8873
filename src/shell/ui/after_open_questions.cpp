#include "shell/ui/after_open_questions.h"

#include "shell/ui/restartable_root.h"

#include <QApplication>
#include <QEvent>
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
        return;
    }
    new QuestionWatch(question, window);
}

} // namespace velmar
