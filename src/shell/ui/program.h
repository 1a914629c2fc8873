#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

namespace velmar {

// Runs one instance of the program in the role its arguments choose (main application or
// secondary window) and returns its exit code. The application object must exist. Every main
// page the instance builds (one per start and restart) is made by `makeHomePage`.
using HomePageFactory = std::function<QWidget*(QWidget* parent)>;
int runProgram(const QStringList& arguments, HomePageFactory makeHomePage);

} // namespace velmar
