#include "mainwindow/ui/action_bar_widget.h"

#include "mainwindow/ui/app_bar_icons.h"
#include "shell/app_theme.h"
#include "shell/number_texts.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/toggle_switch.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace velmar {

namespace {

using AppBarIcons::Figure;

constexpr QRgb CONNECTED_GREEN = 0xFF43A047;

Figure menuFigure(AppBarActionsEnum value) {
    using enum AppBarActionsEnum;
    switch (value) {
    case database:
        return Figure::Folder;
    case connectionType:
        return Figure::Usb;
    case velmarBoxMode:
        return Figure::Channel;
    case can_lin_varaint:
        return Figure::Sync;
    case import_DBC_file:
    case import_LDF_file:
        return Figure::Folder;
    case updateHardwareFirmare:
    case updateVelmar:
        return Figure::Refresh;
    case configStation:
        return Figure::Wifi;
    case exportsetting:
    case importsetting:
        return Figure::Folder;
    case setting:
        return Figure::Schedule;
    case help:
        return Figure::Menu;
    }
    return Figure::Menu;
}

} // namespace

ActionBarWidget::ActionBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(0);
    _drawer = addButton("drawer", QStringLiteral("diagnose"), [this] { emit drawerRequested(); });
    addGap(10);
    _title = new QLabel(QStringLiteral("VELMAR"), this);
    _title->setObjectName(QStringLiteral("TitleText"));
    QFont font = _title->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    _title->setFont(font);
    row->addWidget(_title);
    row->addStretch(1);

    _visualizer = addButton("visualizer", QStringLiteral("open VelmarVisualizer"),
                            [this] { emit visualizerRequested(); });
    addGap(15);
    _theme = new ToggleSwitch(QColor(CONNECTED_GREEN), this);
    _theme->setObjectName(QStringLiteral("themeSwitch"));
    _theme->setToolTip(QStringLiteral("Light/Black Theme"));
    _theme->setAccessibleName(_theme->toolTip());
    _theme->setToolTipDuration(-1);
    // However the switch is turned (the mouse, Space, or a screen reader's toggle action, which
    // toggles without a click), the theme follows it; the rebuild sets it back to the theme in
    // force.
    connect(_theme, &ToggleSwitch::toggled, this, [this](bool dark) {
        if (dark != _model.darkTheme)
            emit themeToggled();
    });
    layout()->addWidget(_theme);
    addGap(15);
    _notification = addButton("notification", QString(), {});
    _notification->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addGap(15);
    _workFolder = addButton("workFolder", QStringLiteral("open work folder"),
                            [this] { emit workFolderRequested(); });
    addGap(10);
    _connection = addButton("connection", QString(), [this] { emit connectRequested(); });
    addGap(10);
    _busLoad = addButton("busLoad", QString(), {});
    addGap(10);
    _startAction = addButton("startAction", QStringLiteral("start Action"),
                             [this] { BoxSettingOpeners::open(_openers.buildActions); });
    addGap(10);
    _selectNad = addButton("selectNad", QStringLiteral("select NAD"),
                           [this] { BoxSettingOpeners::open(_openers.buildLinNad); });
    _channel = addButton("channel", QString(),
                         [this] { BoxSettingOpeners::open(_openers.buildCanChannel); });
    _scheduler = addButton("scheduler", QStringLiteral("start lin scheduler"),
                           [this] { BoxSettingOpeners::open(_openers.buildLinScheduler); });
    addGap(10);
    _restart = addButton("restart", QStringLiteral("restart application"),
                         [this] { emit restartRequested(); });
    addGap(10);
    _menuButton = addButton("mainMenu", QStringLiteral("menu"), {});
    // What a screen reader says of each button: what it is for. Their tooltips, some of which
    // change with the box's state (the connection, the busload, the channel), describe them.
    const std::pair<QToolButton*, const char*> names[] = {
        {_drawer, "diagnose"},
        {_visualizer, "open VelmarVisualizer"},
        {_notification, "notifications"},
        {_workFolder, "open work folder"},
        {_connection, "VelmarBox connection"},
        {_busLoad, "busload"},
        {_startAction, "start Action"},
        {_selectNad, "select NAD"},
        {_channel, "channel"},
        {_scheduler, "start lin scheduler"},
        {_restart, "restart application"},
        {_menuButton, "menu"},
    };
    for (const auto& [button, name] : names)
        button->setAccessibleName(QLatin1String(name));
    buildMenu();
    rebuild(_model, 1280);
}

QToolButton* ActionBarWidget::addButton(const char* objectName, const QString& tooltip,
                                        std::function<void()> onClick) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(AppBarIcons::SIZE, AppBarIcons::SIZE));
    button->setCursor(Qt::PointingHandCursor);
    if (onClick)
        connect(button, &QToolButton::clicked, this, std::move(onClick));
    layout()->addWidget(button);
    return button;
}

void ActionBarWidget::addGap(int width) {
    static_cast<QHBoxLayout*>(layout())->addSpacing(width);
}

void ActionBarWidget::buildMenu() {
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("mainMenuPopup"));
    // Entries that wait for the box say so.
    _menu->setToolTipsVisible(true);
    for (const AppBarMenuEntry& entry : appBarMenuEntries()) {
        QAction* action = _menu->addAction(QString::fromLatin1(entry.label));
        action->setObjectName(appBarActionName(entry.value));
        // The menu closes first; the entry then runs on its own.
        connect(action, &QAction::triggered, this, [this, value = entry.value] {
            QTimer::singleShot(0, this, [this, value] { emit menuChosen(value); });
        });
        _menuActions[entry.value] = action;
    }
    _menuButton->setMenu(_menu);
    _menuButton->setPopupMode(QToolButton::InstantPopup);
    // Qt tells the button nothing when the pointer leaves it while the menu is open: closed, the
    // menu would leave the button its hover frame, which looks like the focus mark of a control
    // that has no focus, until the pointer passes over it again.
    connect(_menu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, _menuButton, [button = _menuButton] {
            if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
                button->setAttribute(Qt::WA_UnderMouse, false);
                button->update();
            }
        });
    });
    _menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
}

void ActionBarWidget::rebuild(const AppBarModel& model, int pageWidth) {
    // The bar's look as it is while enabled: a cover may have disabled it for the moment.
    const QColor ink = iconInk(*this);
    // The live counts change with every frame: alone they change two texts, not the whole bar.
    AppBarModel withNewCounts = _model;
    withNewCounts.frameCounter = model.frameCounter;
    withNewCounts.busLoadPercent = model.busLoadPercent;
    const bool countsAlone = model == withNewCounts && pageWidth == _pageWidth && ink == _builtInk;
    _model = model;
    // Also with nothing else changed: a turn of the switch that did not change the theme.
    _theme->setChecked(model.darkTheme);
    _notification->setText(number_texts::count(model.frameCounter));
    _notification->setToolTip(model.notificationTooltip());
    _busLoad->setToolTip(model.busLoadTooltip());
    if (countsAlone)
        return;
    _pageWidth = pageWidth;
    _builtInk = ink;
    // The entry the keyboard or the mouse is on stands out in the focus colour.
    QPalette enabled = palette();
    enabled.setCurrentColorGroup(QPalette::Active);
    const QColor current = FocusMark::colour(enabled);
    _menu->setStyleSheet(QStringLiteral("QMenu { border-radius: 10px; padding: 6px; }"
                                        "QMenu::item { padding: 14px 24px 14px 12px; }"
                                        "QMenu::item:selected { background-color: %1; color: %2; "
                                        "border-radius: 6px; }")
                             .arg(current.name(), ColorUtils::textOn(current).name()));
    _title->setVisible(pageWidth > TITLE_ABOVE_WIDTH);
    const auto setIcon = [&ink](QToolButton* button, Figure figure) {
        button->setIcon(AppBarIcons::icon(figure, ink));
    };
    setIcon(_drawer, Figure::Drawer);
    setIcon(_visualizer, Figure::Chart);

    _notification->setVisible(model.notificationsOn);
    setIcon(_notification, Figure::Bell);
    setIcon(_workFolder, Figure::Folder);

    _connection->setVisible(model.connectionIconShown());
    const Figure linkFigure =
        model.wifiConnection ? (model.boxGreeted ? Figure::Wifi : Figure::WifiOff) : Figure::Usb;
    _connection->setIcon(AppBarIcons::icon(linkFigure, model.boxGreeted ? QColor(Qt::white) : ink));
    _connection->setStyleSheet(
        model.boxGreeted
            ? QStringLiteral("QToolButton { background-color: %1; border-radius: 6px; }")
                  .arg(QColor(CONNECTED_GREEN).name())
            : QStringLiteral("QToolButton { background-color: white; "
                             "border-radius: 6px; }"));
    if (!model.boxGreeted)
        _connection->setIcon(AppBarIcons::icon(linkFigure, QColor(0x42, 0x42, 0x42)));
    _connection->setToolTip(model.connectionTooltip());

    setIcon(_busLoad, Figure::BusLoad);
    setIcon(_startAction, Figure::Play);

    _selectNad->setVisible(model.linVariant);
    setIcon(_selectNad, Figure::Sync);
    _channel->setVisible(!model.linVariant);
    setIcon(_channel, Figure::Channel);
    _channel->setToolTip(model.channel);
    _scheduler->setVisible(model.linVariant);
    setIcon(_scheduler, Figure::Schedule);

    setIcon(_restart, Figure::Refresh);
    setIcon(_menuButton, Figure::Menu);
    for (const AppBarMenuEntry& entry : appBarMenuEntries()) {
        QAction* action = _menuActions.at(entry.value);
        const bool enabled = model.menuEntryEnabled(entry);
        action->setEnabled(enabled);
        action->setToolTip(enabled ? QString() : QLatin1String(WAITS_FOR_BOX));
        action->setIcon(AppBarIcons::icon(menuFigure(entry.value), ink));
    }
}

bool ActionBarWidget::event(QEvent* event) {
    // A theme switch recolours the icons.
    if (event->type() == QEvent::PaletteChange)
        rebuild(_model, _pageWidth);
    return QWidget::event(event);
}

} // namespace velmar
