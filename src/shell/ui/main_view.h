#pragma once

#include "shell/timer_source.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace velmar {

// What the start-up sequence needs from the desktop; tests replace each piece.
struct StartupServices {
    // Lets the user pick a work folder; nothing when the user refused to choose one.
    std::function<std::optional<QString>(QWidget* parent)> askForWorkFolder;
    // Shows a folder in the desktop's file manager.
    std::function<void(const QString& folder)> showFolder;
    TimerSource* timers = &TimerSource::system();
    // Makes the main page once the splash has had its time; the page is built by the composing
    // floor, so the shell never needs to know it.
    std::function<QWidget*(QWidget* parent)> makeHomePage;
    // What the composing floor adds; each may be empty.
    // Loads the selected database's bus model ahead of the page; nothing waits for it.
    std::function<void()> preloadBusModel;
    // The installation of the first start of a version, once the work folder exists.
    std::function<void(QWidget* parent)> installFirstStart;
    // Opens the application reset dialog: a double click on the splash's title.
    std::function<void(QWidget* parent)> openResetDialog;

    static StartupServices standard(std::function<QWidget*(QWidget* parent)> makeHomePage);
};

// The home view of the main application: the splash while the start-up sequence makes sure the
// work folder and the data folders exist and the first start of a version is installed, then,
// 3 s after that, the main page. Each build registers the application's licence for the about
// dialog and pre-loads the bus model.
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
    void runStartupSequence();
    std::optional<QString> ensureWorkFolder();
    void showPage(QWidget* page);

    StartupServices _services;
    bool _startupDone = false;
    QPointer<QWidget> _page;
};

} // namespace velmar
