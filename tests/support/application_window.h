#pragma once

#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"

#include <memory>

namespace velmar::test {

// The main window as the program builds it, at 1280 x 800 and shown: each build a main view
// behind the theme's wrapper.
inline std::unique_ptr<RestartableRoot> showApplicationWindow(const StartupServices& startup) {
    auto root = std::make_unique<RestartableRoot>(
        [startup] { return std::make_unique<StartUpWid>(std::make_unique<MainView>(startup)); });
    root->resize(1280, 800);
    root->show();
    return root;
}

// The window's main view, or null between builds.
inline MainView* mainViewOf(const RestartableRoot& root) {
    return root.findChild<MainView*>();
}

} // namespace velmar::test
