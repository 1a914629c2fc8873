// The main page's construction, its panes and what it shows of the state (header, app bar).

#include "mainwindow/ui/my_home_page.h"

#include "boxlink/appl_port.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/main_page_split.h"
#include "mainwindow/page_refresh_ticker.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/bottom_info_bar.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "mainwindow/ui/progress_area.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "mainwindow/ui/trace_pane.h"
#include "mainwindow/ui/welcome_row.h"
#include "platform/freedesktop_notifier.h"
#include "shell/number_texts.h"
#include "shell/theme_settings.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/shows_in_sight.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/splash_build.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/window_size.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/held_record_counts.h"
#include "trace/trace_file_saver.h"
#include "trace/trace_recording.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/velmar_box_info_page.h"

#include <QApplication>
#include <QGraphicsColorizeEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QVBoxLayout>

namespace velmar {

namespace {

// Hands the key presses of a widget to `handle`, which says whether it took them.
class KeyHandler : public QObject {
public:
    KeyHandler(QWidget* widget, std::function<bool(int key)> handle)
        : QObject(widget), _handle(std::move(handle)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            _handle(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int key)> _handle;
};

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
    _mainScroll->scrollArea()->setAccessibleName(QStringLiteral("main column"));
    _split->addWidget(_mainScroll);
    _emptyPane = new QWidget(_split);
    _split->addWidget(_emptyPane);
    bodyLayout->addWidget(_split);
    _sheet = new BottomSheetFrame(_body);
    _sheet->hide();
    layout->addWidget(_body, 1);
    connect(_split, &QSplitter::splitterMoved, this, &MyHomePage::followDivider);
    // The keyboard moves the divider as a drag does: Left and Right on it, a step at a press.
    QSplitterHandle* divider = _split->handle(1);
    divider->setFocusPolicy(Qt::TabFocus);
    divider->setAccessibleName(QStringLiteral("divider between the panes"));
    new KeyHandler(divider, [this](int key) {
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        const int total = _split->width() - _split->handleWidth();
        const int first =
            _split->sizes().value(0) + (key == Qt::Key_Left ? -DIVIDER_KEY_STEP : DIVIDER_KEY_STEP);
        _split->setSizes({first, total - first});
        followDivider();
        return true;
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
    environment.preparedCards = _setup.preparedCards;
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
    connect(_state, &MyHomePageState::rebuildRequested, this, &MyHomePage::refreshPage);
    // A loaded bus asks for a drawing with each changed value: the page draws once per tick.
    _refresh = new PageRefreshTicker(*_setup.frameTicks, this);
    connect(_state, &MyHomePageState::liveChanged, _refresh, &PageRefreshTicker::request);
    connect(_refresh, &PageRefreshTicker::refreshDue, this, &MyHomePage::refreshPage);
    connect(_state, &MyHomePageState::cardsStarted, this, &MyHomePage::showCardArea);
    connect(_state, &MyHomePageState::cardsStarted, this, &MyHomePage::showSignalViews);
    connectNotices();
    connectAppBar();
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

namespace {

// While the close question is open the trace goes on recording: the question tells the count the
// sheet's line tells, whenever the line is told it.
CloseQuestionFollower followHeldCounts(BottomSheetDemoState* trace) {
    if (!trace)
        return {};
    return [trace = QPointer(trace)](QMessageBox& question) {
        if (!trace)
            return;
        QObject::connect(
            trace, &BottomSheetDemoState::heldCountsChanged, &question, [trace, &question] {
                setCloseQuestionDetail(question, held_records::closeDetail(trace->heldCounts()));
            });
    };
}

} // namespace

void MyHomePage::installCloseHandler() {
    auto* root = RestartableRoot::of(this);
    if (!root)
        return;
    root->setCloseRequestHandler(
        [page = QPointer<MyHomePage>(this), root, recording = _setup.traceRecording] {
            // Between a rebuild and the next page's show the records are still held.
            if (!page)
                return confirmClose(root, recording ? unsavedRecordsText(*recording) : QString());
            const QString detail = page->closeQuestionDetail();
            return page->_setup.confirmClose
                       ? page->_setup.confirmClose(root, detail)
                       : confirmClose(root, detail, followHeldCounts(page->_traceState.get()));
        });
    // Once the window really closes: an agreed close may wait for a save, and the layout may
    // change meanwhile.
    connect(root, &RestartableRoot::closing, this, &MyHomePage::onWindowClosing,
            Qt::UniqueConnection);
    connect(root, &RestartableRoot::restartAsked, this, &MyHomePage::leavePage,
            Qt::UniqueConnection);
}

void MyHomePage::leavePage() {
    if (_traceSheet)
        _traceSheet->saver().leavePage();
    if (_jobs)
        _jobs->settingsTransfer().leavePage();
    if (_drop)
        tellDropsNotTaken(_drop->takeWaiting());
}

void MyHomePage::onWindowClosing() {
    _state->closeConfirmed();
    WindowSize::storeOpening(window()->size());
}

QString MyHomePage::unsavedRecordsText(const TraceRecording& recording) {
    return held_records::closeDetail(recording.heldCounts());
}

QString MyHomePage::closeQuestionDetail() const {
    if (_traceState) {
        // The sheet's line is told the same count at the same moment.
        _traceState->publishHeldCounts();
        return held_records::closeDetail(_traceState->heldCounts());
    }
    return _setup.traceRecording ? unsavedRecordsText(*_setup.traceRecording) : QString();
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

namespace {

// Greys `widget` while what it shows is not live; its own colours come back with live values.
void showLive(QWidget* widget, bool live) {
    if (!widget || live == (widget->graphicsEffect() == nullptr))
        return;
    if (live) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* grey = new QGraphicsColorizeEffect(widget);
    grey->setColor(MyHomePage::NOT_LIVE_GREY);
    widget->setGraphicsEffect(grey);
}

} // namespace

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
    } else if (model.get() != _shownModel) {
        // The selected name is read from the store: once per model, a new name restarts the page.
        const auto name = DatabaseRegistry(DatabaseRegistry::forModelReader()).selected();
        _database->setText(
            QStringLiteral("%1: %2 messages")
                .arg(name.value_or(QString()), number_texts::count(model->messageCount())));
    }
    _shownModel = model.get();
    // A silent or lost box leaves the last values on the tiles, gauges and statistics: they are
    // greyed until frames arrive again.
    const bool live = !_state->boxSilent();
    showLive(_iconPagesHost, live);
    showLive(_cardArea, live);
    rebuildAppBar();
    if (paneLayout() != _laidOut)
        layoutPanes();
    showProgress(false);
    // The box's greeting rebuilds the page with what it reported about itself.
    if (_boxInfoPage)
        _boxInfoPage->setBoxInfo(_state->boxInfo());
}

void MyHomePage::refreshPage() {
    showModel();
    if (_signalViews.pages)
        _signalViews.pages->refresh();
    if (_signalViews.infoBar)
        _signalViews.infoBar->refresh();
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
    // The bar's icons and style sheets are built anew only for what they show.
    if (model == _appBar->model() && width() == _appBarWidth)
        return;
    _appBarWidth = width();
    _appBar->rebuild(model, width());
}

MyHomePage::PaneLayout MyHomePage::paneLayout() const {
    return {size(), _state->parameter() || _state->isRelaySubscriber(),
            MainPageSplit::storedWeight()};
}

void MyHomePage::layoutPanes() {
    _laidOut = paneLayout();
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
        // The split spans the page; its own width is stale until a new page is first shown.
        const int total = width() - _split->handleWidth();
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

void MyHomePage::followDivider() {
    if (_placingPanes || !_wide)
        return;
    // Neither pane gets narrower than 500 px.
    const int total = _split->width() - _split->handleWidth();
    const int first =
        MainPageSplit::firstPaneWidth(static_cast<double>(_split->sizes().value(0)) / total, total);
    if (first != _split->sizes().value(0)) {
        _placingPanes = true;
        _split->setSizes({first, total - first});
        _placingPanes = false;
    }
    const double weight = static_cast<double>(first) / total;
    MainPageSplit::storeWeight(weight, width(), height());
    setIconColumns(MainPageSplit::iconColumnsFor(weight));
}

void MyHomePage::showCardArea() {
    if (!_setup.cardArea || _cardArea)
        return;
    _cardArea = _setup.cardArea(*_state, this);
    _cardAreaSlot->insertWidget(0, _cardArea, 1);
    _cardArea->setVisible(_state->mainArea() == MyHomePageState::MainArea::Cards);
}

void MyHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A drawer closes when its window is resized (the page always fills the window).
    if (event->oldSize().isValid())
        closeDiagnoseDrawer();
    placeDiagnoseDrawer();
    _state->setWindowSize(width(), height());
    if (_settingsPage)
        _settingsPage->setGeometry(rect());
    _appBarWidth = width();
    _appBar->rebuild(_appBar->model(), width());
    layoutPanes();
}

bool MyHomePage::focusNextPrevChild(bool next) {
    // The window's notices, shown before controls the page made since, stand first in the order.
    SnackBar::placeInTabOrder(window());
    QWidget* from = QApplication::focusWidget();
    if (QWidget* stop = _sheet->nextTabStop(from, next))
        stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else if (!QWidget::focusNextPrevChild(next))
        return false;
    // The views that hold the control the focus comes to (the column, the card row, the trace
    // pane, the settings page) show it whole: their own scrolling follows only a Tab from within
    // them.
    ShowsInSight::bringIntoSightInViews(QApplication::focusWidget());
    return true;
}

void MyHomePage::installTabHandler() {
    if (auto* root = RestartableRoot::of(this))
        root->setTabHandler([page = QPointer<MyHomePage>(this)](bool next) {
            return page && page->focusNextPrevChild(next);
        });
}

void MyHomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    installCloseHandler();
    installTabHandler();
}

} // namespace velmar
