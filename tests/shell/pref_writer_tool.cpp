// A second program instance for the settings tests: binds the settings file given as the first
// argument and stores the text of the third argument under the key given as the second.
#include "shell/pref_service.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    velmar::PrefService::init(arguments.at(1));
    velmar::PrefService::setString(arguments.at(2), arguments.at(3));
    return 0;
}
