/*
 * Holds the choices of the box-setting dialogs and turns them into stored settings and box
 * commands. An open method loads a dialog's fields from the settings or the reported mode, the
 * choose methods change them, and the send, start or confirm methods act on them. dialogIndex is
 * shared by the mode, connection and schedule dialogs, so the matching open method must run before
 * a button call uses it. Commands go through send(), which takes the port from the services anew
 * each time.
 */
#include "mainwindow/box_setting_dialogs_state.h"

#include "boxlink/box_link_keys.h"
#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "mainwindow/box_setting_commands.h"
#include "mainwindow/box_setting_keys.h"
#include "mainwindow/mainwindow_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QVariant>

namespace velmar {

namespace {

namespace commands = box_setting_commands;
namespace setting_keys = box_setting_keys;

// A stored list of texts; `fallback` when the key is absent, empty or of another type.
QStringList storedList(const char* name, const QStringList& fallback) {
    // The result is never empty as long as `fallback` is not, and the open methods rely on that
    // when they index the list or take its first entry.
    const QVariant value = PrefService::get(key(name));
    if (value.typeId() != QMetaType::QStringList)
        return fallback;
    const QStringList list = value.toStringList();
    return list.isEmpty() ? fallback : list;
}

int storedInt(const char* name, int fallback) {
    return int(card_settings::number(name, fallback));
}

// The position of `index` in `list`, or 0 when it is none.
int positionIn(const QStringList& list, int index) {
    // Covers a stored index that no longer fits, such as 5 after the list has shrunk to 3 entries.
    // Position 0 is valid only in a list that is not empty.
    return index >= 0 && index < list.size() ? index : 0;
}

} // namespace

const QStringList BoxSettingDialogsState::modeData{QStringLiteral("simulation mode"),
                                                   QStringLiteral("Listen Only mode")};
const QStringList BoxSettingDialogsState::modeConnection{QStringLiteral("USB  mode"),
                                                         QStringLiteral("Wifi mode")};
const QStringList BoxSettingDialogsState::channelData{QStringLiteral("channel0"),
                                                      QStringLiteral("channel1")};
const QStringList BoxSettingDialogsState::schedulerData{
    QStringLiteral("scheduler0"), QStringLiteral("scheduler1"), QStringLiteral("scheduler2"),
    QStringLiteral("scheduler3")};
const QStringList BoxSettingDialogsState::nadData{QStringLiteral("0x2A"), QStringLiteral("0xAA")};
const QStringList BoxSettingDialogsState::startAction = [] {
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("actions") + QString::number(i);
    return names;
}();

BoxSettingDialogsState::BoxSettingDialogsState(BoxSettingServices services)
    : _services(std::move(services)) {
    // Read here so that the index is right before the connection dialog has ever been opened.
    connectionTypeIndex = storedInt(keys::CONNECTION_TYPE, 0);
}

bool BoxSettingDialogsState::hasPort() const {
    // Tells only that a port object exists, not that its link is open; whether a command left is
    // told by the result of send().
    return _services.port && _services.port();
}

bool BoxSettingDialogsState::send(const QString& command) {
    return sendMessageWithSocket(command, _services.port ? _services.port() : nullptr);
}

void BoxSettingDialogsState::restartHard() {
    if (_services.restartHard)
        _services.restartHard();
}

void BoxSettingDialogsState::chooseDialogEntry(const QStringList& choices, const QString& text) {
    // A text that is not in the list leaves the previous choice untouched, so dialogChoice and
    // dialogIndex always change together here.
    const qsizetype position = choices.indexOf(text);
    if (position < 0)
        return;
    dialogChoice = text;
    dialogIndex = int(position);
}

// --- box mode ---

QStringList BoxSettingDialogsState::modeChoices() const {
    return storedList(setting_keys::MODE_LIST, modeData);
}

bool BoxSettingDialogsState::openMode() {
    const QStringList choices = modeChoices();
    const int mode = _services.boxModeIndex ? _services.boxModeIndex() : 0;
    // The reported mode packs two choices: the upper pair 2 and 3 means the second list entry, and
    // an odd number means standalone. Mode 3 thus gives index 1 and a ticked box, mode 0 gives
    // index 0 and no tick. Any other number keeps the index left by the last dialog, which is then
    // checked against the list.
    if (mode == 0 || mode == 1)
        dialogIndex = 0;
    else if (mode == 2 || mode == 3)
        dialogIndex = 1;
    // The index is shared with the schedule dialog: one that is no mode shows and sends the
    // first mode, so that what is sent is what the dialog shows.
    dialogIndex = positionIn(choices, dialogIndex);
    dialogChoice = choices[dialogIndex];
    return mode == 1 || mode == 3;
}

bool BoxSettingDialogsState::sendMode(bool standalone) {
    // The restart follows only a command that was sent; otherwise the dialog can report the
    // failure and the application keeps running.
    if (!send(commands::listenOnlyBus(dialogIndex, standalone)))
        return false;
    restartHard();
    return true;
}

// --- connection mode ---

QStringList BoxSettingDialogsState::connectionChoices() const {
    return storedList(setting_keys::MODE_CONNECTION_LIST, modeConnection);
}

void BoxSettingDialogsState::openConnectionMode() {
    const QStringList choices = connectionChoices();
    connectionTypeIndex = storedInt(keys::CONNECTION_TYPE, 0);
    dialogIndex = connectionTypeIndex;
    dialogChoice = choices.value(dialogIndex, choices.first());
}

void BoxSettingDialogsState::confirmConnectionMode() {
    // The command goes out before the restart, while the current port still exists. Without a port
    // the choice is still stored and the restart still happens.
    if (hasPort())
        send(commands::connectionType(dialogIndex));
    // Stored before the restart because the constructor reads this setting back.
    PrefService::setInt(key(keys::CONNECTION_TYPE), dialogIndex);
    connectionTypeIndex = dialogIndex;
    restartHard();
}

// --- CAN channel ---

QString BoxSettingDialogsState::openCanChannel() {
    const QString stored = card_settings::text(CAN_CHANNEL);
    // With nothing stored, the last choice stays, which at first is "channel0".
    if (!stored.isEmpty())
        channelChoice = stored;
    return channelChoice;
}

bool BoxSettingDialogsState::chooseChannel(const QString& channel) {
    // A storeChannel service takes over the storing completely. If it refuses, channelChoice keeps
    // its old value, so sendChannel() cannot send a channel that was not accepted.
    if (!_services.storeChannel)
        PrefService::setString(key(CAN_CHANNEL), channel);
    else if (!_services.storeChannel(channel))
        return false;
    channelChoice = channel;
    return true;
}

bool BoxSettingDialogsState::isCanVariant() const {
    // An unset variant counts as CAN.
    return card_settings::text(CAN_LIN, key(CAN_VARIANT)) == QLatin1String(CAN_VARIANT);
}

bool BoxSettingDialogsState::sendChannel() {
    return send(commands::setChannel(channelChoice));
}

// --- LIN schedule table ---

QStringList BoxSettingDialogsState::schedulerChoices() const {
    return storedList(mainwindow_keys::SCHEDULER_LIST, schedulerData);
}

void BoxSettingDialogsState::openLinScheduler() {
    const QStringList choices = schedulerChoices();
    // A negative index must not get through: startScheduler() adds 2 to it, so -2 would produce
    // the "00" of the stop command.
    dialogIndex = std::max(0, storedInt(cards_keys::SCHEDULER_ACTIVE, 0));
    schedulerChoice = choices[positionIn(choices, dialogIndex)];
}

void BoxSettingDialogsState::chooseScheduler(const QString& table) {
    const qsizetype position = schedulerChoices().indexOf(table);
    if (position < 0)
        return;
    schedulerChoice = table;
    dialogIndex = int(position);
}

void BoxSettingDialogsState::stopScheduler() {
    // Needs no port check, since send() passes a null port on and the result is not used here.
    send(commands::stopScheduler());
}

void BoxSettingDialogsState::startScheduler() {
    // Returning before the write keeps the stored active table unchanged when there is no port to
    // start it on.
    if (!hasPort())
        return;
    PrefService::setInt(key(cards_keys::SCHEDULER_ACTIVE), dialogIndex);
    send(commands::startScheduler(dialogIndex));
}

// --- LIN node address ---

QStringList BoxSettingDialogsState::nadChoices() const {
    return storedList(mainwindow_keys::NAD_LIST, nadData);
}

void BoxSettingDialogsState::openLinNad() {
    const QStringList choices = nadChoices();
    // nadIndex and nadChoice are set as a pair: sendNad() sends the entry's text but stores its
    // position.
    nadIndex = positionIn(choices, storedInt(mainwindow_keys::NAD_SELECTED, 0));
    nadChoice = choices[nadIndex];
    customNad = card_settings::flag(setting_keys::NAD_SELECTED_BO, false);
    // The prefix is removed before the upper-casing, because remove() is case-sensitive and would
    // not find "0X". A stored "0x2a" becomes "2A", and the default becomes "FF".
    QString edited = card_settings::text(setting_keys::NAD_SELECTED_EDITED, QStringLiteral("0xFF"));
    customNadText = edited.remove(QLatin1String("0x")).toUpper();
}

void BoxSettingDialogsState::chooseNad(const QString& entry) {
    const qsizetype position = nadChoices().indexOf(entry);
    if (position < 0)
        return;
    nadChoice = entry;
    nadIndex = int(position);
}

void BoxSettingDialogsState::setCustomNad(bool custom) {
    customNad = custom;
    // The mode is stored at once, without waiting for sendNad(), so it is kept even if the dialog
    // closes without sending.
    PrefService::setBool(key(setting_keys::NAD_SELECTED_BO), custom);
}

QString BoxSettingDialogsState::limitCustomNad(const QString& text) {
    bool readable = false;
    // "1FF" is 511 and becomes "FF". Text that cannot be read, such as "2G" or an empty field, is
    // returned as it is so that typing can go on; sendNad() rejects it later.
    const qint64 value = text.toLongLong(&readable, 16);
    return readable && value > 0xFF ? QStringLiteral("FF") : text;
}

bool BoxSettingDialogsState::sendNad() {
    // Only the active source is parsed, so an unreadable custom text does not block sending a list
    // entry.
    const std::optional<int> nad =
        customNad ? commands::parseNad(customNadText) : commands::nadOfEntry(nadChoice);
    if (!nad)
        return false;
    // Only the setting of the active source is written; the other one keeps its last stored value
    // for when the user switches back.
    if (customNad)
        PrefService::setString(key(setting_keys::NAD_SELECTED_EDITED), customNadText);
    else
        PrefService::setInt(key(mainwindow_keys::NAD_SELECTED), nadIndex);
    // A missing port is no failure here: the choice has been stored and the result is true.
    if (hasPort())
        send(commands::initNadChar(*nad));
    return true;
}

// --- start action ---

void BoxSettingDialogsState::openActions() {
    // Fills the working copy that the other action methods use. It starts empty, so this must run
    // before them.
    actionNames = storedList(setting_keys::startAction, startAction);
    actionIndex = positionIn(actionNames, storedInt(setting_keys::ACTIONS_SELECTED, 0));
}

void BoxSettingDialogsState::chooseAction(int position) {
    if (position >= 0 && position < actionNames.size())
        actionIndex = position;
}

QString BoxSettingDialogsState::chosenActionName() const {
    // value() gives an empty text instead of failing when the list has not been loaded yet.
    return actionNames.value(actionIndex);
}

bool BoxSettingDialogsState::renameAction(const QString& name) {
    // The index check also covers the empty list before openActions(), where writing to entry 0
    // would be out of range.
    if (!commands::isValidActionName(name) || actionIndex >= actionNames.size())
        return false;
    actionNames[actionIndex] = name;
    // Stores the whole list, including names that came from the defaults. The box learns of the
    // new name only through sendActionTasks().
    PrefService::setStringList(key(setting_keys::startAction), actionNames);
    return true;
}

bool BoxSettingDialogsState::sendActionTasks() {
    return send(commands::actionsTasks(actionNames));
}

bool BoxSettingDialogsState::startChosenAction() {
    // Written before the port is checked, so the next openActions() selects this action even if
    // the command could not be sent.
    PrefService::setInt(key(setting_keys::ACTIONS_SELECTED), actionIndex);
    return hasPort() && send(commands::actionsSelected(actionIndex));
}

} // namespace velmar
