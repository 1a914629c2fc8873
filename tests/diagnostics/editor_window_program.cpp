// A secondary window with its real content (the data-block editor of its entry, under the host
// that links it to the main window), started like the real one as ["multi_window", id, JSON],
// with a stand-in for its user. The settings file and a report file are named by the environment
// (EDITOR_WINDOW_SETTINGS, EDITOR_WINDOW_REPORT). At its start the user types 42 into the first
// field and does not save; once the link to the main window has ended, the user reads the
// window's notice, saves with "save data" and closes the window. The report gets one line a step:
// "pid <process id>", "edited <field text>", "notice <the notice shown>", "saved".
#include "diagnostics/ui/diagnose_window_host.h"
#include "shell/pref_service.h"
#include "shell/program_arguments.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto role = velmar::parseProgramArguments(QCoreApplication::arguments().mid(1));
    const auto* window = std::get_if<velmar::SecondaryWindowRole>(&role);
    if (!window)
        return 2;
    velmar::PrefService::init(qEnvironmentVariable("EDITOR_WINDOW_SETTINGS"));
    QFile report(qEnvironmentVariable("EDITOR_WINDOW_REPORT"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return 3;
    const auto say = [&report](const QString& line) {
        report.write(line.toUtf8() + '\n');
        report.flush();
    };
    say(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()));

    const std::unique_ptr<QWidget> content(velmar::makeDiagnoseWindowContent(*window, nullptr));
    content->show();
    auto* host = qobject_cast<velmar::DiagnoseWindowHost*>(content.get());
    auto* field = content->findChild<QLineEdit*>(QStringLiteral("entry0"));
    auto* save = content->findChild<QAbstractButton*>(QStringLiteral("save"));
    auto* notice = content->findChild<QLabel*>(QStringLiteral("linkNotice"));
    if (!host || !field || !save || !notice)
        return 4;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("42"));
    say(QStringLiteral("edited ") + field->text());

    QObject::connect(&host->client(), &velmar::WindowClient::disconnectedFromMainWindow, [&] {
        say(QStringLiteral("notice ") + (notice->isVisible() ? notice->text() : QString()));
        save->click();
        say(QStringLiteral("saved"));
        content->close();
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
