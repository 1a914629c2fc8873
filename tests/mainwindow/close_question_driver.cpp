// One application instance for the close tests: the program's start and close (runProgram) as
// the application composes it (applicationStartup), on the settings file given, with its box on
// the TCP port given and the window's own close question. Once the page has greeted its box, the
// driver brings about what the case names, asks to close the window and, while "Do you want to
// close?" is open, answers "Yes" once the case's moment has come. It prints on stdout, one a line
// after "@ " (the program prints lines of its own), "greeted" once the page has greeted its box,
// "asked" once the question is open, "shown <object name>: <title>" for every window that comes up
// after that, "closed" once the window closes, and "ended <exit code>" once the program's event
// loop has ended.
//
// Cases, all brought about while the question is open:
//   summary  <file> is dropped; its import ends, and its summary waits behind the question
//   reading  <file> is dropped while every worker is busy: it is still being read at "Yes"
//   notice   a notice of the page comes
// and one without the question, for an X server without a window manager, where no window takes
// the keyboard unless it asks for it:
//   focus    <file> is dropped on the active window. Once its summary is up, the driver prints
//            "summary active" or "summary inactive" and "focus <text of the focused button>";
//            then the page is built again, and it prints the first line again with "after the
//            restart"; then a Return goes where the keyboard's keys go, and it prints "read" when
//            the summary took it, and "restarts <count>". The program then ends.
//
// Usage: close_question_driver <settings file> <box TCP port> <case> [<file>]
#include "boxlink/appl_port.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/ui/application_startup.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "shell/ui/main_view.h"
#include "shell/ui/program.h"
#include "shell/ui/restartable_root.h"
#include "support/fake_box_context.h"
#include "support/held_pool_threads.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"

#include "application_page_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

using namespace velmar;

namespace {

void say(const QString& line) {
    QTextStream(stdout) << "@ " << line << Qt::endl;
}

RestartableRoot* mainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* root = qobject_cast<RestartableRoot*>(window))
            return root;
    return nullptr;
}

// Tells every window that comes up once the close question is open.
class ShownAfterQuestion : public QObject {
public:
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (asked && event->type() == QEvent::Show && widget && widget->isWindow())
            say(QStringLiteral("shown %1: %2").arg(widget->objectName(), widget->windowTitle()));
        return false;
    }
};

// Steps through the case on the page the window shows, once every 10 ms.
class Script : public QObject {
public:
    Script(QString which, QString file, test::ManualTimerSource& timers)
        : _case(std::move(which)), _file(std::move(file)), _timers(timers) {
        connect(&_tick, &QTimer::timeout, this, &Script::step);
        _tick.start(10);
    }

    ShownAfterQuestion shown;
    std::optional<test::HeldPoolThreads> held;

private:
    void step() {
        RestartableRoot* root = mainWindow();
        if (!root)
            return;
        if (!_page) {
            auto* view = root->findChild<MainView*>();
            if (view && view->startupDone() && view != _splashTimed) {
                _splashTimed = view;
                _timers.advance(MainView::splashDuration);
            }
            auto* page = view ? qobject_cast<MyHomePage*>(view->page()) : nullptr;
            if (!page || !page->state().boxGreeted())
                return;
            _page = page;
            say(QStringLiteral("greeted"));
            if (_phase > 0)
                return; // the page built again
            connect(root, &RestartableRoot::closing, this,
                    [] { say(QStringLiteral("closed")); });
            if (_case == QLatin1String("focus")) {
                root->activateWindow();
                return;
            }
            // The question runs its own event loop, in which the script goes on.
            QTimer::singleShot(0, root, &QWidget::close);
            return;
        }
        if (_case == QLatin1String("focus"))
            return focusStep(*root);
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question || question->windowTitle() != QLatin1String("Do you want to close?") ||
            !question->isVisible())
            return;
        if (!std::exchange(_caseBegun, true)) {
            say(QStringLiteral("asked"));
            shown.asked = true;
            if (_case == QLatin1String("summary")) {
                _page->dropHandler().onFilesDropped({_file});
                return;
            }
            if (_case == QLatin1String("notice")) {
                emit _page->state().messageRequested(
                    QStringLiteral("Demo database"),
                    QStringLiteral("A notice that came while the question was open."));
                return;
            }
            // Its read waits for a worker, and "Yes" comes at once: nothing is drawn meanwhile,
            // which would wait for the workers too.
            held.emplace();
            _page->dropHandler().onFilesDropped({_file});
        }
        // The import has ended behind the question: its summary is made and waits.
        if (_case == QLatin1String("summary") &&
            !root->findChild<QWidget*>(QStringLiteral("settingsImportSummary")))
            return;
        _tick.stop();
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("Yes"))
                button->click();
    }

    // A summary that does not take the keyboard has had this long to get it.
    static constexpr int ACTIVATION_TICKS = 300;

    QWidget* summary(const RestartableRoot& root) const {
        auto* shown = root.findChild<QWidget*>(QStringLiteral("settingsImportSummary"));
        return shown && shown->isVisible() ? shown : nullptr;
    }

    void focusStep(RestartableRoot& root) {
        switch (_phase) {
        case 0: // the main window has the keyboard
            if (!root.isActiveWindow())
                return;
            _page->dropHandler().onFilesDropped({_file});
            ++_phase;
            return;
        case 1:
        case 3: // the summary is up, and takes the keyboard or not
            if (!summary(root) ||
                (!summary(root)->isActiveWindow() && ++_waited < ACTIVATION_TICKS))
                return;
            say(QStringLiteral("summary %1%2")
                    .arg(summary(root)->isActiveWindow() ? "active" : "inactive",
                         _phase == 3 ? " after the restart" : ""));
            if (_phase == 1) {
                auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                say(QStringLiteral("focus %1").arg(focused ? focused->text() : QString()));
                connect(&root, &RestartableRoot::rebuilt, this, [this] { ++_restarts; });
                _page->state().restartAppl(false);
                _page = nullptr;
                _waited = 0;
                ++_phase;
                return;
            }
            if (QWindow* keys = QGuiApplication::focusWindow())
                QTest::keyClick(keys, Qt::Key_Return);
            _waited = 0;
            ++_phase;
            return;
        case 2: // built again, its box greeted (the script found the page anew)
            ++_phase;
            return;
        default:
            if (summary(root) && ++_waited < ACTIVATION_TICKS)
                return;
            say(summary(root) ? QStringLiteral("unread") : QStringLiteral("read"));
            say(QStringLiteral("restarts %1").arg(_restarts));
            _tick.stop();
            QCoreApplication::exit(0);
        }
    }

    QString _case;
    QString _file;
    int _phase = 0;
    int _waited = 0;
    int _restarts = 0;
    test::ManualTimerSource& _timers;
    QTimer _tick;
    QPointer<MainView> _splashTimed;
    QPointer<MyHomePage> _page;
    bool _caseBegun = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4 || !PrefService::init(arguments.at(1)))
        return 2;
    const quint16 boxPort = arguments.at(2).toUShort();

    test::ScriptedImportDialogs dialogs;
    test::FakeBoxLinkContext context;
    test::ManualTimerSource timers;
    SharedFilterText filterText;
    HomePageSetup page = test::applicationPageSetup(dialogs, context, timers, filterText, boxPort);
    // The page's own notices and the window's own close question.
    page.dialogs = nullptr;
    page.confirmClose = {};
    StartupServices startup = applicationStartup(std::move(page));

    Script script(arguments.at(3), arguments.value(4), timers);
    application.installEventFilter(&script.shown);
    // Once the imports have taken the program's end: a held read ends after it.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &script,
                     [&script] { script.held.reset(); });
    const int exitCode = runProgram({QStringLiteral("velmar")}, std::move(startup));
    say(QStringLiteral("ended %1").arg(exitCode));
    return exitCode;
}
