#pragma once

#include "mainwindow/ui/my_home_page.h"
#include "shell/ui/main_view.h"

namespace velmar {

// The main application as the program composes it: `page` completed with what outlives the
// page's rebuilds (the card model prepared beside the splash, the trace recording with the file
// being saved, the settings imports) where it holds none, and the start-up services that build it
// behind the splash with the bus model pre-loaded and its card model prepared. The services time
// the splash with the page's timers. The closing window waits for a trace file being saved.
StartupServices applicationStartup(HomePageSetup page);

} // namespace velmar
