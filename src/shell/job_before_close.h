#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velmar {

// A job the user started that closing the window must not cut short (a trace file being written):
// once the user has agreed to close, the window stays until the job has ended, and closes then.
// Whoever runs such jobs implements it and outlives the window.
class JobBeforeClose {
public:
    virtual ~JobBeforeClose() = default;

    // Whether a job runs now.
    virtual bool jobRunning() const = 0;
    // What the window says while it waits for the running job, e.g. "The window closes once
    // messageData_14_03_22_123.csv is written."
    virtual QString closingText() const = 0;
    // Calls `ended(succeeded)` once, on the user-interface thread, when the job running now has
    // ended: `succeeded` false when it failed (whoever started it tells the failure). Nothing once
    // `context` has gone.
    virtual void whenJobEnded(QObject* context, std::function<void(bool succeeded)> ended) = 0;
    // Gives the running job up now, when the program must end before it can: it leaves nothing
    // half done behind and ends (as whenJobEnded tells; failed unless it was done meanwhile).
    // Returns what was given up, for the user (e.g. "trace data not saved to
    // /home/me/Velmar_data/DataRocorded/messageData_14_03_22_123.csv"); empty when nothing was.
    virtual QString abandonJob() = 0;
};

} // namespace velmar
