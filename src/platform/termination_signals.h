#pragma once

#include <QObject>
#include <QString>

#include <csignal>
#include <iterator>

class QSocketNotifier;

namespace velmar {

// The signals that ask the program to end, SIGTERM (a logout, a shutdown, kill), SIGINT (Ctrl+C in
// its terminal) and SIGHUP (its terminal gone), told as a Qt signal on the thread that made this
// object once its event loop runs, instead of ending the program at once. A signal that was
// ignored when the object was made (nohup, a shell's background job) stays ignored. The former
// handling comes back when the object goes. One object at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether `number` is told rather than ignored.
    bool handles(int number) const;

    // "SIGTERM", "SIGINT" or "SIGHUP".
    static QString name(int number);

signals:
    void received(int number);

private:
    void readPending();

    static constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction _former[std::size(SIGNALS)] = {};
    bool _handled[std::size(SIGNALS)] = {};
    // What the handler writes to and the event loop reads from.
    int _pipe[2] = {-1, -1};
    QSocketNotifier* _notifier = nullptr;
};

} // namespace velmar
