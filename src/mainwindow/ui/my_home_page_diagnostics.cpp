// The main page's diagnose drawer and the diagnostic editors it opens.

#include "mainwindow/ui/my_home_page.h"

#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "mainwindow/diagnostics_router.h"
#include "shell/application_version.h"
#include "shell/ui/keyboard_cover.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <optional>

namespace velmar {

namespace {

// The page's area beside the open drawer: a press on it closes the drawer, as on a phone.
class DrawerScrim : public QWidget {
public:
    DrawerScrim(std::function<void()> onPress, QWidget* parent)
        : QWidget(parent), _onPress(std::move(onPress)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        _onPress();
    }

private:
    std::function<void()> _onPress;
};

// A mouse drag that starts on the shown drawer and runs towards its left edge closes it, as a
// swipe does on a touch screen: at least CLOSE_DISTANCE to the left, more sideways than up or
// down. It watches the whole application while the drawer shows, since the press lands on any of
// the drawer's entries.
class DrawerSwipe : public QObject {
public:
    static constexpr int CLOSE_DISTANCE = 80;

    DrawerSwipe(QWidget* drawer, std::function<void()> onSwipe)
        : QObject(drawer), _drawer(drawer), _onSwipe(std::move(onSwipe)) {
        drawer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == _drawer)
                QCoreApplication::instance()->installEventFilter(this);
            break;
        case QEvent::Hide:
            if (watched == _drawer) {
                QCoreApplication::instance()->removeEventFilter(this);
                _start.reset();
            }
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            if (mouse->button() == Qt::LeftButton &&
                _drawer->rect().contains(_drawer->mapFromGlobal(at)))
                _start = at;
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!_start || !(mouse->buttons() & Qt::LeftButton))
                break;
            const QPoint moved = mouse->globalPosition().toPoint() - *_start;
            if (-moved.x() >= CLOSE_DISTANCE && -moved.x() > std::abs(moved.y())) {
                _start.reset();
                _onSwipe();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            _start.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* _drawer;
    std::function<void()> _onSwipe;
    std::optional<QPoint> _start;
};

} // namespace

void MyHomePage::openDiagnoseDrawer() {
    if (!_diagnoseDrawer) {
        _drawerScrim = new DrawerScrim([this] { closeDiagnoseDrawer(); }, this);
        _diagnoseDrawer = new DiagnoseDrawerView(this);
        new DrawerSwipe(_diagnoseDrawer, [this] { closeDiagnoseDrawer(); });
        // The page beside it, under the scrim, takes no focus and no key while it is shown.
        (new KeyboardCover(_diagnoseDrawer, {_drawerScrim}))->followVisibility();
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
    _drawerScrim->show();
    _drawerScrim->raise();
    _diagnoseDrawer->show();
    _diagnoseDrawer->raise();
    // Escape reaches the drawer wherever the focus was.
    _diagnoseDrawer->setFocus();
}

void MyHomePage::closeDiagnoseDrawer() {
    if (!_diagnoseDrawer)
        return;
    _drawerScrim->hide();
    _diagnoseDrawer->hide();
}

void MyHomePage::placeDiagnoseDrawer() {
    if (!_diagnoseDrawer)
        return;
    const int drawerWidth = width() > DRAWER_WIDE_ABOVE ? DRAWER_WIDTH : std::max(0, width() - 40);
    _diagnoseDrawer->setGeometry(0, 0, drawerWidth, height());
    _drawerScrim->setGeometry(rect());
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
            return state && state->sendBoxCommand(command)
                       ? DataBlockEditor::Refusal()
                       : DataBlockEditor::Refusal(
                             QLatin1String(DataBlockEditor::BOX_NOT_CONNECTED));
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

} // namespace velmar
