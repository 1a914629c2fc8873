#pragma once

#include "shell/timer_source.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace velmar {

// Animates a window from its look before a theme switch to its look after it: a picture of the
// old look lies over the window and fades out in 200 ms. The picture takes no pointer input and
// is removed when the program's time source says the 200 ms are over, also when the fade could
// not run.
class ThemeTransition {
public:
    static constexpr std::chrono::milliseconds duration{200};

    // Takes the picture of window, runs switchTheme and fades the picture out; the overlay is
    // returned (it deletes itself at the end), or nullptr when window is not shown, in which
    // case switchTheme just runs.
    static QWidget* run(QWidget* window, const std::function<void()>& switchTheme,
                        TimerSource& timers = TimerSource::system());
};

} // namespace velmar
