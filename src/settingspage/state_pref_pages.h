#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

class ApplPort;

// The settings page's state without its widgets: the values it shows, loaded from the settings
// store when the page opens, and the handlers of its controls. Each handler stores its key at
// once and, for a communication setting, sends the box its command through the page's box port
// (dropped without a message while no box is connected). `settingsChanged()` is the page's
// result: true asks the main page for a restart. A handler that refuses a value returns the text
// to show in a toast and stores and sends nothing, unless its comment says otherwise.
// User-interface thread only; make one at each opening of the page.
class StatePrefPages {
public:
    // Toasts of the page.
    static constexpr auto ISO_TP_PAYLOAD_TOO_LARGE =
        "Iso Tp payload  must be smaller or equal value  CAN1 FD payload";
    static constexpr auto LIN_BAUD_OUT_OF_RANGE = "Please select baudrate between 2400 and 20000";
    static constexpr auto FILE_DOES_NOT_EXIST = "file does not exist";
    static constexpr auto NO_FILE_SELECTED = "no file is selected";
    static constexpr auto INVALID_IDENTIFIER =
        "Ids must be hexadecimal (0x optional) with at most 8 digits";
    static constexpr auto FOLDER_DOES_NOT_EXIST = "the work folder does not exist";
    static constexpr auto FOLDER_NOT_CREATED = "the work folder cannot be created";
    static constexpr auto INVALID_BROKER = "host and user must not contain \"/\"";
    static constexpr auto INVALID_PORT = "the port must be a number from 1 to 65535";
    static constexpr auto PASSWORD_NOT_PROTECTED = "the password cannot be stored protected";

    struct IsoTpIds {
        QString tx0, rx0, tx1, rx1;
    };
    struct MqttFields {
        QString host, port, user, password, topic;
    };

    // Loads every field; freeMemoryBytes is the machine's free physical memory (none when it cannot
    // be read). A stored trace buffer above the trace's cap, half of that memory, is lowered to
    // the cap, and stored, at once.
    StatePrefPages(ApplPort* applPort, std::optional<qint64> freeMemoryBytes);

    bool settingsChanged() const { return _settingsChanged; }
    void markChanged() { _settingsChanged = true; }

    // Dropdowns.
    void onVariantChosen(const QString& entry);
    void onCanBaudChosen(const QString& entry);
    void onCanFdNominalBaudChosen(const QString& entry);
    void onCanFdDataBaudChosen(const QString& entry);
    void onCanFdPayloadChosen(const QString& entry);
    // Refused, with isoTp_payload set back to the CAN FD payload, when larger than that payload.
    std::optional<QString> onIsoTpPayloadChosen(const QString& entry);
    void onLocalServerVariantChosen(const QString& entry);
    void onMqttVariantChosen(const QString& entry);
    void onSecurityLevelChosen(const QString& entry);

    // Switches and the trace checkbox (their controls have stored the new value).
    void onBitRateSwitch(bool on);
    void onSeedKeySwitch(bool on);
    void onUdsCallbacksSwitch(bool on);
    void onLocalServerSwitch();
    void onMqttSwitch();
    void onNotificationsSwitch() { markChanged(); }
    void onTraceCheckbox() { markChanged(); }

    // Dialogs. The work folder must exist; a picked folder gets its "Velmar_data" folder.
    std::optional<QString> applyWorkFolder(const QString& typed);
    std::optional<QString> choosePickedWorkFolder(const QString& picked);
    void applyBoxIp(const QString& typed);
    void resetBox();
    // Identifiers are stored as typed, an upper-case "0X" written "0x".
    std::optional<QString> applyIsoTpIds(const IsoTpIds& typed);
    // An out-of-range or unreadable rate is refused: neither stored nor sent.
    std::optional<QString> applyLinBaudRate(const QString& typed);
    void applyLocalServer(const QString& ip, const QString& port);
    // Whether a relay server on this address would be reachable from other computers (any
    // address but a loopback one); the page asks before it stores such an address, as the relay
    // has no password.
    static bool reachableFromOtherComputers(const QString& ip);
    std::optional<QString> applyMqtt(const MqttFields& fields);
    void applyNotificationId(const QString& typed);
    // The stepper's text ("1,024.0"), stored as it stands, also above the cap (the trace lowers
    // such a size to its cap when it starts, see bufferAboveCapNote); false, nothing stored, for a
    // text that is no number.
    bool applyMemoryBuffer(const QString& text);

    // File fields of the seed/key and UDS sections: typed paths and chosen files.
    std::optional<QString> typeSeedKeyDll(const QString& path);
    std::optional<QString> typeUdsDll(const QString& path);
    void typeUdsConfig(const QString& path);
    void typeSeedOptions(const QString& text);
    std::optional<QString> chooseSeedKeyDll(const QString& path);
    std::optional<QString> chooseSeedOptionsFile(const QString& path);
    std::optional<QString> chooseUdsDll(const QString& path);
    std::optional<QString> chooseUdsConfig(const QString& path);

    // Loaded values.
    // The trace buffer in force, in MB.
    double simpleIntInput() const { return _simpleIntInput; }
    double availableIntInput() const { return _availableIntInput; }
    // The largest trace buffer, in MB; 0 when the free memory cannot be read.
    double bufferCapMb() const;
    // Where "+" stops, in MB: the cap, or the size loaded at opening where the free memory cannot
    // be read. A typed size may go beyond it.
    double bufferStepCeilingMb() const { return _bufferStepCeilingMb; }
    // The note the page shows while the buffer size is above the cap; none otherwise.
    std::optional<QString> bufferAboveCapNote() const;
    // The note the page shows while the buffer size is 0, which keeps only the newest records;
    // none otherwise.
    std::optional<QString> bufferZeroNote() const;
    const QString& boxIp() const { return _boxIp; }
    const IsoTpIds& isoTpIds() const { return _isoTpIds; }
    const QString& workPath() const { return _workPath; }
    const QString& seedKeyDll() const { return _seedKeyDll; }
    const QString& seedOptions() const { return _seedOptions; }
    const QString& udsDll() const { return _udsDll; }
    const QString& udsConfig() const { return _udsConfig; }
    const MqttFields& mqtt() const { return _mqtt; }
    const QString& localServerIp() const { return _localServerIp; }
    const QString& localServerPort() const { return _localServerPort; }
    const QString& linBaud() const { return _linBaud; }
    const QString& notificationId() const { return _notificationId; }
    const QString& variant() const { return _variant; }
    const QString& securityLevel() const { return _securityLevel; }
    const QString& canFdNominalBaud() const { return _canFdNominalBaud; }
    const QString& canFdDataBaud() const { return _canFdDataBaud; }
    const QString& canFdPayload() const { return _canFdPayload; }
    const QString& isoTpPayload() const { return _isoTpPayload; }
    const QString& canBaud() const { return _canBaud; }
    const QString& serverVariant() const { return _serverVariant; }
    bool localServerEnabled() const { return _localServerEnabled; }
    bool mqttEnabled() const { return _mqttEnabled; }
    bool bitRateSwitch() const { return _bitRateSwitch; }
    bool seedKeyEnabled() const { return _seedKeyEnabled; }
    bool udsCallbacksEnabled() const { return _udsCallbacksEnabled; }

private:
    void loadIsoTpIds();
    void loadMqtt();
    void loadSeedOptions();
    void send(const QString& command);
    void sendChosen(const char* key, const char* word, const QStringList& list,
                    const QString& entry, QString& field);

    ApplPort* _applPort;
    std::optional<qint64> _freeMemoryBytes;
    double _simpleIntInput = 0;
    double _bufferStepCeilingMb = 0;
    double _availableIntInput = 0;
    QString _boxIp;
    IsoTpIds _isoTpIds;
    QString _workPath;
    QString _seedKeyDll;
    QString _seedOptions;
    QString _udsDll;
    QString _udsConfig;
    MqttFields _mqtt;
    QString _localServerIp;
    QString _localServerPort;
    QString _linBaud;
    QString _notificationId;
    QString _variant;
    QString _securityLevel;
    QString _canFdNominalBaud;
    QString _canFdDataBaud;
    QString _canFdPayload;
    QString _isoTpPayload;
    QString _canBaud;
    QString _serverVariant;
    bool _settingsChanged = false;
    bool _localServerEnabled = true;
    bool _mqttEnabled = false;
    bool _bitRateSwitch = false;
    bool _seedKeyEnabled = false;
    bool _udsCallbacksEnabled = false;
};

} // namespace velmar
