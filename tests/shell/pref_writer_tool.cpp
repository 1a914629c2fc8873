// A second program instance for the settings tests: binds the settings file given as the first
// argument, stores the text of the third argument under the key given as the second and, when a
// fourth argument is given, prints the text stored under that key. It leaves the write to the
// store's exit hook, as the program does.
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return 2;
    velmar::PrefService::init(arguments.at(1));
    velmar::PrefService::setString(arguments.at(2), arguments.at(3));
    if (arguments.size() == 5)
        QTextStream(stdout) << velmar::PrefService::getString(arguments.at(4)).value_or("(absent)");
    return 0;
}
