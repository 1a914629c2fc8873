#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace velmar {

// One schedule entry as read: the frame it sends ("MasterReq" for node-configuration commands),
// the node it belongs to and its delay.
struct LinSchedulerElements {
    QString frameName;
    QString nodeName;
    qint64 cycleDelay = 0;
};

// One schedule slot as the box runs it.
struct LinScheduleData {
    // Position of the slot's frame in the frame list; -1 when there is none (sent as 0xFF).
    qint64 frmIndex = -1;
    qint64 delayMs = 0;
    std::array<std::uint8_t, 8> tlQueueData{};
};

// Schedule table types of the box.
inline constexpr qint64 LIN_TABLE_NULL = 0;
inline constexpr qint64 LIN_TABLE_ORDINARY = 1;
inline constexpr qint64 LIN_TABLE_DIAGNOSTIC = 2;
inline constexpr qint64 LIN_TABLE_GO_TO_SLEEP = 3;

// One schedule table as the box runs it.
struct LinScheduleDesc {
    qint64 numberOfSlots = 0;
    qint64 tableType = LIN_TABLE_ORDINARY;
};

} // namespace velmar
