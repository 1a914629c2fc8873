#include "shell/ui/main_view.h"

#include "platform/shell_open.h"
#include "shell/licence_registry.h"
#include "shell/ui/splash_build.h"
#include "shell/ui/work_folder_dialog.h"
#include "shell/work_folders.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

StartupServices StartupServices::standard(HomePageFactory makeHomePage) {
    StartupServices services;
    services.askForWorkFolder = &velmar::askForWorkFolder;
    services.showFolder = [](const QString& folder) { openWithShell(folder); };
    services.makeHomePage = std::move(makeHomePage);
    return services;
}

MainView::MainView(StartupServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)),
      _provider(_services.makeClassIds ? _services.makeClassIds() : nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showPage(new SplashBuild(_services.openResetDialog, _services.closeQuestionDetail, this));
    LicenceRegistry::replaceAll({LicenceRegistry::applicationLicence()});
    // The sequence may open dialogs: let the splash be drawn first.
    QTimer::singleShot(0, this, [this] {
        if (_services.preloadBusModel)
            startPreload();
        runStartupSequence();
    });
}

void MainView::startPreload() {
    showStatus(QStringLiteral("Reading the bus database"));
    BusModelLoad load = _services.preloadBusModel(_provider);
    if (!load)
        return showStatus({});
    // The load holds what it touches, so that closing the window or a restart never waits for a
    // large database: the view and its watcher may go while it runs. Its end is told by the
    // watcher's events, never by a continuation: in Qt 6.4 a continuation attached to a future
    // that a worker is finishing may run twice.
    _preloading = true;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        _preloading = false;
        showStatus({});
        showHomePageWhenReady();
    });
    watcher->setFuture(QtConcurrent::run(std::move(load)));
}

void MainView::runStartupSequence() {
    _startupDone = true;
    const std::optional<QString> workFolder = ensureWorkFolder();
    if (!workFolder) {
        emit startupAbandoned();
        return;
    }
    WorkFolders::prepareDataFolders(*workFolder);
    if (_services.installFirstStart)
        _services.installFirstStart(this);
    _services.timers->singleShot(splashDuration, this, [this] {
        _splashTimeUp = true;
        showHomePageWhenReady();
    });
}

void MainView::showHomePageWhenReady() {
    // The page takes the pre-loaded model.
    if (!_splashTimeUp || _preloading || _homePageShown)
        return;
    _homePageShown = true;
    showStatus(QStringLiteral("Building the main page"));
    showPage(_services.makeHomePage(this, _provider));
    emit homePageShown();
}

std::optional<QString> MainView::ensureWorkFolder() {
    if (const auto existing = WorkFolders::existingWorkFolder()) {
        QTextStream(stdout) << "workspace " << *existing << Qt::endl;
        return existing;
    }
    // Without a usable work folder nothing may be created: a folder relative to the current
    // directory or at the filesystem root would scatter the user's data.
    for (;;) {
        const std::optional<QString> picked = _services.askForWorkFolder(this);
        if (!picked)
            return std::nullopt;
        if (const auto adopted = WorkFolders::adoptPickedFolder(*picked)) {
            _services.showFolder(*adopted);
            return adopted;
        }
        QMessageBox::warning(this, QStringLiteral("Set Work Directory"),
                             QStringLiteral("The folder %1 cannot be used: a folder \"%2\" "
                                            "cannot be created in it. Please choose another one.")
                                 .arg(*picked, QLatin1String(WorkFolders::DATA_FOLDER_NAME)));
    }
}

void MainView::showStatus(const QString& text) {
    if (auto* splash = qobject_cast<SplashBuild*>(_page))
        splash->showStatus(text);
}

void MainView::showPage(QWidget* page) {
    delete _page;
    _page = page;
    layout()->addWidget(page);
}

} // namespace velmar
