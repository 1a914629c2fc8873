#pragma once

#include "shell/ui/secondary_window_view.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace velmar {

// Runs one instance of the program in the role its arguments choose (main application or
// secondary window) and returns its exit code. The application object must exist. Every main
// page the instance builds (one per start and restart) is made by `makeHomePage`.
using HomePageFactory = std::function<QWidget*(QWidget* parent)>;
// Every secondary window's content is made with `secondaryContent`.
int runProgram(const QStringList& arguments, HomePageFactory makeHomePage,
               const SecondaryWindowContent& secondaryContent = {});

} // namespace velmar
