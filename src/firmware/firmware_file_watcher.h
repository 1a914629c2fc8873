#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace velmar {

class FirmwareImageFlow;
class TimerSource;

// The watched firmware image (listenFile): when BIN_WATCHFILE names an existing file at the page's
// start, the file is polled; once a change has settled (size and time unchanged over one poll
// interval) the user is asked, unless FIRMWARE_PREF_TAG is true, and on "OK" the image is signed
// and sent. Every change asks: a change that settles while the question is open is asked about
// after the answer, never taken as "OK". A change that settles while an image is being signed or
// a transfer runs waits until it has ended, so there is never a second transfer at once.
class FirmwareFileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int POLL_INTERVAL_MS = 1000;
    // Asks "do you want to update?" (openDialogFlash) and calls back exactly once, true for "OK".
    using Question = std::function<void(std::function<void(bool)> answer)>;

    FirmwareFileWatcher(FirmwareImageFlow& flow, Question openDialogFlash,
                        QObject* parent = nullptr);

    // Replaces the timers of the polls, for tests.
    void setTimerSource(TimerSource& timers) { _timers = &timers; }

    // Starts watching when the setting names an existing file; true when it does. A second call
    // that finds a file watches it instead of the first.
    bool listenFile();
    bool isWatching() const { return _watching; }
    const QString& watchedPath() const { return _path; }

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    void schedulePoll(quint64 watch);
    void poll();
    void changeSettled();
    void flash();

    FirmwareImageFlow& _flow;
    Question _openDialogFlash;
    TimerSource* _timers;
    bool _watching = false;
    quint64 _watch = 0; // counts the listenFile() calls that started a watch
    QString _path;
    Stamp _seen;           // the content last acted on (or found at the start)
    Stamp _lastPoll;       // the stamp of the previous poll
    bool _pending = false; // a settled change waits for the question or the transfer
    bool _flashQuestionOpen = false;
};

} // namespace velmar
