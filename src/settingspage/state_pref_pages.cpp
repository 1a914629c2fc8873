/*
 * Holds the values the settings page shows: the constructor loads them from the stored
 * preferences, with defaults for what is unset, and the handlers keep field and preference in
 * step. Settings that concern the box also go out as a command through send(); others are only
 * stored. Typed text is mostly checked before anything changes. Where a method returns an optional
 * text, that text is a message for the user, and nullopt means there is nothing to tell.
 */
#include "settingspage/state_pref_pages.h"

#include "boxlink/box_settings_commands.h"
#include "boxlink/can_message_handler.h"
#include "boxlink/mqtt_server_tag.h"
#include "boxlink/send_operations.h"
#include "platform/aes_cbc.h"
#include "settingspage/settings_page_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/trace_memory_limit.h"
#include "shell/work_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>

namespace velmar {

namespace {

namespace spk = settings_page_keys;
namespace cmd = BoxSettingsCommands;

// Megabytes and gigabytes are binary here, while the memory setting holds bytes: 1.5 MB is stored
// as 1572864.
constexpr double BYTES_PER_MB = 1048576.0;
constexpr double BYTES_PER_GB = 1073741824.0;

// The fallback stands in only when getString() gives no value; an empty text that it returns is
// kept.
QString text(const char* name, const char* fallback = "") {
    return PrefService::getString(key(name)).value_or(QString::fromLatin1(fallback));
}

bool flag(const char* name, bool fallback) {
    return PrefService::getBool(key(name)).value_or(fallback);
}

// A number whether it was stored as a real or as an integer.
std::optional<double> number(const char* name) {
    const QVariant stored = PrefService::get(key(name));
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // An unset or non-numeric value gives nullopt and not 0, because 0 is a buffer size the user
    // may have stored.
    return stored.isValid() && ok ? std::optional(value) : std::nullopt;
}

// A readable but empty file gives an empty text, which callers can tell from the nullopt of a file
// that does not open.
std::optional<QString> readWholeText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// "0X7E9" as "0x7E9": the readers of the stored identifiers (the parameter-set command) remove
// only a lower-case "0x".
QString withLowerCasePrefix(const QString& id) {
    return id.startsWith(QLatin1String("0X")) ? QStringLiteral("0x") + id.mid(2) : id;
}

} // namespace

StatePrefPages::StatePrefPages(ApplPort* applPort, std::optional<qint64> freeMemoryBytes)
    : _applPort(applPort), _freeMemoryBytes(freeMemoryBytes) {
    // Unknown free memory shows as 0 GB; _freeMemoryBytes keeps unknown apart from zero for the
    // limit and the notes.
    _availableIntInput = double(freeMemoryBytes.value_or(0)) / BYTES_PER_GB;
    const trace_memory_limit::Limit buffer =
        trace_memory_limit::limitFor(number(spk::MEMORY_PREF_TAG), _freeMemoryBytes);
    // When limitFor() asks for it, its limit replaces the stored size, so the setting agrees with
    // the megabytes shown from the same value below.
    if (buffer.writeBack)
        PrefService::setDouble(key(spk::MEMORY_PREF_TAG), double(buffer.bytes));
    _simpleIntInput = double(buffer.bytes) / BYTES_PER_MB;
    // Without a known amount of free memory there is no cap to work out, so the size just loaded
    // serves as the ceiling.
    _bufferStepCeilingMb = _freeMemoryBytes ? bufferCapMb() : _simpleIntInput;

    _localServerIp = text(spk::LOCAL_SERVER_IP, "127.0.0.1");
    _localServerPort = text(spk::LOCAL_SERVER_PORT, "4040");
    _localServerEnabled = flag(spk::LOCAL_SERVER_ENABLE, true);
    _mqttEnabled = flag(spk::MQTT_SERVER_ENABLE, false);
    _bitRateSwitch = flag(spk::CANFD_PREF_TAG0, false);
    _seedKeyEnabled = flag(spk::SEED_KEY_PREF_TAG, false);
    _udsCallbacksEnabled = flag(spk::UDS_DIAG_SETT_TAG, false);
    _variant = QString::fromLatin1(spk::CAN_VARIANT);
    _canFdNominalBaud = text(spk::CAN_FD_NOMINAL_BAUDRATE, "CAN 125K");
    _canFdDataBaud = text(spk::CAN_FD_BAUDRATE, "CAN DATA 500K");
    _canFdPayload = text(spk::CAN1_FD_PAYLOAD, "CAN_PLSIZE_8");
    _isoTpPayload = text(spk::ISOTP_PAYLOAD, "CAN_PLSIZE_8");
    _canBaud = text(spk::CAN_BAUDRATE, "25KBITS");
    _serverVariant = text(spk::LOCAL_SERVER_VARIANT, spk::PUBLISH);

    _boxIp = text(spk::VALIDE_IP_PREF_TAG);
    _workPath = text(spk::APPL_WORK_LOCAL_PATH);
    _seedKeyDll = text(spk::APPL_DLL_LOCAL_PATH);
    _udsDll = text(spk::UDS_APPL_DLL_LOCAL_PATH);
    _udsConfig = text(spk::UDS_APPL_DLL_CONFIG_LOCAL_PATH);
    _securityLevel = text(spk::SEED_SECURITY_LEVEL_TAG, "Security 1");
    loadSeedOptions();
    loadIsoTpIds();
    loadMqtt();
    _linBaud = text(spk::LIN_BAUDRATE, "19200");
    _notificationId = text(spk::NOTIFICATION_ID, "0xAA");
}

void StatePrefPages::loadSeedOptions() {
    const QString stored = text(spk::APPL_SEED_OPTION_PATH);
    // An empty setting holds no enciphered text, so it is not handed to the decryption.
    if (stored.isEmpty())
        return;
    // A value this page did not write shows as an empty field; the stored value is never shown.
    try {
        _seedOptions = CanMessageHandler::getdecryptedString(stored);
    } catch (const AesCbcError&) {
        _seedOptions.clear();
    }
}

// Reads the identifiers in the order TX0/RX0/TX1/RX1. A text without a slash is one identifier
// used for all four. With "0x7E0/0x7E8", tx0 and rx0 take these two, while tx1 and rx1 fall back
// to 0x500 and 0x501.
void StatePrefPages::loadIsoTpIds() {
    const IsoTpIds defaults{QStringLiteral("0x500"), QStringLiteral("0x501"),
                            QStringLiteral("0x500"), QStringLiteral("0x501")};
    const auto stored = PrefService::getString(key(spk::ISOTP_TAG));
    if (!stored || stored->isEmpty()) {
        _isoTpIds = defaults;
        return;
    }
    if (!stored->contains(u'/')) {
        _isoTpIds = {*stored, *stored, *stored, *stored};
        return;
    }
    // A part that is missing shows its default.
    const QStringList parts = stored->split(u'/');
    auto part = [&parts](int index, const QString& fallback) {
        // value() gives an empty text for an index past the end, so a list that is too short and
        // an empty part between two slashes are treated alike.
        const QString value = parts.value(index);
        return value.isEmpty() ? fallback : value;
    };
    _isoTpIds = {part(0, defaults.tx0), part(1, defaults.rx0), part(2, defaults.tx1),
                 part(3, defaults.rx1)};
}

// Only host and port get defaults, a port of 0 or less counting as unset; user, password and topic
// are shown as read.
void StatePrefPages::loadMqtt() {
    const MqttBrokerSettings broker = MqttServerTag::read();
    _mqtt = {broker.host.isEmpty() ? QStringLiteral("127.0.0.1") : broker.host,
             broker.port > 0 ? QString::number(broker.port) : QStringLiteral("1883"), broker.user,
             broker.password, broker.topic};
}

void StatePrefPages::send(const QString& command) {
    sendMessageWithSocket(command, _applPort);
}

// The common path for choices from a list: show the entry, store it, then send the command that
// positionCommand() makes from the list and the entry. When it makes none, the entry is still
// shown and stored, but the box is told nothing.
void StatePrefPages::sendChosen(const char* prefKey, const char* word, const QStringList& list,
                                const QString& entry, QString& field) {
    markChanged();
    field = entry;
    PrefService::setString(key(prefKey), entry);
    if (const auto command = cmd::positionCommand(word, list, entry))
        send(*command);
}

// Does not use sendChosen(), because this command is made from the entry itself and not from a
// list.
void StatePrefPages::onVariantChosen(const QString& entry) {
    markChanged();
    _variant = entry;
    PrefService::setString(key(spk::CAN_LIN), entry);
    send(cmd::variantCommand(entry));
}

void StatePrefPages::onCanBaudChosen(const QString& entry) {
    sendChosen(spk::CAN_BAUDRATE, cmd::CAN_BAUDRATE, cmd::canBaudRates(), entry, _canBaud);
}

void StatePrefPages::onCanFdNominalBaudChosen(const QString& entry) {
    sendChosen(spk::CAN_FD_NOMINAL_BAUDRATE, cmd::CAN_FD_NOMINAL_BAUDRATE,
               cmd::arbitrationBaudRates(), entry, _canFdNominalBaud);
}

void StatePrefPages::onCanFdDataBaudChosen(const QString& entry) {
    sendChosen(spk::CAN_FD_BAUDRATE, cmd::CAN_FD_BAUDRATE, cmd::dataBaudRates(), entry,
               _canFdDataBaud);
}

void StatePrefPages::onCanFdPayloadChosen(const QString& entry) {
    sendChosen(spk::CAN1_FD_PAYLOAD, cmd::CAN1_FD_PAYLOAD, cmd::payloadSizes(), entry,
               _canFdPayload);
}

std::optional<QString> StatePrefPages::onIsoTpPayloadChosen(const QString& entry) {
    const QStringList& sizes = cmd::payloadSizes();
    // Sizes are compared by their place in the list, so payloadSizes() must run from small to
    // large. The ISO-TP payload may not exceed the CAN FD payload: with "CAN_PLSIZE_8" chosen
    // there, an entry further down the list is replaced by "CAN_PLSIZE_8", and the returned text
    // says so.
    if (sizes.indexOf(entry) > sizes.indexOf(_canFdPayload)) {
        _isoTpPayload = _canFdPayload;
        PrefService::setString(key(spk::ISOTP_PAYLOAD), _canFdPayload);
        return QString::fromLatin1(ISO_TP_PAYLOAD_TOO_LARGE);
    }
    sendChosen(spk::ISOTP_PAYLOAD, cmd::ISOTP_PAYLOAD, sizes, entry, _isoTpPayload);
    return std::nullopt;
}

// The choice is only stored; the box gets no command for it.
void StatePrefPages::onLocalServerVariantChosen(const QString& entry) {
    markChanged();
    _serverVariant = entry;
    PrefService::setString(key(spk::LOCAL_SERVER_VARIANT), entry);
}

void StatePrefPages::onMqttVariantChosen(const QString& entry) {
    markChanged();
    PrefService::setString(key(spk::MQTT_SERVER_VARIANT), entry);
}

void StatePrefPages::onSecurityLevelChosen(const QString& entry) {
    _securityLevel = entry;
    PrefService::setString(key(spk::SEED_SECURITY_LEVEL_TAG), entry);
}

void StatePrefPages::onBitRateSwitch(bool on) {
    markChanged();
    _bitRateSwitch = on;
    PrefService::setBool(key(spk::CANFD_PREF_TAG0), on);
    // The constructor reads only the bool, so both forms must change together, or the switch shown
    // after a restart would differ from the value recorded as sent.
    PrefService::setString(key(spk::CANFD_PREF_TAG),
                           on ? QStringLiteral("1") : QStringLiteral("0"));
    send(cmd::switchCommand(cmd::CANFD_PREF_TAG, on));
}

void StatePrefPages::onSeedKeySwitch(bool on) {
    markChanged();
    _seedKeyEnabled = on;
    PrefService::setBool(key(spk::SEED_KEY_PREF_TAG), on);
    send(cmd::switchCommand(cmd::SEED_KEY_PREF_TAG, on));
}

void StatePrefPages::onUdsCallbacksSwitch(bool on) {
    markChanged();
    _udsCallbacksEnabled = on;
    PrefService::setBool(key(spk::UDS_DIAG_SETT_TAG), on);
}

// Takes no new state but reads the setting again, so LOCAL_SERVER_ENABLE must be stored before
// this is called. The fallback has to match the constructor's: unset counts as on.
void StatePrefPages::onLocalServerSwitch() {
    markChanged();
    _localServerEnabled = flag(spk::LOCAL_SERVER_ENABLE, true);
}

// Reads the stored switch again like onLocalServerSwitch(), but here unset counts as off.
void StatePrefPages::onMqttSwitch() {
    markChanged();
    _mqttEnabled = flag(spk::MQTT_SERVER_ENABLE, false);
}

// A refused folder leaves both the field and the setting as they were. An accepted one is stored
// as typed, whereas choosePickedWorkFolder() shows the folder that adoptPickedFolder() returns,
// which need not be the one picked.
std::optional<QString> StatePrefPages::applyWorkFolder(const QString& typed) {
    markChanged();
    if (typed.isEmpty() || !QFileInfo(typed).isDir())
        return QString::fromLatin1(FOLDER_DOES_NOT_EXIST);
    _workPath = typed;
    PrefService::setString(key(spk::APPL_WORK_LOCAL_PATH), typed);
    return std::nullopt;
}

std::optional<QString> StatePrefPages::choosePickedWorkFolder(const QString& picked) {
    markChanged();
    // An empty pick, such as a cancelled dialog gives, is no error and leaves the work folder as
    // it is.
    if (picked.isEmpty())
        return std::nullopt;
    const auto workFolder = WorkFolders::adoptPickedFolder(picked);
    if (!workFolder)
        return QString::fromLatin1(FOLDER_NOT_CREATED);
    _workPath = *workFolder;
    return std::nullopt;
}

void StatePrefPages::applyBoxIp(const QString& typed) {
    markChanged();
    _boxIp = typed;
    PrefService::setString(key(spk::VALIDE_IP_PREF_TAG), typed);
}

void StatePrefPages::resetBox() {
    markChanged();
    send(QString::fromLatin1(spk::RESET_BOX_VARIANT));
}

std::optional<QString> StatePrefPages::applyIsoTpIds(const IsoTpIds& typed) {
    // The prefixes are lowered before the command is built, so the command, the field and the
    // setting carry the same text: "0X7E0" becomes "0x7E0" in all three.
    const IsoTpIds ids{withLowerCasePrefix(typed.tx0), withLowerCasePrefix(typed.rx0),
                       withLowerCasePrefix(typed.tx1), withLowerCasePrefix(typed.rx1)};
    // Building the command is also the check. Without a command nothing is stored or sent, so the
    // four identifiers change together or not at all.
    const auto command = cmd::isoTpCommand({ids.tx0, ids.rx0, ids.tx1, ids.rx1});
    if (!command)
        return QString::fromLatin1(INVALID_IDENTIFIER);
    markChanged();
    _isoTpIds = ids;
    PrefService::setString(key(spk::ISOTP_TAG),
                           QStringList{ids.tx0, ids.rx0, ids.tx1, ids.rx1}.join(u'/'));
    send(*command);
    return std::nullopt;
}

std::optional<QString> StatePrefPages::applyLinBaudRate(const QString& typed) {
    markChanged();
    // The command is built first because it doubles as the range check; a refused speed leaves the
    // field and the setting untouched.
    const auto command = cmd::linBaudCommand(typed);
    if (!command)
        return QString::fromLatin1(LIN_BAUD_OUT_OF_RANGE);
    _linBaud = withLowerCasePrefix(typed);
    PrefService::setString(key(spk::LIN_BAUDRATE), _linBaud);
    send(*command);
    return std::nullopt;
}

void StatePrefPages::applyLocalServer(const QString& ip, const QString& port) {
    markChanged();
    _localServerIp = ip;
    _localServerPort = port;
    PrefService::setString(key(spk::LOCAL_SERVER_IP), ip);
    PrefService::setString(key(spk::LOCAL_SERVER_PORT), port);
}

bool StatePrefPages::reachableFromOtherComputers(const QString& ip) {
    // Blanks around the address are dropped. The wildcard address for all interfaces is neither
    // null nor loopback, so it counts as reachable, as does an address in the local network.
    const QHostAddress address(ip.trimmed());
    // A text that is no address is refused when the server starts: there is nothing to ask.
    return !address.isNull() && !address.isLoopback();
}

std::optional<QString> StatePrefPages::applyMqtt(const MqttFields& fields) {
    bool isNumber = false;
    // The whole text must be a decimal number: "1883" and "65535" pass, while "1883x", an empty
    // text, "0" and "65536" are refused.
    const int port = fields.port.toInt(&isNumber, 10);
    if (!isNumber || port < 1 || port > 65535)
        return QString::fromLatin1(INVALID_PORT);
    if (fields.host.contains(u'/') || fields.user.contains(u'/'))
        return QString::fromLatin1(INVALID_BROKER);
    // Written before the fields are taken over, so that a failure leaves the broker shown as it
    // was and marks no change.
    if (!MqttServerTag::write({fields.host, port, fields.user, fields.password, fields.topic}))
        return QString::fromLatin1(PASSWORD_NOT_PROTECTED);
    markChanged();
    _mqtt = fields;
    return std::nullopt;
}

void StatePrefPages::applyNotificationId(const QString& typed) {
    _notificationId = typed;
    PrefService::setString(key(spk::NOTIFICATION_ID), typed);
}

// Takes megabytes and stores bytes. A size above the cap is accepted and not lowered here;
// bufferAboveCapNote() tells the user about it. Zero is accepted too and has its own note, while
// negative or non-numeric text changes nothing.
bool StatePrefPages::applyMemoryBuffer(const QString& text) {
    bool ok = false;
    // Commas are dropped as thousands separators: "1,024.5" is read as 1024.5 MB and stored as
    // 1074266112 bytes.
    const double megabytes = QString(text).remove(u',').toDouble(&ok);
    if (!ok || megabytes < 0)
        return false;
    markChanged();
    _simpleIntInput = megabytes;
    PrefService::setDouble(key(spk::MEMORY_PREF_TAG), megabytes * BYTES_PER_MB);
    return true;
}

std::optional<QString> StatePrefPages::bufferAboveCapNote() const {
    // Without known free memory there is no cap to compare with, so no note is given. A size
    // exactly at the cap gives none either.
    if (!_freeMemoryBytes || _simpleIntInput <= bufferCapMb())
        return std::nullopt;
    // The figure is grouped in the American way, as in "4,096.0"; applyMemoryBuffer() can read it
    // when typed back, since it drops the commas.
    return QStringLiteral("Stored, but above half of the free memory (%1 MB): the trace lowers it "
                          "to half of the free memory when it starts.")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(bufferCapMb(), 'f', 1));
}

std::optional<QString> StatePrefPages::bufferZeroNote() const {
    if (_simpleIntInput > 0)
        return std::nullopt;
    return QStringLiteral("Stored: at 0 MB the trace keeps only its newest records (the last 100 "
                          "or so), and its memory bar reads full.");
}

// Asks limitFor() without a stored size, so the result depends on free memory alone. The 0 stands
// for unknown free memory and not for a cap of zero, so test _freeMemoryBytes before using it.
double StatePrefPages::bufferCapMb() const {
    if (!_freeMemoryBytes)
        return 0;
    return double(trace_memory_limit::limitFor(std::nullopt, _freeMemoryBytes).bytes) /
           BYTES_PER_MB;
}

// The field follows every text, so a half-typed path is not lost, but the setting takes only the
// path of an existing file. Until then the last accepted path stays stored.
std::optional<QString> StatePrefPages::typeSeedKeyDll(const QString& path) {
    _seedKeyDll = path;
    if (!QFileInfo(path).isFile())
        return QString::fromLatin1(FILE_DOES_NOT_EXIST);
    PrefService::setString(key(spk::APPL_DLL_LOCAL_PATH), path);
    return std::nullopt;
}

// Works like typeSeedKeyDll(): the field changes at once, the setting only for an existing file.
std::optional<QString> StatePrefPages::typeUdsDll(const QString& path) {
    _udsDll = path;
    if (!QFileInfo(path).isFile())
        return QString::fromLatin1(FILE_DOES_NOT_EXIST);
    PrefService::setString(key(spk::UDS_APPL_DLL_LOCAL_PATH), path);
    return std::nullopt;
}

// A path that names no file stays in the field without being stored, and unlike typeUdsDll() the
// caller is not told.
void StatePrefPages::typeUdsConfig(const QString& path) {
    _udsConfig = path;
    if (QFileInfo(path).isFile())
        PrefService::setString(key(spk::UDS_APPL_DLL_CONFIG_LOCAL_PATH), path);
}

// Also used by chooseSeedOptionsFile(). The clear text stays in the field only; the setting gets
// the enciphered form, which loadSeedOptions() turns back on the next load.
void StatePrefPages::typeSeedOptions(const QString& text) {
    _seedOptions = text;
    PrefService::setString(key(spk::APPL_SEED_OPTION_PATH),
                           CanMessageHandler::getEncryptedStringCBC(text));
}

// Unlike typeSeedKeyDll(), a refused path leaves the field alone too, so a dialog closed without a
// choice does not wipe the path shown.
std::optional<QString> StatePrefPages::chooseSeedKeyDll(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QString::fromLatin1(NO_FILE_SELECTED);
    _seedKeyDll = path;
    PrefService::setString(key(spk::APPL_DLL_LOCAL_PATH), path);
    return std::nullopt;
}

std::optional<QString> StatePrefPages::chooseSeedOptionsFile(const QString& path) {
    const auto content = readWholeText(path);
    if (!content)
        return QString::fromLatin1(NO_FILE_SELECTED);
    // The content of the file is kept and not its path, so later changes to the file have no
    // effect until it is chosen again.
    typeSeedOptions(*content);
    return std::nullopt;
}

// As in chooseSeedKeyDll(), the field and the setting change only when the path names an existing
// file.
std::optional<QString> StatePrefPages::chooseUdsDll(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QString::fromLatin1(NO_FILE_SELECTED);
    _udsDll = path;
    PrefService::setString(key(spk::UDS_APPL_DLL_LOCAL_PATH), path);
    return std::nullopt;
}

std::optional<QString> StatePrefPages::chooseUdsConfig(const QString& path) {
    // The file is read only to find out whether it opens; the text is dropped and the path is
    // stored. The test is on the optional, so an empty file is accepted.
    if (!readWholeText(path))
        return QString::fromLatin1(NO_FILE_SELECTED);
    _udsConfig = path;
    PrefService::setString(key(spk::UDS_APPL_DLL_CONFIG_LOCAL_PATH), path);
    return std::nullopt;
}

} // namespace velmar
