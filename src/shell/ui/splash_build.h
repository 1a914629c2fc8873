#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace velmar {

// The splash screen shown while the start-up sequence runs: a spinner, the application icon, the
// title, a status line that tells what the start is busy with, and the version. A double click on
// the title opens the application reset dialog over the window, which the composing floor supplies
// (without one the title only tells its tooltip).
class SplashBuild : public QWidget {
    Q_OBJECT
public:
    static constexpr auto titleToolTip = "double click to reset the application";
    using ResetDialogOpener = std::function<void(QWidget* parent)>;

    explicit SplashBuild(ResetDialogOpener openResetDialog = {}, QWidget* parent = nullptr);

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
    QLabel* _title;
    QLabel* _status;
};

// Asks "Do you want to close?"; true when the user answers "Yes".
bool confirmClose(QWidget* parent);

} // namespace velmar
