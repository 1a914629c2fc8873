#pragma once

#include <functional>

namespace velmar {

// The six box-setting dialogs the app bar and the main menu open. The page is handed them once it
// exists; an opener left empty makes its control do nothing.
struct BoxSettingOpeners {
    std::function<void()> buildMode;           // "VELMARBOX mode"
    std::function<void()> buildConnectionMode; // "Connection mode"
    std::function<void()> buildCanChannel;     // the channel icon (CAN)
    std::function<void()> buildLinScheduler;   // the schedule icon (LIN)
    std::function<void()> buildLinNad;         // "select NAD" (LIN)
    std::function<void()> buildActions;        // "start Action"

    static void open(const std::function<void()>& opener) {
        if (opener)
            opener();
    }
};

} // namespace velmar
