#pragma once

#include <QString>
#include <QStringList>

namespace velmar {

// The questions and notices the trace's save, load and browsing put to the user: the sheet
// implements them with its dialogs, toasts and notice card (TraceSheetDialogs); tests answer them
// from a script. Each question returns once the user has answered it.
class TraceDialogs {
public:
    enum class SaveChoice { SaveAll, SaveView, Cancel };

    virtual ~TraceDialogs() = default;

    // "Do you want to Save All?" with "Save All", "Save only Trace Data" and "Cancel"; closing it
    // without a button answers SaveAll.
    virtual SaveChoice getAllToBeSave() = 0;
    // Asked before a trace file replaces live records that were never saved: true to load it.
    // Closing the question answers false.
    virtual bool confirmReplaceUnsavedRecords() = 0;
    // A single-file picker in the work folder; the empty text when it was cancelled.
    virtual QString getFilePathAppl(const QString& title, const QStringList& extensions) = 0;
    // "Select timeStamp:" offering `labels` (at least one), preset to the time stamp chosen last
    // in this run; the empty text when it was cancelled.
    virtual QString openTimeStamps(const QStringList& labels) = 0;
    // A toast for `seconds` seconds.
    virtual void showToast(const QString& text, int seconds) = 0;
    // The notice card at the top of the window in its error style.
    virtual void showErrorNotice(const QString& text) = 0;
    // The notice card at the top of the window in its information style.
    virtual void showInfoNotice(const QString& text) = 0;
};

} // namespace velmar
