#pragma once

namespace velmar {

struct StartupServices;

// Lends the start-up of the main application what lives above the shell: the bus model's
// pre-load, the first-start installation (once per version; programs it cannot find are told in
// a toast) and the reset dialog that a double click on the splash's title opens.
void addStartupHooks(StartupServices& startup);

} // namespace velmar
