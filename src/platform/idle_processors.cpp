/*
 * Estimates how many processors are idle: one overload gathers the affinity count, online count
 * and load from the system, the other only calculates.
 */
#include "platform/idle_processors.h"

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace velmar {

int idleProcessors() {
    const int online = int(sysconf(_SC_NPROCESSORS_ONLN));
    cpu_set_t mask;
    CPU_ZERO(&mask);
    const int allowed = sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : online;
    double load = 0;
    // Without a load figure the processors count as busy: splitting then costs little.
    if (getloadavg(&load, 1) != 1)
        return 0;
    return idleProcessors(allowed, online, load);
}

int idleProcessors(int allowed, int online, double load) {
    if (allowed <= 0 || online <= 0)
        return 0;
    // With 4 allowed of 8 online and a load of 3, busy is 3 * 4 / 8 = 1.5, and 4 - 1.5 rounds down
    // to 2.
    const double busy = std::max(load, 0.0) * std::min(allowed, online) / online;
    return int(std::floor(std::max(allowed - busy, 0.0)));
}

} // namespace velmar
