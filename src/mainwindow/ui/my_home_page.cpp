#include "mainwindow/ui/my_home_page.h"

#include "boxlink/appl_port.h"
#include "boxlink/ui/serial_port_dialog.h"
#include "boxlink/ui/wifi_connect_dialog.h"
#include "boxlink/ui/wifi_setup_dialog.h"
#include "boxlink/wifi_nmcli_backend.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "mainwindow/bottom_switch_bar_state.h"
#include "mainwindow/bus_database_drop_imports.h"
#include "mainwindow/diagnostics_router.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/main_page_split.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/box_setting_dialogs.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "mainwindow/ui/progress_area.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "mainwindow/ui/trace_pane.h"
#include "mainwindow/ui/welcome_row.h"
#include "platform/freedesktop_notifier.h"
#include "platform/shell_open.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/application_version.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/splash_build.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/theme_switcher.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_identifier_filter.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/my_filter_message_dialog.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/transmit_panel.h"
#include "trace/ui/velmar_box_info_page.h"

#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr QRgb SUCCESS_COLOUR = 0xFF43A047;
constexpr int NOTICE_AFTER_RESTART_SECONDS = 6;

QString dispatcherSource(SnackBarNotice::Source source) {
    return QString::fromLatin1(source == SnackBarNotice::BusStatus ? snack_sources::BUS_STATUS
                                                                   : snack_sources::RECEIVE_ERROR);
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

MyHomePage::MyHomePage(HomePageSetup setup, QWidget* parent)
    : QWidget(parent), _setup(std::move(setup)) {
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _appBar = new ActionBarWidget(this);
    layout->addWidget(_appBar);
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("body"));
    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    _split = new QSplitter(Qt::Horizontal, _body);
    _split->setObjectName(QStringLiteral("split"));
    _split->setChildrenCollapsible(false);
    _split->setHandleWidth(1); // at 1001 px both panes still get their 500
    _mainScroll = new StyledScrollView(makeMainColumn(), _split);
    _mainScroll->setObjectName(QStringLiteral("mainColumn"));
    // The column follows a mouse drag as it follows a finger.
    MyCustomScrollBehavior::apply(_mainScroll->scrollArea());
    _split->addWidget(_mainScroll);
    _emptyPane = new QWidget(_split);
    _split->addWidget(_emptyPane);
    bodyLayout->addWidget(_split);
    _sheet = new BottomSheetFrame(_body);
    _sheet->hide();
    layout->addWidget(_body, 1);
    connect(_split, &QSplitter::splitterMoved, this, [this] {
        if (_placingPanes || !_wide)
            return;
        // Neither pane gets narrower than 500 px.
        const int total = _split->width() - _split->handleWidth();
        const int first = MainPageSplit::firstPaneWidth(
            static_cast<double>(_split->sizes().value(0)) / total, total);
        if (first != _split->sizes().value(0)) {
            _placingPanes = true;
            _split->setSizes({first, total - first});
            _placingPanes = false;
        }
        const double weight = static_cast<double>(first) / total;
        MainPageSplit::storeWeight(weight, width(), height());
        setIconColumns(MainPageSplit::iconColumnsFor(weight));
    });

    if (!_setup.dialogs) {
        _ownDialogs = std::make_unique<ImportDialogsWidgets>(
            this, [this](const QString& text) { showToast(text); });
        _setup.dialogs = _ownDialogs.get();
    }
    HomePageEnvironment environment;
    environment.boxLink = _setup.boxLink ? _setup.boxLink : this;
    environment.dialogs = _setup.dialogs;
    environment.timers = _setup.timers;
    environment.preparePort = _setup.preparePort;
    environment.windows = _setup.windows;
    environment.installCloseHandler = [this] { installCloseHandler(); };
    environment.isShown = [page = QPointer<MyHomePage>(this)] { return !page.isNull(); };
    // Each build has its own model holder, so a restart reads the model anew.
    _state = new MyHomePageState(
        std::move(environment), _setup.classIds ? _setup.classIds : std::make_shared<ClassIdsObj>(),
        this);
    connectState();
    _state->initState();
    startJobs();
    setBoxSettingOpeners(_setup.boxSettingOpeners ? _setup.boxSettingOpeners(*this)
                                                  : boxSettingDialogs());
    showModel();
    // After the first frame: the model load (with the demo import) and the box connection.
    QTimer::singleShot(0, this, [this] {
        _state->didChangeDependencies();
        _state->getApplPort();
    });
}

QWidget* MyHomePage::makeMainColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("mainColumnContent"));
    auto* layout = new QVBoxLayout(column);
    _progress = new ProgressArea(column);
    layout->addWidget(_progress);
    _signalGroupHeaderHost = new QWidget(column);
    _signalGroupHeaderHost->setObjectName(QStringLiteral("signalGroupHeaderHost"));
    new QVBoxLayout(_signalGroupHeaderHost);
    _signalGroupHeaderHost->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_signalGroupHeaderHost);
    _iconPagesHost = new QWidget(column);
    _iconPagesHost->setObjectName(QStringLiteral("iconPagesHost"));
    new QVBoxLayout(_iconPagesHost);
    _iconPagesHost->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_iconPagesHost);

    auto* cardsTitle = new QLabel(QStringLiteral("Message Cards :"), column);
    cardsTitle->setObjectName(QStringLiteral("cardsTitle"));
    QFont font = cardsTitle->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setBold(true);
    cardsTitle->setFont(font);
    layout->addWidget(cardsTitle);
    _database = new QLabel(column);
    _database->setObjectName(QStringLiteral("database"));
    layout->addWidget(_database);
    _cardAreaSlot = new QVBoxLayout;
    _welcome = makeWelcome();
    _cardAreaSlot->addWidget(_welcome);
    _cardAreaSlot->addStretch(); // keeps the column at the top until the card area fills it
    layout->addLayout(_cardAreaSlot, 1);
    return column;
}

void MyHomePage::connectState() {
    connect(_state, &MyHomePageState::rebuildRequested, this, &MyHomePage::showModel);
    connect(_state, &MyHomePageState::cardsStarted, this, &MyHomePage::showCardArea);
    connect(_state, &MyHomePageState::cardsStarted, this, &MyHomePage::showSignalViews);
    connect(_state, &MyHomePageState::toastRequested, this, &MyHomePage::showToastFor);
    connect(_state, &MyHomePageState::snackBarRequested, this,
            [this](const SnackBarNotice& notice) {
                SnackBar::showSnackBar(notice.text, this,
                                       std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::milliseconds(notice.durationMs)),
                                       notice.actionText, TimerSource::system(),
                                       dispatcherSource(notice.source));
            });
    connect(_state, &MyHomePageState::snackBarRemoved, this, [this](SnackBarNotice::Source source) {
        SnackBar::removeSource(this, dispatcherSource(source));
    });
    connect(_state, &MyHomePageState::colouredSnackBarRequested, this,
            [this](const QString& text, quint32 argb) {
                SnackBar* bar = SnackBar::showSnackBar(
                    text, this, std::chrono::seconds(3), QString(), TimerSource::system(),
                    QString::fromLatin1(snack_sources::SEED_KEY));
                bar->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }")
                                       .arg(QColor::fromRgba(argb).name()));
            });
    connect(_state, &MyHomePageState::copySnackBarRequested, this, [this](const QString& text) {
        SnackBar* bar = SnackBar::showSnackBar(
            text, this, std::chrono::seconds(6), QStringLiteral("copy"), TimerSource::system(),
            QString::fromLatin1(snack_sources::DIAGNOSTIC_RESPONSE));
        connect(bar->actionButton(), &QPushButton::clicked, bar,
                [text] { QGuiApplication::clipboard()->setText(text); });
    });
    connect(_state, &MyHomePageState::infoBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::infoColour, TimerSource::system(),
                             QString::fromLatin1(snack_sources::BOX_MODE));
    });
    connect(_state, &MyHomePageState::errorBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::errorColour, TimerSource::system(),
                             QString::fromLatin1(snack_sources::MQTT));
    });
    connect(_state, &MyHomePageState::messageRequested, this,
            [this](const QString& caption, const QString& text) {
                _setup.dialogs->showMessage(caption, text);
            });
    connect(_state, &MyHomePageState::noticeAfterRestart, this,
            [this](const QString& text) { _noticeAfterRestart = text; });
    connect(_state, &MyHomePageState::restartRequested, this, [this] {
        auto* root = RestartableRoot::of(this);
        if (!root)
            return;
        if (!_noticeAfterRestart.isEmpty()) {
            // Shown over the new interface, long enough to outlast the start-up view's 3 s.
            connect(
                root, &RestartableRoot::rebuilt, root,
                [notice = _noticeAfterRestart](QWidget* content) {
                    ShowToast::showToast(notice, content, NOTICE_AFTER_RESTART_SECONDS);
                },
                Qt::SingleShotConnection);
        }
        root->restart();
    });

    connect(_appBar, &ActionBarWidget::drawerRequested, this, &MyHomePage::openDiagnoseDrawer);
    connect(_appBar, &ActionBarWidget::visualizerRequested, this, &MyHomePage::startVisualizer);
    connect(_appBar, &ActionBarWidget::themeToggled, this, &MyHomePage::toggleTheme);
    connect(_appBar, &ActionBarWidget::workFolderRequested, this, &MyHomePage::openWorkFolder);
    connect(_appBar, &ActionBarWidget::connectRequested, this, [this] {
        if (!_state->parameter())
            showToast(QStringLiteral("Please first import DBC or LDF File"));
        else
            _state->connectIconTapped();
        showModel();
    });
    connect(_appBar, &ActionBarWidget::restartRequested, this,
            [this] { _state->restartAppl(true); });
    connect(_appBar, &ActionBarWidget::menuChosen, this, &MyHomePage::runMenuEntry);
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
            return QFileDialog::getSaveFileName(self, QStringLiteral("Export Settings"),
                                                QDir(folder).filePath(suggestedName),
                                                QStringLiteral("Settings (*.json)"));
        };
    _jobs = new HomePageJobs(*_state, *_setup.dialogs, std::move(questions), this);
    connect(_jobs, &HomePageJobs::progressChanged, this, &MyHomePage::showProgress);
    connect(_jobs, &HomePageJobs::toastRequested, this, &MyHomePage::showToastFor);
    connect(_jobs, &HomePageJobs::messageRequested, this,
            [this](const QString& caption, const QString& text) {
                _setup.dialogs->showMessage(caption, text);
            });
    const auto jobBanner = [this](QRgb colour) {
        return [this, colour](const QString& text) {
            SnackBar::showBanner(this, text, colour, TimerSource::system(),
                                 QString::fromLatin1(snack_sources::JOBS));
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

BoxSettingOpeners MyHomePage::boxSettingDialogs() {
    BoxSettingServices services;
    // A relay subscriber's box belongs to another instance: its settings are not sent.
    services.port = [state = _state]() -> ApplPort* {
        return state->isRelaySubscriber() ? nullptr : state->applPort();
    };
    services.restartHard = [state = _state] { state->restartAppl(true); };
    services.boxModeIndex = [state = _state] { return state->boxModeIndex(); };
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
    _openers = openers;
    _appBar->setOpeners(std::move(openers));
}

MyHomePage::~MyHomePage() {
    // The signal views read the dispatcher, the trace sheet its state, until they are gone.
    _signalViews.destroy();
    delete _tracePane;
    if (_traceState)
        _traceState->dispose();
    _traceState.reset();
    // The dialogs may be in use by an import the state ends: end the state first.
    delete _state;
}

void MyHomePage::installCloseHandler() {
    auto* root = RestartableRoot::of(this);
    if (!root)
        return;
    root->setCloseRequestHandler([page = QPointer<MyHomePage>(this), root] {
        if (!page)
            return confirmClose(root);
        const bool yes =
            page->_setup.confirmClose ? page->_setup.confirmClose(root) : confirmClose(root);
        if (yes && page)
            page->_state->closeConfirmed();
        return yes;
    });
}

QWidget* MyHomePage::makeWelcome() {
    auto* welcome = new QWidget(this);
    welcome->setObjectName(QStringLiteral("welcome"));
    auto* column = new QVBoxLayout(welcome);
    column->addWidget(new WelcomeRow(welcome));
    auto* press = new QPushButton(QStringLiteral("Press to Connect."), welcome);
    press->setObjectName(QStringLiteral("pressToConnect"));
    press->setFlat(true);
    press->setCursor(Qt::PointingHandCursor);
    connect(press, &QPushButton::clicked, this, &MyHomePage::connectBox);
    column->addWidget(press, 0, Qt::AlignHCenter);
    welcome->hide();
    return welcome;
}

void MyHomePage::connectBox() {
    if (!_state->parameter()) {
        showToast(QStringLiteral("Please first import DBC or LDF File"));
        return;
    }
    // Also with autoconnect on: after a failed first attempt or a lost link this is the user's
    // way to the box.
    _state->getApplPort();
}

void MyHomePage::showModel() {
    const MyHomePageState::MainArea area = _state->mainArea();
    _welcome->setVisible(area == MyHomePageState::MainArea::Welcome);
    if (_cardArea)
        _cardArea->setVisible(area == MyHomePageState::MainArea::Cards);
    const auto& model = _state->parameter();
    if (!model) {
        _database->setText(QStringLiteral("please import DBC or LDF file"));
        showSignalViews();
    } else {
        const auto name = DatabaseRegistry(DatabaseRegistry::forModelReader()).selected();
        _database->setText(QStringLiteral("%1: %2 messages")
                               .arg(name.value_or(QString()))
                               .arg(model->messageCount()));
    }
    rebuildAppBar();
    layoutPanes();
    showProgress(false);
    // The box's greeting rebuilds the page with what it reported about itself.
    if (_boxInfoPage)
        _boxInfoPage->setBoxInfo(_state->boxInfo());
}

void MyHomePage::rebuildAppBar() {
    AppBarModel model = AppBarModel::fromSettings();
    model.boxGreeted = _state->boxGreeted();
    model.modelLoaded = _state->parameter() != nullptr;
    model.relaySubscriber = _state->isRelaySubscriber();
    model.darkTheme = ThemeSettings::currentThemeName() != QLatin1String(ThemeSettings::lightTheme);
    model.wifiConnection = _state->connectionType() != 0;
    model.notificationId = _state->notificationId();
    model.frameCounter = _state->frameCounter();
    model.busLoadPercent = _state->busLoadPercent();
    _appBar->rebuild(model, width());
}

void MyHomePage::ensureTracePane() {
    if (_tracePane)
        return;
    _tracePane = new TracePane(_body);
    // A relay subscriber without a database: the pane stays empty.
    if (const auto& model = _state->parameter())
        buildTraceSheet(*model);
}

void MyHomePage::buildTraceSheet(const ParameterCanObj& model) {
    _traceState = std::make_unique<BottomSheetDemoState>(model.dictionaryMessageIdsIdsString());
    BottomSheetDemoState* traceState = _traceState.get();
    connect(_state, &MyHomePageState::liveRecord, traceState, &BottomSheetDemoState::onLiveRecord);
    connect(_state, &MyHomePageState::sheetSize, traceState,
            [traceState](double size) { traceState->onSheetSize(size); });
    connect(traceState, &BottomSheetDemoState::nfcProfileChanged, _state,
            &MyHomePageState::keepNfcProfile);

    _traceNotifier = std::make_unique<FreedesktopNotifier>(QStringLiteral("Velmar"));
    _traceSheet =
        new BottomSheetTraceData(*traceState, *_state->applPort(), model, _traceNotifier.get());
    _traceSheet->setObjectName(QStringLiteral("traceSheet"));
    _transmitPanel = new TransmitPanel(_state->applPort());
    _traceSheet->setTransmitPanel(_transmitPanel);
    _boxInfoPage = new VelmarBoxInfoPage(_state->boxInfo());
    _traceSheet->setBoxInformationPage(_boxInfoPage);
    connect(_traceSheet, &BottomSheetTraceData::sendRequested, _transmitPanel,
            &TransmitPanel::send);
    connect(_traceSheet, &BottomSheetTraceData::deleteAllDynamicMessagesRequested, _transmitPanel,
            &TransmitPanel::deleteAllDynamicMessages);
    connect(_transmitPanel, &TransmitPanel::serviceHeaderLengthChanged, _state,
            [state = _state](int length) { state->diagnose().serviceHeaderLength = length; });
    // The message cards' side: the trace's identifier key moves them, their editor's copy fills
    // the panel (its message-built event then opens the sheet's information area).
    connect(_traceSheet, &BottomSheetTraceData::identifierKeyOut, _state, &MyHomePageState::idOut);
    connect(_state, &MyHomePageState::transmitPanelFilled, _transmitPanel,
            [this](const QString& idText, const QString& dataText) {
                _transmitPanel->fillFromCard(idText, dataText);
                _traceSheet->pageAnim(0);
            });
    // The dispatcher updates the box status before it hands the record on.
    connect(traceState, &BottomSheetDemoState::boxInformationArrived, _boxInfoPage,
            [this] { _boxInfoPage->setBoxInfo(_state->boxInfo()); });
    connect(&_traceSheet->gridView(), &TraceGridView::savedFilterProblem, this,
            &MyHomePage::showToast);

    _traceFilter = new TraceIdentifierFilter(*traceState, model.messageCount(), _traceSheet);
    _traceSheet->followIdentifierFilter(*_traceFilter);
    connect(_traceSheet, &BottomSheetTraceData::identifierFilterRequested, this,
            &MyHomePage::openTraceFilter);
    _traceSheet->updateToolbar();
    // The grid selects rows and moves columns by dragging.
    _tracePane->setSheet(_traceSheet, &_traceSheet->gridView());
}

void MyHomePage::openTraceFilter() {
    SharedFilterText* filterText = _setup.filterText;
    MyFilterMessageDialog* dialog = MyFilterMessageDialog::buildFilterDialog(
        *_traceFilter, _state->applPort(), filterText ? filterText->text() : QString(), this);
    if (filterText)
        connect(dialog, &MyFilterMessageDialog::searchTextChanged, filterText,
                &SharedFilterText::setText);
}

void MyHomePage::layoutPanes() {
    const bool wide = MainPageSplit::isWide(width());
    const bool withTrace = _state->parameter() || _state->isRelaySubscriber();
    if (withTrace)
        ensureTracePane();
    _placingPanes = true;
    _wide = wide;
    if (wide) {
        _sheet->hide();
        QWidget* second = withTrace ? static_cast<QWidget*>(_tracePane) : _emptyPane;
        _sheet->takeContent();
        if (QWidget* replaced = _split->widget(1); replaced != second) {
            _split->replaceWidget(1, second);
            replaced->setParent(_body);
            replaced->hide();
        }
        second->show();
        const int total = _split->width() - _split->handleWidth();
        const int first = MainPageSplit::firstPaneWidth(MainPageSplit::storedWeight(), total);
        _split->setSizes({first, std::max(0, total - first)});
    } else {
        if (_split->widget(1) == _tracePane && _tracePane) {
            _split->replaceWidget(1, _emptyPane);
            _tracePane->setParent(_body);
        }
        _emptyPane->hide();
        _split->setSizes({_body->width(), 0});
        if (withTrace) {
            if (_tracePane->parentWidget() != _sheet)
                _sheet->setContent(_tracePane);
            _sheet->show();
            _sheet->place();
        } else {
            _sheet->hide();
        }
    }
    _placingPanes = false;
    setIconColumns(MainPageSplit::iconColumnsFor(MainPageSplit::storedWeight()));
}

void MyHomePage::setIconColumns(int columns) {
    if (columns == _iconColumns)
        return;
    _iconColumns = columns;
    emit iconColumnsChanged(columns);
}

void MyHomePage::showProgress(bool scrollIntoView) {
    if (!_jobs)
        return; // the state's start may ask for a drawing before the jobs exist
    _progress->showProgress(_jobs->progress());
    if (scrollIntoView && _progress->isVisible())
        _mainScroll->scrollArea()->ensureWidgetVisible(_progress);
}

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

void MyHomePage::toggleTheme() {
    const AppTheme theme = ThemeSettings::toggleTheme(ThemeSettings::currentThemeName());
    if (ThemeSwitcher* switcher = ThemeSwitcher::of(this))
        switcher->switchTheme(theme);
    showModel();
}

void MyHomePage::openWorkFolder() {
    const QString folder = PrefService::getString(key(APPL_WORK_LOCAL_PATH)).value_or(QString());
    if (folder.isEmpty())
        return;
    if (!(_setup.openFolder ? _setup.openFolder(folder) : openWithShell(folder)))
        showCopyableNotice(this, PagePrograms::workFolderFailureText(folder), folder);
}

void MyHomePage::openSettingsPage() {
    if (_settingsPage)
        return;
    // Pushed as a full page over the main page.
    _settingsPage = new PreferenceApplPage(_state->applPort(), this);
    _settingsPage->setAutoFillBackground(true);
    _settingsPage->setGeometry(rect());
    connect(_settingsPage, &PreferenceApplPage::closed, this, &MyHomePage::closeSettingsPage);
    connect(_settingsPage, &PreferenceApplPage::restartRequested, this, [this] {
        if (auto* root = RestartableRoot::of(this))
            root->restart();
    });
    connect(_settingsPage, &PreferenceApplPage::updateCheckRequested, _jobs,
            &HomePageJobs::updateVelmar);
    _settingsPage->show();
    _settingsPage->raise();
}

void MyHomePage::closeSettingsPage(bool changed) {
    if (_settingsPage)
        _settingsPage->deleteLater();
    _settingsPage = nullptr;
    if (changed)
        _state->restartAppl(true);
}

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
        if (!PagePrograms::openHelp(_setup.openAddress
                                        ? _setup.openAddress
                                        : PagePrograms::AddressOpener(PagePrograms::openInBrowser)))
            showCopyableNotice(this, PagePrograms::helpFailureText(),
                               PagePrograms::helpAddressText());
        break;
    }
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

void MyHomePage::showCardArea() {
    if (!_setup.cardArea || _cardArea)
        return;
    _cardArea = _setup.cardArea(*_state, this);
    _cardAreaSlot->insertWidget(0, _cardArea, 1);
    _cardArea->setVisible(_state->mainArea() == MyHomePageState::MainArea::Cards);
}

void MyHomePage::showSignalViews() {
    // Without a database the icon pages stand alone; once the cards run they are built anew on
    // the frame dispatcher, with the bottom info bar.
    const bool withCards = _state->dispatcher() != nullptr;
    if (_signalViews.pages && (_signalViews.infoBar || !withCards))
        return;
    _signalViews.destroy();
    if (withCards)
        ensureTracePane();
    SharedFilterLink filter;
    if (SharedFilterText* text = _setup.filterText)
        filter = {[text] { return text->text(); }, [text](const QString& t) { text->setText(t); }};
    _signalViews = SignalIconViews::make(*_state, std::move(filter),
                                         {_signalGroupHeaderHost, _iconPagesHost,
                                          withCards ? _tracePane->bottomInfoBarHost() : nullptr});
    _signalViews.pages->setIconColumns(_iconColumns);
    connect(this, &MyHomePage::iconColumnsChanged, _signalViews.pages,
            &SignalIconPages::setIconColumns);
    if (_signalViews.switchBar)
        connect(_signalViews.switchBar, &BottomSwitchBarState::toastRequested, this,
                &MyHomePage::showToastFor);
}

void MyHomePage::openDiagnoseDrawer() {
    if (!_diagnoseDrawer) {
        _diagnoseDrawer = new DiagnoseDrawerView(this);
        _diagnoseDrawer->setObjectName(QStringLiteral("diagnoseDrawer"));
        _diagnoseDrawer->setAutoFillBackground(true);
        connect(_diagnoseDrawer, &DiagnoseDrawerView::closeRequested, this,
                &MyHomePage::closeDiagnoseDrawer);
        connect(_diagnoseDrawer, &DiagnoseDrawerView::entryOpened, this,
                &MyHomePage::openDiagnoseEntry);
        _drawerVersion = new QLabel(QStringLiteral("V") + QString::fromLatin1(APPLICATION_VERSION),
                                    _diagnoseDrawer);
        _drawerVersion->setObjectName(QStringLiteral("drawerVersion"));
    }
    placeDiagnoseDrawer();
    _diagnoseDrawer->show();
    _diagnoseDrawer->raise();
}

void MyHomePage::closeDiagnoseDrawer() {
    if (_diagnoseDrawer)
        _diagnoseDrawer->hide();
}

void MyHomePage::placeDiagnoseDrawer() {
    if (!_diagnoseDrawer)
        return;
    const int drawerWidth = width() > DRAWER_WIDE_ABOVE ? DRAWER_WIDTH : std::max(0, width() - 40);
    _diagnoseDrawer->setGeometry(0, 0, drawerWidth, height());
    _drawerVersion->adjustSize();
    _drawerVersion->move(12, _diagnoseDrawer->height() - _drawerVersion->height() - 8);
    _drawerVersion->raise();
}

void MyHomePage::openDiagnoseEntry(const DiagnoseEntry& entry) {
    DiagnosticsRouter* router = _state->diagnosticsRouter();
    if (router)
        router->entryOpened();
    // On the heap: a restart during the dialog destroys the page and, with it, the dialog.
    QPointer<MyHomePage> self(this);
    QPointer<DataBlockEditorDialog> dialog = new DataBlockEditorDialog(
        entry, _state->diagnose(),
        [state = QPointer<MyHomePageState>(_state)](const QString& command) {
            return state && state->sendBoxCommand(command);
        },
        this);
    if (router) {
        connect(router, &DiagnosticsRouter::udsResponse, dialog,
                &DataBlockEditorDialog::onUdsResponse);
        connect(router, &DiagnosticsRouter::protocolData, dialog,
                &DataBlockEditorDialog::onProtocolData);
    }
    const int result = dialog->exec();
    if (!self || !dialog)
        return;
    delete dialog;
    if (result != DataBlockEditorDialog::OPEN_IN_WINDOW)
        return;
    router = _state->diagnosticsRouter();
    if (auto id = _state->secondaryWindows().openWindow(entry); id && router)
        router->windowOpened(entry, *id);
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDiagnoseDrawer();
    _state->setWindowSize(width(), height());
    if (_settingsPage)
        _settingsPage->setGeometry(rect());
    _appBar->rebuild(_appBar->model(), width());
    layoutPanes();
}

void MyHomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    installCloseHandler();
}

void MyHomePage::selectDataBase() {
    const std::optional<QString> chosen =
        DatabaseChooserDialog::selectDataBase(this, *_setup.dialogs, [this](const QString& text) {
            SnackBar::showSnackBar(text, this, std::chrono::seconds(3), QString());
        });
    if (chosen && !chosen->isEmpty())
        _state->databaseChosen();
}

void MyHomePage::showToast(const QString& text) {
    if (isVisible())
        ShowToast::showToast(text, this);
}

void MyHomePage::showToastFor(const QString& text, int milliseconds) {
    if (isVisible())
        ShowToast::showToast(text, this, std::max(1, (milliseconds + 999) / 1000));
}

void MyHomePage::showErrorSnackBar(const QString& text) {
    SnackBar::showSnackBar(text, this, std::chrono::seconds(3), QString());
}

void MyHomePage::chooseSerialPort(const QStringList& offered, const QString& preselected,
                                  std::function<void(SerialPortDialogResult, QString)> done) {
    SerialPortDialog::choose(this, offered, preselected, std::move(done));
}

void MyHomePage::openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) {
    velmar::openDialogIpConnect(this, std::make_shared<WifiNmcliBackend>(), *this, std::move(done));
}

} // namespace velmar
