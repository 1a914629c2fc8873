#pragma once

#include "shell/para_provider.h"
#include "shell/timer_source.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmar {

class JobBeforeClose;

// What the start-up sequence needs from the desktop; tests replace each piece.
struct StartupServices {
    // Lets the user pick a work folder; nothing when the user refused to choose one.
    std::function<std::optional<QString>(QWidget* parent)> askForWorkFolder;
    // Shows a folder in the desktop's file manager.
    std::function<void(const QString& folder)> showFolder;
    TimerSource* timers = &TimerSource::system();
    // Makes the main page once the splash has had its time, with this build's provider; the page
    // is built by the composing floor, so the shell never needs to know it.
    using HomePageFactory = std::function<QWidget*(QWidget* parent, const ParaProvider& provider)>;
    HomePageFactory makeHomePage;
    // What the composing floor adds; each may be empty.
    // Makes the bus-model holder of each build (none: the provider holds none).
    std::function<std::shared_ptr<ClassIdsObj>()> makeClassIds;
    // Makes the load of the selected database's bus model into the provider's holder, which runs
    // on a worker while the splash is shown; the page is made once it has run.
    BusModelPreload preloadBusModel;
    // The installation of the first start of a version, once the work folder exists.
    std::function<void(QWidget* parent)> installFirstStart;
    // Opens the application reset dialog: a double click on the splash's title.
    std::function<void(QWidget* parent)> openResetDialog;
    // What the splash's close question adds: what closing would discard (a restart shows the
    // splash while records are held).
    std::function<QString()> closeQuestionDetail;
    // The jobs that closing the window waits for (a trace file being saved); they outlive the
    // window. Null: a close never waits.
    JobBeforeClose* jobBeforeClose = nullptr;

    static StartupServices standard(HomePageFactory makeHomePage);
};

// The home view of the main application: the splash while the start-up sequence makes sure the
// work folder and the data folders exist and the first start of a version is installed, then,
// 3 s after that and once the bus model is read, the main page. Each build registers the
// application's licence for the about dialog and pre-loads the bus model on a worker: the splash
// keeps drawing while a large database is read.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds splashDuration{3000};

    explicit MainView(StartupServices services, QWidget* parent = nullptr);

    bool startupDone() const { return _startupDone; }
    QWidget* page() const { return _page; }

signals:
    // The main page replaced the splash.
    void homePageShown();
    // The user gave up choosing a work folder: the application cannot go on.
    void startupAbandoned();

private:
    void startPreload();
    void runStartupSequence();
    // Replaces the splash by the main page once the splash has had its time and the bus model is
    // read; a large database is read on after the splash's time with the splash still drawn.
    void showHomePageWhenReady();
    std::optional<QString> ensureWorkFolder();
    // The splash's status line, while the splash is shown.
    void showStatus(const QString& text);
    void showPage(QWidget* page);

    StartupServices _services;
    // This build's bus-model holder, handed to the pre-load and the page.
    ParaProvider _provider;
    bool _startupDone = false;
    QPointer<QWidget> _page;
    // The bus model's pre-load into the provider's holder is running.
    bool _preloading = false;
    bool _splashTimeUp = false;
    bool _homePageShown = false;
};

} // namespace velmar
