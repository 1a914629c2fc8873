#pragma once

#include <QString>

namespace velmar {

// Where a UDS request goes, from the settings: the command word ("SEND_MESSAGE" and the channel on
// CAN, "SEND_LIN_MESSAGE" on LIN) and the 8-character request identifier field.
namespace UdsCommandAddress {

inline constexpr auto DEFAULT_DIAGNOSE_ID = "17FC06EB";
inline constexpr auto LIN_IDENTIFIER = "0000003C";

bool isLin();
QString commandWord();
// The transmit identifier of the selected channel from "ISOTP_TAG" without "0x" ("0x500" when
// the tag has fewer than three parts), or `current` when the tag names none.
QString diagnoseId(const QString& current);
// The identifier field of a command: "0000003C" on LIN, else the identifier filled to 8.
QString identifierField(const QString& diagnoseId);

} // namespace UdsCommandAddress

} // namespace velmar
