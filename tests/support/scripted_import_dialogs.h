/*
 * Stands in for the user during an import: the calls open no window and return at once with
 * answers the test has set beforehand. What they were given goes into public fields that the test
 * reads afterwards. Two hooks, whileNodeDialogOpen and onProgressShown, let the test act in the
 * middle of a call, as a user would while the dialog is on the screen.
 */
#pragma once

#include "busdb/import_dialogs.h"

#include <QStringList>

#include <functional>

namespace velmar::test {

// Import dialogs answered from a script; every question and overlay is recorded.
class ScriptedImportDialogs : public ImportDialogs {
public:
    std::optional<bool> openOldFile(const QString& lastFile, bool lastFileRefused) override {
        ++oldFileQuestions;
        offeredLastFile = lastFile;
        offeredAsRefused = lastFileRefused;
        return useNewFile;
    }
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override {
        pickerTitles.append(title);
        pickerExtensions = extensions;
        return pickedFile;
    }
    std::optional<QMap<QString, bool>> buildNodeListDialog(const QStringList& nodes,
                                                           const QMap<QString, bool>& selection,
                                                           bool isCan) override {
        shownNodes = nodes;
        nodeDialogIsCan = isCan;
        ++nodeDialogs;
        // Runs before the answer fields are read, so the hook can still change nodeDialogOk or
        // untickedNodes for this very call.
        if (whileNodeDialogOpen)
            whileNodeDialogOpen();
        if (!nodeDialogOk)
            return std::nullopt;
        // Starts from the caller's selection: A and B both true with B in untickedNodes gives A
        // true, B false. Nodes missing from the selection are not added unless they are unticked.
        QMap<QString, bool> result = selection;
        for (const QString& node : untickedNodes)
            result[node] = false;
        return result;
    }
    std::optional<QString> openMultipledbc(const QStringList& paths) override {
        offeredDbcs = paths;
        return chosenDbc;
    }
    void showProgress(const QString& title, const QString& text,
                      std::function<void()> onDismissed) override {
        progressTexts.append(title + QLatin1Char('|') + text);
        // Stored before the hook runs, so onProgressShown can dismiss the overlay at once by
        // calling dismissProgress.
        dismissProgress = std::move(onDismissed);
        progressOpen = true;
        if (onProgressShown)
            onProgressShown();
    }
    void closeProgress() override {
        progressOpen = false;
        // Calling an empty std::function throws, so a test may call dismissProgress only before
        // the overlay is closed.
        dismissProgress = {};
    }
    void showToast(const QString& text) override { toasts.append(text); }
    void showMessage(const QString& title, const QString& text) override {
        messages.append(title + QStringLiteral(": ") + text);
    }

    // Answers.
    std::optional<bool> useNewFile = true;
    QString pickedFile;
    bool nodeDialogOk = true;
    // What the user does in the node dialog before answering (the channel row stores at once).
    std::function<void()> whileNodeDialogOpen;
    QStringList untickedNodes;
    std::optional<QString> chosenDbc;
    std::function<void()> onProgressShown;

    // Record.
    int oldFileQuestions = 0;
    // Holds the last question only, while the counter adds up: after two questions
    // oldFileQuestions is 2 and this is the second file.
    QString offeredLastFile;
    bool offeredAsRefused = false; // the last question's default chose a new file
    QStringList pickerTitles;
    QStringList pickerExtensions;
    QStringList shownNodes;
    bool nodeDialogIsCan = false;
    int nodeDialogs = 0;
    QStringList offeredDbcs;
    QStringList progressTexts;
    std::function<void()> dismissProgress;
    bool progressOpen = false;
    QStringList toasts;
    QStringList messages;
};

} // namespace velmar::test
