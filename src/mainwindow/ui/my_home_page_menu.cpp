// The main page's app bar and main menu: their entries and the pages and programs they open.

#include "mainwindow/ui/my_home_page.h"

#include "boxlink/ui/wifi_setup_dialog.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "mainwindow/home_page_prefs.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/box_setting_dialogs.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "platform/shell_open.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/keyboard_cover.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/theme_switcher.h"

#include <QCoreApplication>

namespace velmar {

using namespace home_prefs;

void MyHomePage::connectAppBar() {
    connect(_appBar, &ActionBarWidget::drawerRequested, this, &MyHomePage::openDiagnoseDrawer);
    connect(_appBar, &ActionBarWidget::visualizerRequested, this, &MyHomePage::startVisualizer);
    connect(_appBar, &ActionBarWidget::themeToggled, this, &MyHomePage::toggleTheme);
    connect(_appBar, &ActionBarWidget::workFolderRequested, this, &MyHomePage::openWorkFolder);
    connect(_appBar, &ActionBarWidget::connectRequested, this, [this] {
        // Without a loaded model the tap only brings the toast, and the state never hears of it.
        if (!_state->parameter())
            showToast(QStringLiteral("Please first import DBC or LDF File"));
        else
            _state->connectIconTapped();
        // Runs in both branches, so the page is drawn again whether the tap was passed on or
        // refused.
        showModel();
    });
    connect(_appBar, &ActionBarWidget::restartRequested, this,
            [this] { _state->restartAppl(true); });
    connect(_appBar, &ActionBarWidget::menuChosen, this, &MyHomePage::runMenuEntry);
}

// Sends a menu choice to whoever does the work: the box setting openers, the state, the jobs, or a
// dialog or page opened here. The firmware, update and settings file entries go through _jobs, so
// startJobs() must have run before the menu can be used.
void MyHomePage::runMenuEntry(AppBarActionsEnum value) {
    using enum AppBarActionsEnum;
    switch (value) {
    case database:
        selectDataBase();
        break;
    case connectionType:
        BoxSettingOpeners::open(_openers.buildConnectionMode);
        break;
    case velmarBoxMode:
        if (!_state->parameter())
            showToast(QStringLiteral("Please first import DBC or LDF File"));
        BoxSettingOpeners::open(_openers.buildMode);
        break;
    case can_lin_varaint:
        // The answer arrives through a callback, by which time the state may be gone, hence the
        // QPointer. An answer without a variant changes nothing.
        openLinCanVariant(
            this, [state = QPointer<MyHomePageState>(_state)](std::optional<QString> variant) {
                if (variant && state)
                    state->changeBusVariant(*variant);
            });
        break;
    case import_DBC_file:
        _state->importDbc();
        break;
    case import_LDF_file:
        _state->importLdf();
        break;
    case updateHardwareFirmare:
        _jobs->updateHardwareFirmare();
        break;
    case updateVelmar:
        _jobs->updateVelmar();
        break;
    case configStation:
        openDialogIpConfig(this, _state->applPort(), *this);
        break;
    case exportsetting:
        _jobs->exportsetting();
        break;
    case importsetting:
        _jobs->importsetting();
        break;
    case setting:
        openSettingsPage();
        break;
    case help:
        // An opener from the setup takes precedence over the browser. If the address cannot be
        // opened, the user gets it as text to copy.
        if (!PagePrograms::openHelp(_setup.openAddress
                                        ? _setup.openAddress
                                        : PagePrograms::AddressOpener(PagePrograms::openInBrowser)))
            showCopyableNotice(this, PagePrograms::helpFailureText(),
                               PagePrograms::helpAddressText());
        break;
    }
}

// Saves the layout before the chooser opens, so what is on screen is kept before another database
// can take its place.
void MyHomePage::selectDataBase() {
    _state->saveLayoutBeforeChoosing();
    const std::optional<QString> chosen =
        DatabaseChooserDialog::selectDataBase(this, *_setup.dialogs, [this](const QString& text) {
            SnackBar::showSnackBar(text, this, std::chrono::seconds(3), QString());
        });
    // No answer and an empty answer both count as no choice, and the state is then left as it is.
    // The chosen text is not passed on; databaseChosen() only learns that a choice was made.
    if (chosen && !chosen->isEmpty())
        _state->databaseChosen();
}

// Builds the openers that the menu and the app bar share. The services are functions, not values,
// so port, box mode and relay state are read when a dialog asks for them, not when the openers are
// made.
BoxSettingOpeners MyHomePage::boxSettingDialogs() {
    BoxSettingServices services;
    // A relay subscriber's box belongs to another instance: its settings are not sent.
    services.port = [state = _state]() -> ApplPort* {
        return state->isRelaySubscriber() ? nullptr : state->applPort();
    };
    services.restartHard = [state = _state] { state->restartAppl(true); };
    services.boxModeIndex = [state = _state] { return state->boxModeIndex(); };
    services.storeChannel = [state = _state](const QString& channel) {
        return state->switchChannel(channel);
    };
    // Each call creates another BoxSettingDialogs. The openers below hold it by plain pointer, so
    // they may be called only while it exists.
    auto* dialogs = new BoxSettingDialogs(std::move(services), this, this);
    BoxSettingOpeners openers;
    openers.buildMode = [dialogs] { dialogs->buildMode(); };
    openers.buildConnectionMode = [dialogs] { dialogs->buildConnectionMode(); };
    openers.buildCanChannel = [dialogs] { dialogs->buildCanChannel(); };
    openers.buildLinScheduler = [dialogs] { dialogs->buildLinScheduler(); };
    openers.buildLinNad = [dialogs] { dialogs->buildLinNad(); };
    openers.buildActions = [dialogs] { dialogs->buildActions(); };
    return openers;
}

void MyHomePage::setBoxSettingOpeners(BoxSettingOpeners openers) {
    // Copied before the move on the next line: the page keeps one set for its menu entries and the
    // app bar gets the other. In the opposite order the menu would be left with moved-from
    // functions.
    _openers = openers;
    _appBar->setOpeners(std::move(openers));
}

// Opens the settings over the main page, one at a time: while _settingsPage is set, a further
// request does nothing. closeSettingsPage() clears it again.
void MyHomePage::openSettingsPage() {
    if (_settingsPage)
        return;
    _state->saveLayoutBeforeSettings();
    // Pushed as a full page over the main page.
    _settingsPage = new PreferenceApplPage(_state->applPort(), this);
    // A child widget does not paint its own background by default, so the main page would show
    // through.
    _settingsPage->setAutoFillBackground(true);
    _settingsPage->setGeometry(rect());
    connect(_settingsPage, &PreferenceApplPage::closed, this, &MyHomePage::closeSettingsPage);
    connect(_settingsPage, &PreferenceApplPage::restartRequested, this, [this] {
        if (auto* root = RestartableRoot::of(this))
            root->restart();
    });
    // Connected straight to the jobs object, which must therefore exist before the settings page
    // opens.
    connect(_settingsPage, &PreferenceApplPage::updateCheckRequested, _jobs,
            &HomePageJobs::updateVelmar);
    // The main page under it takes no focus and no key while it is shown.
    (new KeyboardCover(_settingsPage))->followVisibility();
    // A child added to a window already on screen stays hidden until it is shown, and raise() then
    // puts it above its siblings.
    _settingsPage->show();
    _settingsPage->raise();
}

// Ends the settings page and restarts only if something was changed. The pointer is cleared before
// the restart, so nothing that runs from there finds a page on its way out.
void MyHomePage::closeSettingsPage(bool changed) {
    if (_settingsPage) {
        // Hidden at once: the main page takes the keyboard back, the focus where it was.
        _settingsPage->hide();
        // This slot runs from the page's own closed signal, so deleting the page at once would
        // destroy the sender while it is still emitting.
        _settingsPage->deleteLater();
    }
    _settingsPage = nullptr;
    if (changed)
        _state->restartAppl(true);
}

// Folder and starter come from the setup when given, otherwise from the running program and a
// detached start. A failed start is told in a red-level error banner, not in a dialog.
void MyHomePage::startVisualizer() {
    const QString folder = _setup.applicationDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : _setup.applicationDir;
    const PagePrograms::ProgramStarter start =
        _setup.startProgram ? _setup.startProgram
                            : PagePrograms::ProgramStarter(PagePrograms::startDetached);
    if (!PagePrograms::startVisualizer(folder, start))
        SnackBar::showBanner(this, QString::fromLatin1(PagePrograms::VISUALIZER_MISSING),
                             SnackBar::errorColour);
}

// The next theme is worked out from the current theme's name and then handed to the switcher, if
// the page sits in one. The page is redrawn last, so it is drawn after the switch.
void MyHomePage::toggleTheme() {
    const AppTheme theme = ThemeSettings::toggleTheme(ThemeSettings::currentThemeName());
    if (ThemeSwitcher* switcher = ThemeSwitcher::of(this))
        switcher->switchTheme(theme);
    showModel();
}

void MyHomePage::openWorkFolder() {
    // A preference never set and one set to an empty text are treated alike: there is no folder to
    // open, and nothing is shown.
    const QString folder = PrefService::getString(key(APPL_WORK_LOCAL_PATH)).value_or(QString());
    if (folder.isEmpty())
        return;
    // The setup's opener replaces the shell when there is one. Either returns false on failure,
    // and the notice then offers the folder's path for copying.
    if (!(_setup.openFolder ? _setup.openFolder(folder) : openWithShell(folder)))
        showCopyableNotice(this, PagePrograms::workFolderFailureText(folder), folder);
}

} // namespace velmar
