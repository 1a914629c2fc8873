#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmar {

class JobBeforeClose;

// The top-level window whose whole content can be thrown away and built again, for a restart of
// the application without a new process. The window itself (size, position) stays.
class RestartableRoot : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<std::unique_ptr<QWidget>()>;

    explicit RestartableRoot(Builder builder, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }

    // The root window that holds a widget, or null.
    static RestartableRoot* of(const QWidget* widget);

    // Asked when the user closes the window: true lets it close. The last handler installed
    // wins; without one the window closes.
    using CloseRequestHandler = std::function<bool()>;
    void setCloseRequestHandler(CloseRequestHandler handler);
    // Moves the focus for Tab (`next`) or Shift+Tab from a control of the window's own, outside
    // its content (the "ok" of a notice at the window's top), in the content's order; false leaves
    // the move to the window's focus chain.
    using TabHandler = std::function<bool(bool next)>;
    // Installed by the content, as the close request handler is; without one the focus chain
    // decides.
    void setTabHandler(TabHandler handler);

    // The jobs that a close the user agreed to waits for: while one runs, the window says so and
    // stays until it has ended; after a failed one the close request handler asks again. `jobs`
    // outlives the window; null: a close never waits.
    void setJobBeforeClose(JobBeforeClose* jobs) { _jobBeforeClose = jobs; }
    // Whether an agreed close waits for a job to end.
    bool closeWaitsForJob() const { return _waitingForJob; }
    // Closes the window without asking anything (the program is told to end): as after "Yes", it
    // waits for a running job, and after a failed one closes all the same. Whoever cannot wait
    // that long gives the job up (JobBeforeClose::abandonJob), which ends it. False when a close
    // under way holds it (its question is open): call it again once that close has returned.
    bool closeUnattended();
    // Whether the window closes without asking: questions on its way out are not asked either.
    bool closesUnattended() const { return _unattended; }
    // Whether the window has closed for good, from the moment its close was agreed to (or asked
    // nothing): it builds no content again, and no window of its own comes up any more
    // (showAfterOpenQuestions). Shown again, it is open again.
    bool hasClosed() const { return _closed; }

public slots:
    // Rebuilds the content once control is back in the event loop, so that a widget may ask for a
    // restart from its own handler. The old content is destroyed before the new one is built: it
    // releases its ports and servers first. The window then holds the keyboard focus itself. A
    // window that has closed is not rebuilt.
    void restart();

signals:
    // A rebuild is asked for: the content goes at the next turn of the event loop.
    void restartAsked();
    void rebuilt(QWidget* content);
    // The window closes: the close request handler has let it.
    void closing();
    // The window has closed for good, after every handler of closing(): the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab from the window's own controls go by the content's order.
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    void waitForJobThenClose();

    Builder _builder;
    QPointer<QWidget> _content;
    CloseRequestHandler _closeRequestHandler;
    TabHandler _tabHandler;
    // The tab handler is moving the focus: the content's own order may leave it to the chain.
    bool _inTabHandler = false;
    JobBeforeClose* _jobBeforeClose = nullptr;
    bool _waitingForJob = false;
    // The user agreed to close and the job the close waited for has ended.
    bool _closeAgreed = false;
    bool _unattended = false;
    bool _restartPending = false;
    bool _closed = false;
};

} // namespace velmar
