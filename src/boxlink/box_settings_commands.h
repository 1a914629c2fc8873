#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The texts of the communication settings the settings page sends to the box: the command word
// followed directly by its value field, no separator, no line end. Dropdown entries are sent as
// their position in their list; identifiers and the LIN baud rate as 8-character fields. Values
// that the box could not read (an entry of no list, an identifier that is not hexadecimal, a LIN
// rate outside 2400..20000) give no command, so nothing malformed reaches the box.
namespace BoxSettingsCommands {

// The value lists of the dropdowns; entries compare as exact texts, trailing blanks included.
const QStringList& busVariants();
const QStringList& canBaudRates();
const QStringList& arbitrationBaudRates();
const QStringList& dataBaudRates();
const QStringList& payloadSizes();
const QStringList& relayVariants();
const QStringList& securityLevels();

inline constexpr auto SET_VARIANT = "SET_VARIANT";
inline constexpr auto CAN_BAUDRATE = "CAN_BAUDRATE";
inline constexpr auto CAN_FD_NOMINAL_BAUDRATE = "CAN_FD_Nominal_BAUDRATE";
inline constexpr auto CAN_FD_BAUDRATE = "CAN_FD_BAUDRATE";
inline constexpr auto CANFD_PREF_TAG = "CANFD_PREF_TAG";
inline constexpr auto CAN1_FD_PAYLOAD = "CAN1_FD_payload";
inline constexpr auto ISOTP_PAYLOAD = "isoTp_payload";
inline constexpr auto ISOTP_TAG = "ISOTP_TAG";
inline constexpr auto LIN_BAUDRATE = "LIN_BAUDRATE";
inline constexpr auto SEED_KEY_PREF_TAG = "SEED_KEY_PREF_TAG";

inline constexpr int LIN_BAUD_MIN = 2400;
inline constexpr int LIN_BAUD_MAX = 20000;

// "SET_VARIANT" with "C" for "CAN Variant", "L" for any other entry.
QString variantCommand(const QString& entry);
// The word followed by the entry's position in list; nullopt for an entry of no position.
std::optional<QString> positionCommand(const char* word, const QStringList& list,
                                       const QString& entry);
// The word followed by "1" or "0".
QString switchCommand(const char* word, bool on);

// An identifier typed as hexadecimal digits, "0x" or "0X" in front optional: the digits padded on
// the left with "0" to 8, in the case typed. nullopt for no digits, a non-hex character or more
// than 8 digits.
std::optional<QString> identifierField(const QString& typed);
// "ISOTP_TAG" with the four identifier fields TX0, RX0, TX1, RX1; nullopt when one is invalid.
std::optional<QString> isoTpCommand(const QStringList& ids);

// The LIN baud rate typed in decimal, or in hexadecimal after "0x"/"0X"; nullopt for any other
// text.
std::optional<qint64> linBaudRate(const QString& typed);
// "LIN_BAUDRATE" with the typed text as an identifier field ("19200" gives 00019200, "0x4B00"
// gives 00004B00); nullopt unless the rate reads and lies in 2400..20000.
std::optional<QString> linBaudCommand(const QString& typed);

} // namespace BoxSettingsCommands

} // namespace velmar
