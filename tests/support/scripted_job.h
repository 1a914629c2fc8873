/*
 * Plays a running job whose end the test decides: callbacks left through whenJobEnded wait in a
 * list until end() or abandonJob() runs them with the outcome.
 */
#pragma once

#include "shell/job_before_close.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace velmar::test {

// A job that closing waits for, ended by the test (end) or given up (abandonJob, which counts).
class ScriptedJob : public QObject, public JobBeforeClose {
public:
    bool jobRunning() const override { return running; }
    QString closingText() const override {
        return QStringLiteral("closes once saved.csv is written");
    }
    void whenJobEnded(QObject* context, std::function<void(bool)> ended) override {
        waiting.append({context, std::move(ended)});
    }
    QString abandonJob() override {
        ++abandoned;
        end(false);
        return QStringLiteral("trace data not saved to /work/saved.csv");
    }
    void end(bool succeeded) {
        running = false;
        // The list is emptied before the callbacks run, so one that registers again waits for the
        // next end(), and a second end() calls nobody twice.
        for (const auto& [context, ended] : std::exchange(waiting, {}))
            if (context)
                ended(succeeded);
    }

    bool running = true;
    int abandoned = 0;
    QList<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting;
};

} // namespace velmar::test
