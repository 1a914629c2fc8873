#pragma once

#include "busdb/shared_records.h"

#include <QList>

namespace velmar {

// The receive-only ISO-TP reassembler of diagnostic responses. The box segments requests and sends
// flow control itself, so this side never sends a frame and never waits for one.
//
// Feed every diagnostic frame's data bytes to IsoTp_receive(); when getIsoTpFinischState() turns
// true, read totalReceivedByted() and call isoTpInit() before the next frame. Of the receive states
// (isotpStates_t) it enters only iSOTP_IDLE, iSOTP_WAIT_DATA and iSOTP_FINISHED. The bus variant
// ("CAN/LIN") is read at the start of every message. Faulty frames are dropped silently.
// Single-threaded.
class IsoTpClass {
public:
    static constexpr int maxConsecutiveFrames = 249;

    IsoTpClass();

    // Starts a new reception and reads the bus variant.
    void isoTpInit();
    void IsoTp_receive(const QList<int>& frame);
    bool getIsoTpFinischState() const;
    // The reassembled message (the first len bytes of the work buffer).
    QList<int> totalReceivedByted() const;

    isotpStates_t state() const { return tpMessage.tpState; }

private:
    void isoTpRcvSf();
    void isoTpRcvFF();
    void isoTpRcvCf();
    // Copies count bytes of the current frame from `from` into the work buffer at `to`; false
    // (nothing copied) when either side would run past its end.
    bool copyFrameBytes(int from, int to, int count);
    bool linLayout() const { return pciIndex == 1; }

    int pciIndex = 0;
    int ffLengthIndex = 1;
    int ffDataCount = 6;
    int cfDataCount = 7;
    MessageClass tpMessage;
    int initDone = 0;
};

} // namespace velmar
