#pragma once

#include <QStringList>

namespace velmar {

// Runs one instance of the program in the role its arguments choose (main application or
// secondary window) and returns its exit code. The application object must exist.
int runProgram(const QStringList& arguments);

} // namespace velmar
