#pragma once

#include "shell/ui/main_view.h"
#include "shell/ui/secondary_window_view.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace velmar {

// Runs one instance of the program in the role its arguments choose (main application or
// secondary window) and returns its exit code. The application object must exist. Every main
// view the instance builds (one per start and restart) starts up with `startup`
// (StartupServices::standard with the composing floor's page factory and hooks).
// Every secondary window's content is made with `secondaryContent`.
int runProgram(const QStringList& arguments, StartupServices startup,
               const SecondaryWindowContent& secondaryContent = {});

} // namespace velmar
