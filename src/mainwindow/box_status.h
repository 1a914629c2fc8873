#pragma once

#include "busdb/shared_records.h"
#include "cards/card_layout.h"
#include "trace/trace_record.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace velmar {

// What the box reports about itself, as the main page keeps it.
struct BoxStatus {
    // 0 simulation, 1 simulation standalone, 2 listen only, 3 listen only standalone.
    static constexpr int MODE_STANDALONE_SIMULATION = 1;
    static constexpr int MODE_STANDALONE_LISTEN_ONLY = 3;

    ListAdapterVelmarBox boxInfo;
    ListAdapterZivInfoProfilString zivInfoProfil;
    int velmarBoxModeIndex = 0;
    QByteArray otaVersion;
    // The box has greeted on the current link; the page clears it when the link is lost.
    bool boClientConnected = false;
    // Bottom-bar switch tabs 1..4: their assignments (set by the bottom bar), last values and
    // states; bottomSwitchStates[0] is the NM-sleep indicator.
    std::array<std::optional<SlotAssignment>, BOTTOM_BAR_SWITCHES> bottomSwitchAssignments;
    std::array<qint64, BOTTOM_BAR_SWITCHES> bottomSwitchValues{-1, -1, -1, -1};
    std::array<int, BOTTOM_BAR_SWITCHES + 1> bottomSwitchStates{};
    // Bus-status snack bars shown and not yet replaced.
    int scaffoldCounter2 = 0;
};

namespace box_status {

inline constexpr auto KIND_BOX_INFORMATION = "ODHINFODATA";
inline constexpr auto KIND_NFC = "ODHINFODATANFCUID";
inline constexpr auto STANDALONE_TEXT = "VelmarBox is running in standalone mode";
// The field line of the first message that marks a database with the LIN status word.
inline constexpr int STATUS_FIELD_LINE = 17;
inline constexpr auto STATUS_FIELD_NAME = "StatusTageDRLIN";

// x in upper-case hexadecimal, at least two digits.
QString hex2(qint64 x);

// The box-information record of bytes b1..b10.
TraceRecord boxInformationRecord(std::span<const qint64, 10> bytes);

// The bus-status snack-bar text of [channel, state, marker, FIFO byte]; empty when the event
// shows none.
QString busStatusText(std::span<const qint64, 4> status);

// The NFC identifier of a status word: bytes 3..6 (byte 0 the least significant) joined by ".".
QString nfcUid(quint64 flags);

} // namespace box_status
} // namespace velmar
