// A program that imports settings files and quits through its event loop, as the application
// quits when its window closes, once every file has been read on its worker but before the event
// loop has stored what they bring: what the imports leave in the settings file when the program
// ends is what a test then finds there. The files after "--unread" are imported while every
// worker is busy: their reads have not begun when the program quits. The imports are made before
// the settings store, as the application makes them.
//
// Usage: settings_import_quit_program <settings file> <menu|dropped> <import file>...
//                                     [--unread <import file>...]
#include "firmware/settings_imports.h"
#include "shell/pref_service.h"
#include "support/held_pool_threads.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

using namespace velmar;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString origin = arguments.value(2);
    if (arguments.size() < 4 || (origin != "menu" && origin != "dropped")) {
        std::fputs("usage: settings_import_quit_program <settings file> <menu|dropped> "
                   "<import file>...\n",
                   stderr);
        return 2;
    }
    SettingsImports imports;
    if (!PrefService::init(arguments.at(1)))
        return 3;
    QStringList files = arguments.mid(3);
    const qsizetype unreadFrom = files.indexOf(QStringLiteral("--unread"));
    const QStringList unread = unreadFrom < 0 ? QStringList() : files.mid(unreadFrom + 1);
    if (unreadFrom >= 0)
        files.resize(unreadFrom);
    const auto start = [&](const QStringList& chosen) {
        for (const QString& file : chosen)
            imports.start(file,
                          origin == "menu" ? SettingsImports::Origin::Menu
                                           : SettingsImports::Origin::DroppedFile,
                          nullptr);
    };
    start(files);
    // The reads end on their workers; the event loop learns of them only once it runs, and the
    // quit is asked for right after: the loop ends before it stores a step.
    QThreadPool::globalInstance()->waitForDone();
    test::HeldPoolThreads held;
    start(unread);
    // Once the imports have taken the program's end: the unread files are read after it.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&held] { held.release(); });
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
