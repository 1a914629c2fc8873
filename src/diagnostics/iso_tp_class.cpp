#include "diagnostics/iso_tp_class.h"

#include "diagnostics/diagnostics_keys.h"
#include "shell/pref_service.h"

namespace velmar {

namespace {

constexpr int minimumFrameLength = 8;

} // namespace

IsoTpClass::IsoTpClass() = default;

void IsoTpClass::isoTpInit() {
    tpMessage = MessageClass{};
        const bool lin = PrefService::getString(QLatin1String(CAN_LIN)) == QLatin1String(LIN_VARIANT);
    pciIndex = lin ? 1 : 0;
    ffLengthIndex = lin ? 2 : 1;
    ffDataCount = lin ? 5 : 6;
    cfDataCount = lin ? 6 : 7;
    initDone = 0;
}

void IsoTpClass::IsoTp_receive(const QList<int>& frame) {
    if (initDone == 0) {
        isoTpInit();
        initDone = 1;
    }
    tpMessage.rxBuffer = frame;
    if (frame.size() < minimumFrameLength)
        return;
    switch ((frame.at(pciIndex) >> 4) & 0x0F) {
    case 0:
        isoTpRcvSf();
        break;
    case 1:
        isoTpRcvFF();
        break;
    case 2:
        isoTpRcvCf();
        break;
    default: // flow control is only acted on by a sender; 4..15 are not frame types
        break;
    }
}

bool IsoTpClass::getIsoTpFinischState() const {
    return tpMessage.tpState == isotpStates_t::iSOTP_FINISHED;
}

QList<int> IsoTpClass::totalReceivedByted() const {
    QList<int> message;
    message.reserve(tpMessage.len);
    for (int i = 0; i < tpMessage.len && i < tpMessage.workBuffer.size(); ++i)
        message.append(tpMessage.workBuffer[i]);
    return message;
}

bool IsoTpClass::copyFrameBytes(int from, int to, int count) {
    const QList<int>& frame = tpMessage.rxBuffer;
    if (count < 0 || from < 0 || to < 0 || from + count > frame.size() ||
        to + count > tpMessage.workBuffer.size())
        return false;
    for (int i = 0; i < count; ++i)
        tpMessage.workBuffer[to + i] = frame.at(from + i) & 0xFF;
    return true;
}

void IsoTpClass::isoTpRcvSf() {
    const QList<int>& frame = tpMessage.rxBuffer;
    int length = frame.at(pciIndex) & 0x0F;
    int first = pciIndex + 1;
    if (length == 0) { // the long form of CAN FD: the length in the next byte
        length = frame.at(pciIndex + 1);
        first = pciIndex + 2;
    }
    // A length beyond the frame's bytes is ignored and the state stays as it was.
    if (!copyFrameBytes(first, 0, length))
        return;
    tpMessage.len = length;
    tpMessage.tpState = isotpStates_t::iSOTP_FINISHED;
}

void IsoTpClass::isoTpRcvFF() {
    const QList<int>& frame = tpMessage.rxBuffer;
    const int dataCount = linLayout() ? 5 : int(frame.size()) - 2;
    const int length = (frame.at(pciIndex) & 0x0F) * 256 + frame.at(ffLengthIndex);
    // Checked: a frame that does not hold its header and data, or data beyond the work buffer.
    if (!copyFrameBytes(pciIndex + 2, 0, dataCount))
        return;
    ffDataCount = dataCount;
    tpMessage.seId = 1;
    tpMessage.len = length;
    tpMessage.cFRest = length - ffDataCount;
    tpMessage.waiRcvCf = 0;
    tpMessage.tpState = isotpStates_t::iSOTP_WAIT_DATA;
}

void IsoTpClass::isoTpRcvCf() {
    const QList<int>& frame = tpMessage.rxBuffer;
    cfDataCount = linLayout() ? 6 : int(frame.size()) - 1;
    if (tpMessage.tpState != isotpStates_t::iSOTP_WAIT_DATA)
        return;
    if (++tpMessage.waiRcvCf > maxConsecutiveFrames) {
        tpMessage.tpState = isotpStates_t::iSOTP_IDLE;
        return;
    }
    if ((frame.at(pciIndex) & 0x0F) != (tpMessage.seId & 0x0F)) {
        tpMessage.tpState = isotpStates_t::iSOTP_IDLE;
        tpMessage.seId = 1;
        return;
    }
    const int at = tpMessage.len - tpMessage.cFRest;
    if (tpMessage.cFRest > cfDataCount) {
        if (!copyFrameBytes(pciIndex + 1, at, cfDataCount))
            return;
        tpMessage.cFRest -= cfDataCount;
    } else {
        // Only the bytes still missing; the fill bytes behind them are not part of the message.
        // A first frame that already held more than its length leaves nothing to copy.
        copyFrameBytes(pciIndex + 1, at, std::max(tpMessage.cFRest, 0));
        tpMessage.cFRest = 0;
        tpMessage.tpState = isotpStates_t::iSOTP_FINISHED;
    }
    ++tpMessage.seId;
}

} // namespace velmar
