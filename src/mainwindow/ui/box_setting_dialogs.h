#pragma once

#include "mainwindow/box_setting_dialogs_state.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace velmar {

class BoxSettingDialog;

// The main page's six box-setting dialogs and the name dialog of the start actions. Each build
// function opens its dialog (modal over `host`'s window) and returns it; the dialog writes the
// settings and sends its command through the state's services, and deletes itself when it
// closes. The page hands the build functions to its menu and app bar as openers.
class BoxSettingDialogs : public QObject {
    Q_OBJECT
public:
    static constexpr auto INVALID_NAME_TEXT = "A name must not be empty or hold a line break";
    // Without a connected box "set" and "start" say so instead of doing nothing visible.
    static constexpr auto NAMES_NOT_SENT_TEXT =
        "VelmarBox is not connected: the action names were not sent";
    static constexpr auto ACTION_NOT_STARTED_TEXT =
        "VelmarBox is not connected: the action is chosen but was not started";
    static constexpr auto CHANNEL_NOT_SENT_TEXT =
        "VelmarBox is not connected: the channel is stored but was not set on the box";
    static constexpr auto MODE_NOT_SENT_TEXT = "VelmarBox is not connected: the mode was not sent";

    BoxSettingDialogs(BoxSettingServices services, QWidget* host, QObject* parent = nullptr);

    BoxSettingDialog* buildMode();
    BoxSettingDialog* buildConnectionMode();
    BoxSettingDialog* buildCanChannel();
    BoxSettingDialog* buildLinScheduler();
    BoxSettingDialog* buildLinNad();
    BoxSettingDialog* buildActions();
    // "Edit  Name:": `done` gets the edited name on "ok", nothing on "cancel". A name that is
    // empty or holds a line break is refused with a toast and the dialog stays open.
    BoxSettingDialog* buildeditList(const QString& name,
                                    std::function<void(std::optional<QString>)> done);

    BoxSettingDialogsState& state() { return _state; }

private:
    BoxSettingDialog* newDialog(const QString& title);
    static BoxSettingDialog* opened(BoxSettingDialog* dialog);
    // The NAD dialog's list-mode dropdown and its custom-mode field.
    QWidget* nadListContent(QWidget* parent);
    QWidget* customNadContent(QWidget* parent);
    void fillActions(BoxSettingDialog* dialog);

    BoxSettingDialogsState _state;
    QPointer<QWidget> _host;
};

} // namespace velmar
