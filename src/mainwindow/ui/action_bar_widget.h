#pragma once

#include "mainwindow/app_bar_actions.h"
#include "mainwindow/box_setting_openers.h"

#include <QColor>
#include <QWidget>

#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace velmar {

class ToggleSwitch;

// The main page's app bar (buildActionBarWidget): the title, the row of action controls and, last,
// the main menu with its 13 entries. rebuild() shows, enables and labels everything from the model
// read at the page's build. The box-setting controls call their openers directly; every other
// control and every menu entry is handed to the page through a signal (a menu choice after the
// menu has closed).
class ActionBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int TITLE_ABOVE_WIDTH = 700;
    // The tooltip of a menu entry that is disabled until the box has greeted.
    static constexpr auto WAITS_FOR_BOX = "Waits for the VelmarBox to connect";

    explicit ActionBarWidget(QWidget* parent = nullptr);

    void setOpeners(BoxSettingOpeners openers) { _openers = std::move(openers); }
    void rebuild(const AppBarModel& model, int pageWidth);

    const AppBarModel& model() const { return _model; }
    QMenu* mainMenu() const { return _menu; }
    QAction* menuAction(AppBarActionsEnum value) const { return _menuActions.at(value); }

signals:
    void drawerRequested();
    void visualizerRequested();
    void themeToggled();
    void workFolderRequested();
    void connectRequested();
    void restartRequested();
    void menuChosen(velmar::AppBarActionsEnum value);

protected:
    bool event(QEvent* event) override;

private:
    QToolButton* addButton(const char* objectName, const QString& tooltip,
                           std::function<void()> onClick);
    void addGap(int width);
    void buildMenu();

    BoxSettingOpeners _openers;
    AppBarModel _model;
    int _pageWidth = 0;
    QColor _builtInk; // the text colour the icons were drawn in
    QToolButton* _drawer = nullptr;
    QLabel* _title = nullptr;
    ToggleSwitch* _theme = nullptr;
    QToolButton* _visualizer = nullptr;
    QToolButton* _notification = nullptr;
    QToolButton* _workFolder = nullptr;
    QToolButton* _connection = nullptr;
    QToolButton* _busLoad = nullptr;
    QToolButton* _startAction = nullptr;
    QToolButton* _selectNad = nullptr;
    QToolButton* _channel = nullptr;
    QToolButton* _scheduler = nullptr;
    QToolButton* _restart = nullptr;
    QToolButton* _menuButton = nullptr;
    QMenu* _menu = nullptr;
    std::map<AppBarActionsEnum, QAction*> _menuActions;
};

} // namespace velmar
