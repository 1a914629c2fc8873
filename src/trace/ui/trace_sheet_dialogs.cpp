/*
 * Puts the trace's questions and messages on screen over one context widget. Questions block in
 * exec() and turn the clicked button into the return value, while notices hand their text to the
 * toast or banner helpers and return. The context is a guarded pointer that turns null when the
 * widget is destroyed, so notices arriving after that are dropped.
 */
#include "trace/ui/trace_sheet_dialogs.h"

#include "shell/ui/file_picker.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "trace/ui/time_stamp_dialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmar {

namespace {

// Tags the banners of dropped records. Showing and extending must use the same tag, or
// extendDroppedRecordsNotice() would not find the banner that showDroppedRecordsNotice() put up.
const QString DROPPED_RECORDS_SOURCE = QStringLiteral("traceDroppedRecords");

} // namespace

TraceSheetDialogs::TraceSheetDialogs(QWidget* context) : _context(context) {}

TraceDialogs::SaveChoice TraceSheetDialogs::getAllToBeSave() {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Do you want to Save All?"),
                         QStringLiteral("Do you want to Save All?"), QMessageBox::NoButton,
                         _context);
    QPushButton* all = question.addButton(QStringLiteral("Save All"), QMessageBox::AcceptRole);
    QPushButton* view =
        question.addButton(QStringLiteral("Save only Trace Data"), QMessageBox::ApplyRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Closing the question without a button saves all, as "Save All" does.
    question.setEscapeButton(all);
    question.exec();
    if (question.clickedButton() == cancel)
        return SaveChoice::Cancel;
    if (question.clickedButton() == view)
        return SaveChoice::SaveView;
    // Reached by "Save All" and, through the escape button, by closing the question.
    return SaveChoice::SaveAll;
}

bool TraceSheetDialogs::confirmReplaceUnsavedRecords() {
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Replace the trace?"),
                         QStringLiteral("The trace holds records that are not saved. Loading the "
                                        "file replaces them."),
                         QMessageBox::NoButton, _context);
    QPushButton* load = question.addButton(QStringLiteral("Load"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter on the freshly opened
    // question nor Escape replaces the unsaved records; that takes an explicit choice of "Load".
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == load;
}

QString TraceSheetDialogs::getFilePathAppl(const QString& title, const QStringList& extensions) {
    // The namespace qualifier is needed: inside the class the plain name finds this two-argument
    // method and hides the free function.
    return velmar::getFilePathAppl(_context, title, extensions);
}

QString TraceSheetDialogs::openTimeStamps(const QStringList& labels) {
    return velmar::openTimeStamps(_context, labels);
}

void TraceSheetDialogs::showToast(const QString& text, int seconds) {
    if (_context)
        ShowToast::showToast(text, _context, seconds);
}

void TraceSheetDialogs::showErrorNotice(const QString& text) {
    if (_context)
        SnackBar::showBanner(_context, text, SnackBar::errorColour);
}

void TraceSheetDialogs::showInfoNotice(const QString& text) {
    if (_context)
        SnackBar::showBanner(_context, text, SnackBar::infoColour);
}

void TraceSheetDialogs::showDroppedRecordsNotice(const QString& text) {
    if (_context)
        SnackBar::showBanner(_context, text, SnackBar::infoColour, DROPPED_RECORDS_SOURCE);
}

bool TraceSheetDialogs::extendDroppedRecordsNotice(const QString& text, const QString& longer) {
    // The banner is looked up by tag and by the text it was shown with. Without a context, or
    // without a match, nothing is changed and the caller gets false, so it can show a new notice
    // instead.
    SnackBar* notice =
        _context ? SnackBar::banner(_context->window(), DROPPED_RECORDS_SOURCE, text) : nullptr;
    if (notice)
        notice->setText(longer);
    return notice != nullptr;
}

} // namespace velmar
