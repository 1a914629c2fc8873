// The box-status kinds of the frame dispatcher: version, bottom bar, box information, status word,
// silence, bus status, built message and configuration request.
#include "mainwindow/frame_dispatcher.h"

#include "boxlink/box_command_sink.h"
#include "busdb/layout_file_sync.h"
#include "cards/card_settings.h"
#include "cards/signal_decoder.h"
#include "firmware/firmware_keys.h"
#include "mainwindow/configuration_resender.h"
#include "mainwindow/mainwindow_keys.h"
#include "shell/pref_service.h"

#include <QDebug>

namespace velmar {

namespace {

// Takes the half-open range from..to and keeps the low byte of each element. It does not check the
// bounds; callers do that with hasPayload or the event's size.
QByteArray bytesOf(const CardEvent& event, qsizetype from, qsizetype to) {
    QByteArray bytes;
    bytes.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        bytes.append(char(event[i]));
    return bytes;
}

} // namespace

// The highest index read is 21, hence the 22 elements. Software version, mode, hardware address,
// hardware version and memory use sit at fixed positions, and both version texts are five bytes
// long.
bool FrameDispatcher::onBoxVersion(const CardEvent& event) {
    if (!hasPayload(event, 22))
        return false;
    _boxStatus.velmarBoxModeIndex = int(event[8]);
    if (_boxStatus.velmarBoxModeIndex == BoxStatus::MODE_STANDALONE_SIMULATION ||
        _boxStatus.velmarBoxModeIndex == BoxStatus::MODE_STANDALONE_LISTEN_ONLY)
        emit infoBannerRequested(QLatin1String(box_status::STANDALONE_TEXT));
    QStringList mac;
    // The mask keeps one byte per part of the address, whatever the upper bits of the element
    // hold.
    for (qsizetype i = 10; i <= 15; ++i)
        mac << box_status::hex2(event[i] & 0xFF);
    ListAdapterVelmarBox& info = _boxStatus.boxInfo;
    info.stringMac = mac.join(QLatin1Char(':'));
    _boxStatus.otaVersion = bytesOf(event, 3, 8);
    info.stringSwVersion = QString::fromUtf8(_boxStatus.otaVersion);
    _boxStatus.otaVersion = bytesOf(event, 16, 21);
    info.stringHwVersion = QString::fromUtf8(_boxStatus.otaVersion);
    PrefService::setString(QString::fromLatin1(firmware_keys::HW_VERSION), info.stringHwVersion);
    info.stringNvsMemory = QString::number(event[21]) + QLatin1Char('%');
    _boxStatus.boClientConnected = true;
    // Emitted after the box information and the stored hardware version are up to date, so a
    // directly connected slot already finds the new values.
    emit boxGreeted();
    return true;
}

// Compares the new raw value of each switch tied to this message with the last one and asks for a
// rebuild only if one differs. The loop runs on after a match, because several switches may use
// the same message.
bool FrameDispatcher::onBottomBarValue(const CardEvent& event) {
    if (!hasPayload(event, 2) || !knownMessage(event[1]))
        return false;
    const int index = int(event[1]);
    const QByteArray data = bytesOf(event, 2, event.size());
    const CardMessage& message = _model->message(index);
    bool rebuild = false;
    for (int tab = 0; tab < BOTTOM_BAR_SWITCHES; ++tab) {
        const std::optional<SlotAssignment>& assignment = _boxStatus.bottomSwitchAssignments[tab];
        if (!assignment || assignment->message != index)
            continue;
        const CardField* field = message.fieldOfStoredLine(assignment->signal);
        // An assignment whose stored line no longer names a field of the message reads as 0.
        const qint64 value = field ? signal_decoder::rawInteger(*field, data) : 0;
        if (value == _boxStatus.bottomSwitchValues[tab])
            continue;
        _boxStatus.bottomSwitchValues[tab] = value;
        // Shifted by one because index 0 is the no-data indicator. When the first switch goes from
        // 0 to 3, bottomSwitchStates[1] becomes 0; back at 0 it becomes 1.
        _boxStatus.bottomSwitchStates[tab + 1] = value < 1 ? 1 : 0;
        rebuild = true;
    }
    return rebuild;
}

bool FrameDispatcher::onBoxInformation(const CardEvent& event) {
    if (!hasPayload(event, 11))
        return false;
    // The fixed-size span takes elements 1 to 10, which is why 11 are required.
    emit liveRecord(
        box_status::boxInformationRecord(std::span<const qint64, 10>(event.constData() + 1, 10)));
    return false;
}

bool FrameDispatcher::onStatusFlags(const CardEvent& event) {
    if (!hasPayload(event, 2))
        return false;
    const quint64 flags = quint64(event[1]);
    std::array<int, ICON_SLOTS>& leds = _iconSlots.iconLedStates;
    if (hasModel()) {
        // The two indicators follow the status word only if the first message of the database
        // names the expected field at that line; with another database they keep their state.
        if (_model->message(0)
                .slotLineName(box_status::STATUS_FIELD_LINE)
                .value_or(QString())
                .trimmed() == QLatin1String(box_status::STATUS_FIELD_NAME)) {
            // The order is crossed: bit 0 drives index 1 and bit 1 drives index 0, so a word of 1
            // gives leds[1] = 2 and leds[0] = 0.
            leds[1] = (flags & 1) ? 2 : 0;
            leds[0] = (flags & 2) ? 2 : 0;
        }
    }
    // While this indicator is at 2, the same word is also taken whole as the source of the NFC
    // identifier, and each such event emits a record.
    if (leds[4] == 2) {
        ListAdapterZivInfoProfilString& nfc = _boxStatus.zivInfoProfil;
        nfc.stringNfcTimeStamp = trace_record::timeOfDayText(
            qint64(_services.timers->now().time().msecsSinceStartOfDay()) * 1000);
        nfc.stringNfcUid = box_status::nfcUid(flags);
        emit liveRecord(
            {QLatin1String(box_status::KIND_NFC), nfc.stringNfcTimeStamp, nfc.stringNfcUid});
    }
    return false;
}

bool FrameDispatcher::onNoData() {
    // The hard restart saves the changed layout; after a save into this file failed it would
    // fail again and restart the page with each silence of the box.
    if (card_settings::flag(mainwindow_keys::CONFIG_CHANGER, false) &&
        !LayoutFileSync::unsavedLayoutFailure())
        emit restartRequested(true);
    // The indicator is raised only if the shared flag confirms the silence; boxSpeaksAgain lowers
    // both together.
    if (_services.boxSilent && *_services.boxSilent)
        _boxStatus.bottomSwitchStates[0] = 1;
    return true;
}

bool FrameDispatcher::onBusStatus(const CardEvent& event) {
    if (!hasPayload(event, 5))
        return false;
    // The old bar goes before the text is known, so a status with an empty text just removes it.
    // The counter moves 0 to 1 on the first event and 1 to 0 to 1 on later ones.
    if (_boxStatus.scaffoldCounter2 > 0) {
        --_boxStatus.scaffoldCounter2;
        emit snackBarRemoved(SnackBarNotice::BusStatus);
    }
    ++_boxStatus.scaffoldCounter2;
    const QString text =
        box_status::busStatusText(std::span<const qint64, 4>(event.constData() + 1, 4));
    if (text.isEmpty())
        return false;
    SnackBarNotice bar;
    bar.source = SnackBarNotice::BusStatus;
    bar.text = text;
    bar.durationMs = BUS_STATUS_SNACK_BAR_MS;
    emit snackBarRequested(bar);
    return false;
}

bool FrameDispatcher::onMessageBuilt(const CardEvent& event) {
    if (!hasPayload(event, 2))
        return false;
    emit sheetSizeRequested(double(event[1]));
    return true;
}

// The port is used unchecked below, so this relies on prepare giving no message when it is told
// that there is no port.
bool FrameDispatcher::onConfigurationRequest() {
    const std::optional<QByteArray> message =
        ConfigurationResender::prepare(_services.boxPort != nullptr);
    if (message)
        _services.boxPort->sendList(*message);
    return false;
}

} // namespace velmar
