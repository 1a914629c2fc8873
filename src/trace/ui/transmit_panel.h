#pragma once

#include "boxlink/appl_port.h"
#include "trace/bottom_sheet_widget_list.h"

#include <QFrame>
#include <QPointer>

class QComboBox;
class QLineEdit;

namespace velmar {

// The trace sheet's transmit panel: identifier, data and cycle-time fields (and the CAN channel)
// from which send() builds one frame command for the box: a single frame, or, with a cycle time,
// a cyclic frame of that period in milliseconds that a cycle time of 0 stops. Edits that break a
// field's pattern are refused with a toast; so is a send without a connected box.
//
// The sheet's header row places the "send" and "delete all dynamic messages" buttons and
// connects them to send() and deleteAllDynamicMessages(); the message cards' "copy to Transmit
// message Card" reaches fillFromCard().
class TransmitPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString NOT_CONNECTED = QStringLiteral("VelmarBox is not connected");

    // `applPort` may be null until the main page has a box port (setApplPort()).
    explicit TransmitPanel(ApplPort* applPort, QWidget* parent = nullptr);

    void setApplPort(ApplPort* applPort) { _applPort = applPort; }
    const BottomSheetWidgetList& texts() const { return _texts; }

    QLineEdit* idField() const { return _idField; }
    QLineEdit* dataField() const { return _dataField; }
    QLineEdit* cycleField() const { return _cycleField; }
    // Null on a LIN bus, which has no channel to choose.
    QComboBox* channelBox() const { return _channelBox; }

public slots:
    // The identifier and data of a message card (MessagesPageCard::transmitPanelFilled).
    void fillFromCard(const QString& idText, const QString& dataText);
    // Sends the panel's frame command; tells the user why when there is none to send.
    void send();
    // "RESET_ALL_DYNAMIC_MESSAGE": the box stops every cyclic frame.
    void deleteAllDynamicMessages();

signals:
    // The byte count of the frame just built: the number of leading bytes of the next positive
    // diagnostic response that echo the request.
    void serviceHeaderLengthChanged(int length);

private:
    bool sendToBox(const QString& command);
    void toast(const QString& text);

    BottomSheetWidgetList _texts;
    QPointer<ApplPort> _applPort;
    QLineEdit* _idField;
    QLineEdit* _dataField;
    QLineEdit* _cycleField;
    QComboBox* _channelBox = nullptr;
};

} // namespace velmar
