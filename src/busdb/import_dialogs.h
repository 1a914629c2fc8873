#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmar {

// The questions and dialogs the database imports and the chooser put to the user. The main page
// implements them with windows; tests answer them from a script. Each question returns once the
// user has answered it; the progress overlay alone stays open while work goes on.
class ImportDialogs {
public:
    virtual ~ImportDialogs() = default;

    // "Use Last file:" about `lastFile`: true to choose a new file, false to use the last one,
    // nullopt when the question was closed another way. Its default answer uses the last file,
    // unless the last import refused that file (`lastFileRefused`): then it chooses a new one.
    virtual std::optional<bool> openOldFile(const QString& lastFile, bool lastFileRefused) = 0;
    // A single-file picker in the work folder; the empty text when it was cancelled.
    virtual QString getFilePathAppl(const QString& title, const QStringList& extensions) = 0;
    // The node dialog: `nodes` in file order, `selection` the starting ticks. The edited ticks
    // after "OK", nullopt when it was closed another way. For a DBC (isCan) it also offers the
    // channel and stores a change in CAN_CHANNEL at once.
    virtual std::optional<QMap<QString, bool>>
    buildNodeListDialog(const QStringList& nodes, const QMap<QString, bool>& selection,
                        bool isCan) = 0;
    // One of several DBC files made from an ARXML file; nullopt when closed without a choice.
    virtual std::optional<QString> openMultipledbc(const QStringList& paths) = 0;

    // A progress overlay with `title` and `text`. `onDismissed` runs when the user closes it
    // before closeProgress(); it is not run by closeProgress().
    virtual void showProgress(const QString& title, const QString& text,
                              std::function<void()> onDismissed) = 0;
    virtual void closeProgress() = 0;

    // A short note for 3 s.
    virtual void showToast(const QString& text) = 0;
    // A message the user must acknowledge (failures that leave something undone).
    virtual void showMessage(const QString& title, const QString& text) = 0;
};

} // namespace velmar
