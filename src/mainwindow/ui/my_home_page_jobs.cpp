// The main page's longer jobs (firmware, update, settings files), their progress and dropped files.

#include "mainwindow/ui/my_home_page.h"

#include "mainwindow/bus_database_drop_imports.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/home_page_prefs.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "mainwindow/ui/progress_area.h"
#include "shell/shell_keys.h"
#include "shell/ui/after_open_questions.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/text_message_box.h"
#include "trace/trace_file_loader.h"
#include "trace/ui/bottom_sheet_trace_data.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollArea>

namespace velmar {

namespace {

constexpr QRgb SUCCESS_COLOUR = 0xFF43A047;

} // namespace

using namespace home_prefs;

void MyHomePage::showImportSummary(const QString& summary, const QList<quint64>& imports) {
    // On the root, which outlives a rebuild of the page that the import may ask for.
    QWidget* owner = RestartableRoot::of(this);
    auto* box = new TextMessageBox(QMessageBox::Information, QStringLiteral("Settings import"),
                                   summary, owner ? owner : this);
    box->setObjectName(QStringLiteral("settingsImportSummary"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Read once the user closes it: the next start no longer tells these imports. A summary that
    // the program's end leaves unread is told again then.
    connect(box, &QDialog::finished, box,
            [settingsImports = std::weak_ptr(_jobs->settingsTransfer().imports()), imports] {
                if (const std::shared_ptr<SettingsImports> told = settingsImports.lock())
                    told->told(imports);
            });
    // The summary tells and asks nothing, so the window stays a drop target while it is read
    // (a modal one would refuse every drop): dropped files wait for its OK, as the next file of
    // a drop waits for an import to end.
    if (_drop) {
        _drop->hold();
        connect(box, &QDialog::finished, _drop, &FileDropHandler::release);
    }
    showAfterOpenQuestions(box);
}

void MyHomePage::tellDropsNotTaken(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    // On the root, which outlives the page.
    QWidget* owner = RestartableRoot::of(this);
    auto* box = new TextMessageBox(
        QMessageBox::Information, QStringLiteral("Dropped files"),
        QStringLiteral("The page was built again before it took these dropped files: %1. Please "
                       "drop them again.")
            .arg(names.join(QStringLiteral(", "))),
        owner ? owner : this);
    box->setObjectName(QStringLiteral("dropsNotTaken"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    showAfterOpenQuestions(box);
}

void MyHomePage::startJobs() {
    HomePageJobs::Questions questions;
    QPointer<MyHomePage> self(this);
    questions.openDialogFlash = [self](std::function<void(bool)> answer) {
        if (self)
            velmar::openDialogFlash(self, std::move(answer));
        else
            answer(false);
    };
    questions.openDialogDownload = [self](const QString& title, const QStringList& notes,
                                          std::function<void(bool)> answer) {
        if (self)
            velmar::openDialogDownload(self, title, notes, std::move(answer));
        else
            answer(false);
    };
    questions.saveSettingsFile = _setup.saveSettingsFile;
    if (!questions.saveSettingsFile)
        questions.saveSettingsFile = [self](const QString& suggestedName) {
            const QString folder =
                PrefService::getString(key(APPL_WORK_LOCAL_PATH)).value_or(QString());
            return QFileDialog::getSaveFileName(
                self, QStringLiteral("Please select an output file"),
                QDir(folder).filePath(suggestedName), QStringLiteral("Settings (*.json)"));
        };
    _jobs = new HomePageJobs(*_state, *_setup.dialogs, std::move(questions), _setup.settingsImports,
                             this);
    connect(_jobs, &HomePageJobs::progressChanged, this, &MyHomePage::showProgress);
    connect(_jobs, &HomePageJobs::toastRequested, this, &MyHomePage::showToastFor);
    connect(_jobs, &HomePageJobs::messageRequested, this,
            [this](const QString& caption, const QString& text) {
                _setup.dialogs->showMessage(caption, text);
            });
    connect(_jobs, &HomePageJobs::settingsImported, this, &MyHomePage::showImportSummary);
    _jobs->settingsTransfer().setAppBarCovered(
        [this] { return _settingsPage && _settingsPage->isVisible(); });
    const auto jobBanner = [this](QRgb colour) {
        return [this, colour](const QString& text) {
            SnackBar::showBanner(this, text, colour, QString::fromLatin1(snack_sources::JOBS));
        };
    };
    connect(_jobs, &HomePageJobs::infoBanner, this, jobBanner(SnackBar::infoColour));
    connect(_jobs, &HomePageJobs::successBanner, this, jobBanner(SUCCESS_COLOUR));
    connect(_jobs, &HomePageJobs::errorBanner, this, jobBanner(SnackBar::errorColour));
    _jobs->listenFile();

    DropActions actions;
    // Each dropped database is imported with the environment of that moment (the loaded model).
    const auto imports = [this] {
        DropActions fresh;
        useBusDatabaseImports(fresh, _state->importEnvironment(), this);
        return fresh;
    };
    actions.parse_ldf = [imports](const QString& path, DropActions::Done done) {
        imports().parse_ldf(path, std::move(done));
    };
    actions.parse_dbc = [imports](const QString& path, DropActions::Done done) {
        imports().parse_dbc(path, std::move(done));
    };
    actions.buildWaitDialog2 = [imports](const QString& path,
                                         std::function<void(const QStringList&)> converted) {
        imports().buildWaitDialog2(path, std::move(converted));
    };
    actions.openMultipledbc = [imports](const QStringList& paths) {
        return imports().openMultipledbc(paths);
    };
    _jobs->fillDropActions(actions);
    actions.boxGreeted = [this] { return _state->boxGreeted(); };
    actions.loadTraceFile = [this](const QString& path) {
        if (_traceSheet)
            _traceSheet->loader().loadDroppedFile(path);
        else
            showToast(QStringLiteral("please import DBC or LDF file"));
    };
    actions.showToast = [this](const QString& text, int milliseconds) {
        showToastFor(text, milliseconds);
    };
    _drop = new FileDropHandler(std::move(actions), this);
}

void MyHomePage::showProgress(bool scrollIntoView) {
    if (!_jobs)
        return; // the state's start may ask for a drawing before the jobs exist
    _progress->showProgress(_jobs->progress());
    if (scrollIntoView && _progress->isVisible())
        _mainScroll->scrollArea()->ensureWidgetVisible(_progress);
}

void MyHomePage::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MyHomePage::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    _drop->onFilesDropped(paths);
}

} // namespace velmar
