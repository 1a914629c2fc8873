#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMessageBox;

namespace velmar {

// The splash screen shown while the start-up sequence runs: a spinner, the application icon, the
// title, a status line that tells what the start is busy with, and the version. A double click on
// the title, or Enter or Space on it, opens the application reset dialog over the window, which
// the composing floor supplies (without one the title only tells its tooltip).
class SplashBuild : public QWidget {
    Q_OBJECT
public:
    static constexpr auto titleToolTip = "double click to reset the application";
    using ResetDialogOpener = std::function<void(QWidget* parent)>;
    // What the close question adds (what closing would discard); null or empty: nothing.
    using CloseQuestionDetail = std::function<QString()>;

    explicit SplashBuild(ResetDialogOpener openResetDialog = {},
                         CloseQuestionDetail closeQuestionDetail = {}, QWidget* parent = nullptr);

    QLabel* title() const { return _title; }
    QString status() const;
    // Shows `text` as the status line and draws it at once: the start may hold the event loop
    // while it reads.
    void showStatus(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResetDialogOpener _openResetDialog;
    CloseQuestionDetail _closeQuestionDetail;
    QLabel* _title;
    QLabel* _status;
};

// The question "Do you want to close?" as title and text, with the buttons "No" and "Yes" and,
// when not empty, `detail` under it (what closing would discard), followed by a line on changed
// settings that the settings file could not take. When closing would discard anything, "No" is
// the default: Enter and Escape leave the window open (CloseQuestionKeyboard). It is wide enough
// for a window manager to show the whole title beside the window's icon and buttons, and keeps its
// size and its buttons where they are while it is open.
std::unique_ptr<QMessageBox> makeCloseQuestion(QWidget* parent, const QString& detail = {});

// Shows `detail` as what closing would discard, on a question that may be open: one that
// makeCloseQuestion made keeps its size and its buttons where they are (it grows, to the top and
// the left, only for a longer text than it had room for). The first time
// the question has something to discard, "No" becomes its default, and takes the focus unless the
// user has moved it; after that the default and the focus stay where they are.
void setCloseQuestionDetail(QMessageBox& question, const QString& detail);

// Called with the close question once it is made: connects whatever tells of a new detail to
// setCloseQuestionDetail, so that an open question keeps telling what closing would discard.
using CloseQuestionFollower = std::function<void(QMessageBox& question)>;

// Asks the close question; true when the user answers "Yes".
bool confirmClose(QWidget* parent, const QString& detail = {},
                  const CloseQuestionFollower& follow = {});

} // namespace velmar
