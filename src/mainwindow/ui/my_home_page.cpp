#include "mainwindow/ui/my_home_page.h"

#include "boxlink/appl_port.h"
#include "boxlink/ui/serial_port_dialog.h"
#include "boxlink/ui/wifi_connect_dialog.h"
#include "boxlink/wifi_nmcli_backend.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "mainwindow/diagnostics_router.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/splash_build.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmar {

MyHomePage::MyHomePage(HomePageSetup setup, QWidget* parent)
    : QWidget(parent), _setup(std::move(setup)) {
    auto* layout = new QVBoxLayout(this);
    auto* titleLabel = new QLabel(QString::fromLatin1(title), this);
    titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);

    _database = new QLabel(this);
    _database->setObjectName(QStringLiteral("database"));
    layout->addWidget(_database);

    auto* menu = new QHBoxLayout;
    const auto addButton = [this, menu](const QString& text, auto slot) {
        auto* button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, slot);
        menu->addWidget(button);
    };
    addButton(QStringLiteral("import DBC"), [this] { _state->importDbc(); });
    addButton(QStringLiteral("import LDF"), [this] { _state->importLdf(); });
    addButton(QStringLiteral("select database"), [this] { selectDataBase(); });
    addButton(QStringLiteral("connect"), [this] { connectBox(); });
    addButton(QStringLiteral("restart application"), [this] { _state->restartAppl(true); });
    addButton(QStringLiteral("diagnose"), [this] { openDiagnoseDrawer(); });
    menu->addStretch();
    layout->addLayout(menu);
    _cardAreaSlot = new QVBoxLayout;
    _welcome = makeWelcome();
    _cardAreaSlot->addWidget(_welcome);
    _cardAreaSlot->addStretch(); // keeps the page at the top until the card area fills it
    layout->addLayout(_cardAreaSlot, 1);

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
    environment.seedKeyProgram = _setup.seedKeyProgram;
    environment.installCloseHandler = [this] { installCloseHandler(); };
    environment.isShown = [page = QPointer<MyHomePage>(this)] { return !page.isNull(); };
    // Every page has its own model holder, so a restart reads the model anew.
    _state = new MyHomePageState(std::move(environment), std::make_shared<ClassIdsObj>(), this);
    connect(_state, &MyHomePageState::rebuildRequested, this, &MyHomePage::showModel);
    connect(_state, &MyHomePageState::cardsStarted, this, &MyHomePage::showCardArea);
    connect(_state, &MyHomePageState::toastRequested, this, &MyHomePage::showToastFor);
    connect(_state, &MyHomePageState::snackBarRequested, this,
            [this](const QString& text, int milliseconds) {
                SnackBar::showSnackBar(text, this,
                                       std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::milliseconds(milliseconds)),
                                       QStringLiteral("ok"));
            });
    connect(_state, &MyHomePageState::colouredSnackBarRequested, this,
            [this](const QString& text, quint32 argb) {
                SnackBar* bar =
                    SnackBar::showSnackBar(text, this, std::chrono::seconds(3), QString());
                if (bar)
                    bar->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }")
                                           .arg(QColor::fromRgba(argb).name()));
            });
    connect(_state, &MyHomePageState::copySnackBarRequested, this, [this](const QString& text) {
        SnackBar* bar =
            SnackBar::showSnackBar(text, this, std::chrono::seconds(6), QStringLiteral("copy"));
        if (bar && bar->actionButton())
            connect(bar->actionButton(), &QPushButton::clicked, bar,
                    [text] { QGuiApplication::clipboard()->setText(text); });
    });
    connect(_state, &MyHomePageState::infoBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::infoColour);
    });
    connect(_state, &MyHomePageState::errorBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::errorColour);
    });
    connect(_state, &MyHomePageState::messageRequested, this,
            [this](const QString& caption, const QString& text) {
                _setup.dialogs->showMessage(caption, text);
            });
    connect(_state, &MyHomePageState::restartRequested, this, [this] {
        if (auto* root = RestartableRoot::of(this))
            root->restart();
    });
    _state->initState();
    showModel();
    // After the first frame: the model load (with the demo import) and the box connection.
    QTimer::singleShot(0, this, [this] {
        _state->didChangeDependencies();
        _state->getApplPort();
    });
}

MyHomePage::~MyHomePage() {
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
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Velmar"), welcome));
    row->addWidget(new QLabel(QStringLiteral("\u2192"), welcome));
    row->addWidget(new QLabel(QStringLiteral("VelmarBox"), welcome));
    row->addStretch();
    column->addLayout(row);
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
        return;
    }
    const auto name = DatabaseRegistry(DatabaseRegistry::forModelReader()).selected();
    _database->setText(
        QStringLiteral("%1: %2 messages").arg(name.value_or(QString())).arg(model->messageCount()));
}

void MyHomePage::showCardArea() {
    if (!_setup.cardArea || _cardArea)
        return;
    _cardArea = _setup.cardArea(*_state, this);
    _cardAreaSlot->insertWidget(0, _cardArea, 1);
    _cardArea->setVisible(_state->mainArea() == MyHomePageState::MainArea::Cards);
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
    if (_diagnoseDrawer)
        _diagnoseDrawer->setGeometry(0, 0, std::min(width(), 320), height());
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
            if (state)
                state->sendBoxCommand(command);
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
