#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;

namespace velmar {

// The small questions of the main page. Each opens window-modal over `parent` without blocking,
// deletes itself when closed and calls its `answer` exactly once.

// "select CAN or LIN Simulation", preset from "CAN/LIN": "select" answers the current choice,
// "cancel" (or closing) answers nothing. The dialog stores nothing; the caller stores the answer
// when it switches the box, so the stored variant never differs from the box's.
class LinCanVariantDialog : public QDialog {
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<QString> variant)>;
    LinCanVariantDialog(Answer answer, QWidget* parent);

    QComboBox* variants() const { return _variants; }
    void select();

private:
    Answer _answer;
    QComboBox* _variants;
    bool _answered = false;
};

LinCanVariantDialog* openLinCanVariant(QWidget* parent, LinCanVariantDialog::Answer answer);

// "New VelmarBox Version is available ": "Yes" answers true; "No" or closing answers false.
QDialog* openDialogFlash(QWidget* parent, std::function<void(bool ok)> answer);

// The download question: `title`, "Breaking Changes:" with one "- " line per note and "do you
// want to update?". "Yes" answers true; "No" or closing answers false.
QDialog* openDialogDownload(QWidget* parent, const QString& title, const QStringList& notes,
                            std::function<void(bool ok)> answer);

// Long enough to read a path and press "copy".
inline constexpr int COPYABLE_NOTICE_SECONDS = 10;
// A snack bar with `text` and the action "copy", which puts `copied` on the clipboard: for an
// address or a path the desktop could not open, so the user can open it another way.
void showCopyableNotice(QWidget* page, const QString& text, const QString& copied);

} // namespace velmar
