#pragma once

namespace velmar {

// The processors this process may run on (its affinity mask) that other work leaves idle: their
// count less their share of the system's load over the last minute, spread evenly over the online
// processors. A guess for work that could be split over threads: on processors kept busy
// elsewhere the threads take turns instead of running side by side, and the split only costs.
int idleProcessors();

// The same from its figures: `allowed` processors of `online`, and the system's `load` average.
int idleProcessors(int allowed, int online, double load);

} // namespace velmar
