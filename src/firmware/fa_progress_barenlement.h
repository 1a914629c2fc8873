#pragma once

#include <QString>

namespace velmar {

// The progress area at the top of the main column, shown while `flahStarted` is true. The
// firmware transfer and the self-update drive it; the page draws it.
struct FAProgressBarenlement {
    static constexpr auto WAITING_TEXT = "wait for starting the flash process";

    double currentValueInternal = 1; // bytes taken so far
    double currentValue = 0.01;      // 0..1 drawn by the bar
    double maxValue = 100;           // the total in bytes
    QString progressText = QString::fromLatin1(WAITING_TEXT);
    bool flahStarted = false;

    friend bool operator==(const FAProgressBarenlement&, const FAProgressBarenlement&) = default;
};

} // namespace velmar
