#pragma once

#include <QList>
#include <QString>

namespace velmar {

// Plain records that several subsystems pass between them; their makers fill them. The records
// of the box link (MessagesParseSeq, USB_INFO) live with it in boxlink/.

enum class isotpStates_t {
    iSOTP_IDLE,
    iSOTP_SEND_CF,
    iSOTP_WAIT_FC,
    iSOTP_WAIT_FIRST_FC,
    iSOTP_WAIT_DATA,
    iSOTP_FINISHED,
};

// State of one ISO-TP reception; the receiver makes a new one per reception.
struct MessageClass {
    static constexpr int workBufferSize = 4096;

    int len = 0;
    isotpStates_t tpState = isotpStates_t::iSOTP_IDLE;
    int seId = 0;
    int stMin = 0;
    QList<int> rxBuffer;
    QList<int> workBuffer = QList<int>(workBufferSize, 0);
    int waiRcvCf = 0;
    int fcWaitFrames = 0;
    int cFRest = 0;
};

// NFC profile shown on the trace sheet's box page.
struct ListAdapterZivInfoProfilString {
    QString stringNfcTimeStamp;
    QString stringNfcUid;
};

// Box status texts shown on the trace sheet's box page.
struct ListAdapterVelmarBox {
    QString stringMac = QStringLiteral("xx:xx:xx:xx:xx");
    QString stringNvsMemory = QStringLiteral("xx%");
    QString stringHwVersion = QStringLiteral("xx.xx");
    QString stringSwVersion = QStringLiteral("xx.xx");
};

// The running firmware sum: -1 while no firmware transfer runs.
struct FirmwareCrcSum {
    qint64 crcSum = -1;
};

} // namespace velmar
