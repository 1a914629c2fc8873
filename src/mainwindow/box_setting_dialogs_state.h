#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velmar {

class ApplPort;

// What the box-setting dialogs reach outside themselves; each may be left empty.
struct BoxSettingServices {
    // The page's box port; empty or returning null: no command is sent.
    std::function<ApplPort*()> port;
    // The hard restart of the application (restartAppl(true)).
    std::function<void()> restartHard;
    // The box mode last reported by the box (velmarBoxModeIndex).
    std::function<int()> boxModeIndex;
    // Stores a chosen CAN channel (CAN_CHANNEL) with what goes with it on the page; false when
    // the channel stays. Empty: the setting alone is stored.
    std::function<bool(const QString&)> storeChannel;
};

// The logic of the six box-setting dialogs of the main page (box mode, connection mode, CAN
// channel, LIN schedule table, LIN NAD, start action): each open...() reads the stored or reported
// state, the choose...() calls follow the user's choices, and the button calls write the settings
// and send the box command. The chosen fields are shared by the dialogs and live as long as the
// page. Single-threaded: use it from the user-interface thread.
class BoxSettingDialogsState {
public:
    static const QStringList modeData;
    static const QStringList modeConnection;
    static const QStringList channelData;
    static const QStringList schedulerData;
    static const QStringList nadData;
    static const QStringList startAction;

    explicit BoxSettingDialogsState(BoxSettingServices services);

    // Whether a box port exists: the commands that depend on one are sent only then.
    bool hasPort() const;

    // --- box mode ---
    QStringList modeChoices() const;
    // Returns whether "Standalone mode" starts ticked.
    bool openMode();
    // "send": LISTEN_ONLY_BUS and the hard restart. False, with nothing done, when the command
    // did not reach a box.
    bool sendMode(bool standalone);

    // --- connection mode ---
    QStringList connectionChoices() const;
    void openConnectionMode();
    // "ok ": CONNECTION_TYPE (with a port), the setting and the hard restart.
    void confirmConnectionMode();

    // Sets dialogChoice and dialogIndex (the first position holding `text` in `choices`).
    void chooseDialogEntry(const QStringList& choices, const QString& text);

    // --- CAN channel ---
    // The channel shown when the dialog opens.
    QString openCanChannel();
    // Stores the channel at once; false when it stays (storeChannel refused it).
    bool chooseChannel(const QString& channel);
    bool isCanVariant() const;
    // "set to Velmarbox": SET_CHANNEL; false when it did not reach a box.
    bool sendChannel();

    // --- LIN schedule table ---
    QStringList schedulerChoices() const;
    void openLinScheduler();
    void chooseScheduler(const QString& table);
    void stopScheduler();
    // Stores and starts the chosen table; nothing without a port.
    void startScheduler();

    // --- LIN node address ---
    QStringList nadChoices() const;
    void openLinNad();
    void chooseNad(const QString& entry);
    // The mode button: stores the custom mode.
    void setCustomNad(bool custom);
    // The custom field after an edit: a value above 0xFF becomes "FF".
    static QString limitCustomNad(const QString& text);
    // "send": stores the choice and sends INIT_NAD_CHAR. False when the NAD to send is no
    // number from 0 to 0xFF: then nothing is stored or sent.
    bool sendNad();

    // --- start action ---
    void openActions();
    void chooseAction(int position);
    QString chosenActionName() const;
    // Replaces the chosen name and stores the list; false (nothing changed) for an empty name or
    // one with a line break, which would break the list the box receives.
    bool renameAction(const QString& name);
    // "set": ACTIONS_TASKS with every name; false when it did not leave on an open link.
    bool sendActionTasks();
    // "start": stores the chosen position and sends ACTIONS_SELECTED; false when the command did
    // not leave on an open link (the choice is stored all the same).
    bool startChosenAction();

    // The fields shared by the dialogs.
    int dialogIndex = 0;
    QString dialogChoice = QStringLiteral("simulation mode");
    int nadIndex = 0;
    QString nadChoice = QStringLiteral("0x2A");
    QString schedulerChoice = QStringLiteral("scheduler0");
    QString channelChoice = QStringLiteral("channel0");
    int connectionTypeIndex = 0;
    bool customNad = false;
    QString customNadText;
    QStringList actionNames;
    int actionIndex = 0;

private:
    bool send(const QString& command);
    void restartHard();

    BoxSettingServices _services;
};

} // namespace velmar
