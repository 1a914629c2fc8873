#pragma once

#include "shell/ui/my_home_page.h"
#include "shell/ui/secondary_window_view.h"

#include <QStringList>

namespace velmar {

// Runs one instance of the program in the role its arguments choose (main application or
// secondary window) and returns its exit code. The application object must exist. Every main
// page the instance builds is made with `pageSetup`, every secondary window's content with
// `secondaryContent`.
int runProgram(const QStringList& arguments, const HomePageSetup& pageSetup = {},
               const SecondaryWindowContent& secondaryContent = {});

} // namespace velmar
