#pragma once

#include <QtGlobal>

#include <array>

namespace velmar {

// Interaction-layer record of one message that the box sends cyclically.
struct CanIlMessageClass {
    qint64 canIdIl = 0;
    qint64 genMsgCycleTime = 0;
    qint64 genMsgCycleTimeFast = 0;
    qint64 genMsgDelayTime = 0;
    qint64 genMsgILSupport = 0;
    qint64 genMsgStartDelayTime = 0;
    qint64 nmMessage = 0;
    qint64 nmhMessage = 0;
    qint64 dlc = 0;
    std::array<quint8, 64> initValuesBuffer{};
};

} // namespace velmar
