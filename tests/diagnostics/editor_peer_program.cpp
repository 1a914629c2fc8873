// A second program instance with the UDS data-block editor of one entry, as a secondary window
// runs it: [settings file, entry name]. It prints "entry0=<value>" whenever its entries change
// (once on opening, then on every reload by its watcher), and reads commands from its input:
// "set <value>" types the value into entry 0 and saves, "poll" checks the file at once (as the
// watcher's tick does) and answers "polled", "quit" ends it.
#include "diagnostics/uds_block_editor.h"
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    velmar::PrefService::init(QString::fromLocal8Bit(argv[1]));
    velmar::DiagnoseInstance instance;
    velmar::UdsBlockEditor editor(QString::fromLocal8Bit(argv[2]), instance, {});
    auto report = [&editor] {
        if (!editor.entries().isEmpty())
            std::cout << "entry0=" << editor.entries().first().valueParameterDiagnose << std::endl;
    };
    QObject::connect(&editor, &velmar::DataBlockEditor::entriesChanged, report);
    if (!editor.open())
        return 3;
    report();

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            QCoreApplication::quit();
            return;
        }
        if (line.rfind("set ", 0) == 0) {
            editor.editField(0, QString::fromStdString(line.substr(4)));
            editor.saveAllToDisc();
            std::cout << "saved" << std::endl;
        } else if (line == "poll") {
            editor.watcher().poll();
            std::cout << "polled" << std::endl;
        }
    });
    return QCoreApplication::exec();
}
