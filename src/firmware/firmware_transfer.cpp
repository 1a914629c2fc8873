/*
 * Sends a firmware image to the box in pieces, at the box's own pace, and keeps the progress shown
 * meanwhile. sendStartFlashProcess() stores the image and announces its size; from then on records
 * from the box drive the work: a chunk request sends the next piece and adds its bytes to a sum,
 * and the checksum record is compared with that sum to decide success. Progress comes from two
 * sources, the chunks sent and the box's own progress records, and both write the same _progress.
 */
#include "firmware/firmware_transfer.h"

#include "boxlink/box_command_sink.h"
#include "boxlink/box_record.h"
#include "busdb/busdb_keys.h"
#include "firmware/firmware_keys.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QtEndian>

#include <array>
#include <numeric>

namespace velmar {

namespace {

constexpr auto START_OTA = "START_OTA";
constexpr auto FLASH_WAS_OK = "FLASH_WAS_OK";
constexpr auto SUCCESS_TEXT = "VelmarBox  has been successfully updated";
constexpr auto FAILURE_TEXT = "VelmarBox Update was not successfull";

enum ProgressPhase { PhaseStart = 0, PhaseProgress = 1, PhaseEnd = 2 };

// The name of a progress record: d5 onwards up to the first 0 byte, at most up to d59.
constexpr int NAME_OFFSET = 5;
constexpr int NAME_END = 60;

// Bytes are added as unsigned: FF 01 gives 256, where a signed char would give 0.
qint64 byteSum(QByteArrayView bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), qint64(0),
                           [](qint64 sum, char byte) { return sum + quint8(byte); });
}

QString setting(const char* key, const char* fallback) {
    return PrefService::getString(QString::fromLatin1(key)).value_or(QString::fromLatin1(fallback));
}

} // namespace

FirmwareTransfer::FirmwareTransfer(BoxCommandSink* box, QObject* parent)
    : QObject(parent), _box(box), _timers(&TimerSource::system()) {}

void FirmwareTransfer::sendStartFlashProcess(const QByteArray& image) {
    _readerAllBytes = image;
    _flashOffset = 0;
    _crcSum = 0;
    QByteArray start(START_OTA);
    // Nine characters and four size bytes, lowest first: an image of 1000 bytes ends the command
    // with E8 03 00 00.
    start.resize(start.size() + 4);
    qToLittleEndian(quint32(image.size()), start.data() + start.size() - 4);
    if (_box)
        _box->sendList(start);
    startProgress(double(image.size()));
}

// Called for a transfer started here and for a start record of the box, which may replace the
// total.
void FirmwareTransfer::startProgress(double total) {
    _progress.flahStarted = true;
    _progress.currentValueInternal = 0;
    _progress.maxValue = total;
    _progress.currentValue = 0;
    emit progressChanged(true);
}

void FirmwareTransfer::onFirmwareRecord(quint32 recordId, const QByteArray& recordData) {
    // Short records are filled with zeros up to the fixed size, so the handlers can read their
    // fields without checking the length.
    QByteArray data = recordData;
    data.resize(std::max<qsizetype>(data.size(), box_record::DATA_SIZE), '\0');
    switch (recordId) {
    case box_record::FIRMWARE_PROGRESS:
        // Progress belongs to a transfer started here: without one, a stream of such records
        // would only keep the page redrawing a progress nobody asked for.
        if (isRunning())
            onProgress(data);
        return;
    case box_record::FIRMWARE_NEXT_CHUNK:
        return onNextChunk();
    case box_record::FIRMWARE_CHECKSUM:
        return onChecksum(data);
    default:
        return;
    }
}

void FirmwareTransfer::onProgress(const QByteArray& data) {
    // Byte 0 is the phase and the four bytes after it a number: the total in a start record, the
    // bytes taken in a progress record.
    const double number = box_record::readU32(data.constData() + 1);
    switch (quint8(data[0])) {
    // Each phase redraws the page only when it changes what is shown, so that a box repeating a
    // record costs one redraw, not one per record.
    case PhaseStart:
        if (_progress.flahStarted && _progress.maxValue == number &&
            _progress.currentValueInternal == 0)
            return;
        return startProgress(number);
    case PhaseProgress: {
        if (_progress.maxValue == 0)
            return;
        const double taken = number == 0 ? 1 : number;
        const QByteArray nameBytes = data.mid(NAME_OFFSET, NAME_END - NAME_OFFSET);
        const QString name = QString::fromLatin1(nameBytes.left(nameBytes.indexOf('\0')));
        // Ten milliseconds are reckoned per step: 60000 bytes left at 6 bytes a step give 100000
        // ms.
        const auto remainingMs = qint64((_progress.maxValue - taken) * 10 / bytesPerStep());
        QString caption = progressCaption(name, taken / _progress.maxValue, remainingMs);
        if (taken == _progress.currentValueInternal && caption == _progress.progressText)
            return;
        _progress.currentValueInternal = taken;
        _progress.currentValue = taken / _progress.maxValue;
        _progress.progressText = std::move(caption);
        emit progressChanged(false);
        return;
    }
    case PhaseEnd:
        // Repeated end records within the delay start no second timer.
        if (_endPending)
            return;
        _endPending = true;
        _timers->singleShot(std::chrono::milliseconds(END_RECORD_DELAY_MS), this, [this] {
            _endPending = false;
            _progress.progressText = QString::fromLatin1(FAProgressBarenlement::WAITING_TEXT);
            _progress.flahStarted = false;
            _progress.currentValueInternal = 0;
            _progress.maxValue = 0;
            emit progressChanged(false);
        });
        return;
    default:
        emit progressChanged(false);
    }
}

void FirmwareTransfer::onNextChunk() {
    const qsizetype remaining = _readerAllBytes.size() - _flashOffset;
    if (remaining <= 0)
        return;
    const bool fullChunk = remaining >= CHUNK_SIZE;
    const QByteArray chunk = _readerAllBytes.mid(_flashOffset, std::min(remaining, CHUNK_SIZE));
    // The offset stays at the image's end after the last chunk: a further request sends nothing.
    _flashOffset += chunk.size();
    // A sum of -1 means the verdict has been given; bytes sent after that are not counted.
    if (_crcSum >= 0)
        _crcSum += byteSum(chunk);
    if (_box)
        _box->sendList(chunk);
    // Only a full chunk moves the progress here; a shorter last piece is sent and summed but not
    // shown.
    if (!fullChunk)
        return;
    _progress.currentValueInternal += CHUNK_SIZE;
    _progress.currentValue = _progress.currentValueInternal / _progress.maxValue;
    _progress.progressText =
        QStringLiteral("Update Progress :  %1 %  ").arg(qint64(_progress.currentValue * 100));
    emit progressChanged(false);
}

void FirmwareTransfer::onChecksum(const QByteArray& data) {
    // Ignored while the sum is still 0 and after the verdict, so a repeated record gives no second
    // banner or restart.
    if (_crcSum <= 0)
        return;
    const bool equal = box_record::readU64(data.constData()) == quint64(_crcSum);
    _crcSum = -1;
    if (equal) {
        if (_box)
            _box->sendList(QByteArray(FLASH_WAS_OK));
        emit successBanner(QString::fromLatin1(SUCCESS_TEXT));
        _timers->singleShot(std::chrono::milliseconds(RESTART_DELAY_MS), this,
                            [this] { emit restartRequested(); });
    } else {
        emit errorBanner(QString::fromLatin1(FAILURE_TEXT));
    }
    emit finished(equal);
}

QString FirmwareTransfer::progressCaption(const QString& name, double fraction,
                                          qint64 remainingMs) {
    // The percentage is cut, not rounded: a fraction of 0.456 shows 45.
    return name + QStringLiteral("  :  ") + QString::number(qint64(fraction * 100)) +
           QStringLiteral(" %  ") + QStringLiteral(" Time to finish : ") +
           formatDuration(remainingMs);
}

QString FirmwareTransfer::formatDuration(qint64 milliseconds) {
    // 3661234 ms gives 1:01:01.234000: hours are not padded, and the millisecond rest is widened
    // to six digits.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000 * 1000, 6, 10, QLatin1Char('0'));
}

int FirmwareTransfer::bytesPerStep() {
    const QString variant = setting(CAN_LIN, LIN_VARIANT);
    const QString channel = setting(CAN_CHANNEL, CHANNEL0);
    // With neither setting stored, the LIN fallback gives 6. A channel ending in 0 gives 6 too,
    // one ending in neither 0 nor 1 gives 7, and only one ending in 1 goes on to the payload size.
    if (variant == QLatin1String(LIN_VARIANT) || channel.endsWith(u'0'))
        return 6;
    if (!channel.endsWith(u'1'))
        return 7;
    static constexpr std::array<std::pair<const char*, int>, 8> payloads{{
        {"CAN_PLSIZE_8", 8},
        {"CAN_PLSIZE_12", 12},
        {"CAN_PLSIZE_16", 16},
        {"CAN_PLSIZE_20", 20},
        {"CAN_PLSIZE_24", 24},
        {"CAN_PLSIZE_32", 32},
        {"CAN_PLSIZE_48", 48},
        {"CAN_PLSIZE_64", 64},
    }};
    const QString payload = setting(firmware_keys::ISOTP_PAYLOAD, "CAN_PLSIZE_8");
    for (const auto& [name, bytes] : payloads)
        if (payload == QLatin1String(name))
            return bytes;
    // A payload text that matches no entry counts as 8, the same as a setting that is not stored.
    return 8;
}

} // namespace velmar
