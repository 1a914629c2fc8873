#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace velmar::test {

// A child process that leads a session of its own, so that ending it ends everything it started
// as well: xvfb-run, ended alone, leaves its X server and its program running. The destructor
// ends the whole session, so a failed assertion leaves nothing behind either.
class SessionProcess : public QProcess {
public:
    SessionProcess() {
        setChildProcessModifier([] { ::setsid(); });
        // Kept past the leader's end: its X server may outlive it.
        connect(this, &QProcess::started, [this] { _session = static_cast<pid_t>(processId()); });
    }
    ~SessionProcess() override {
        disconnect(); // the receivers of its output may be gone already
        endSession();
    }

    // Asks every process of the session to end (SIGTERM), waits up to `graceMs` for them, then
    // kills what is left.
    void endSession(int graceMs = 5000) {
        const pid_t session = std::exchange(_session, 0);
        if (session <= 0)
            return;
        ::kill(-session, SIGTERM);
        waitForFinished(graceMs);
        const QDeadlineTimer deadline(graceMs);
        while (hasLiveMember(session) && !deadline.hasExpired())
            QThread::msleep(20);
        ::kill(-session, SIGKILL);
        waitForFinished(graceMs);
        const QDeadlineTimer killDeadline(graceMs);
        while (hasLiveMember(session) && !killDeadline.hasExpired())
            QThread::msleep(20);
    }

    // Whether a process of process group `group` is still running (not a zombie awaiting its
    // parent's wait).
    static bool hasLiveMember(pid_t group) {
        if (::kill(-group, 0) != 0)
            return false;
        const QDir proc(QStringLiteral("/proc"));
        const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isProcess = false;
            entry.toInt(&isProcess);
            if (!isProcess)
                continue;
            QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid pgrp ...", where the name may hold spaces and parentheses.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[0] != "Z" && fields[2].toInt() == group)
                return true;
        }
        return false;
    }

private:
    pid_t _session = 0;
};

} // namespace velmar::test
