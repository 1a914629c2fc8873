#pragma once

#include "firmware/fa_progress_barenlement.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace velmar {

class BoxCommandSink;
class TimerSource;

// The box-driven firmware transfer. sendStartFlashProcess() announces the image with
// "START_OTA" and its length; from then on the box asks for each 20000-byte chunk, reports its
// progress and finally the sum of the bytes it took, which is compared with the sum of the bytes
// sent before "FLASH_WAS_OK" confirms the update. The box's firmware records (identifier and
// data bytes) arrive through onFirmwareRecord().
//
// The offset and the sum advance when a chunk is taken, before it is sent, so a request that
// arrives while the previous chunk is still being written gets the following one. Once the image
// is sent, further requests send nothing, so a box that asks once too often cannot make the sum
// match a second copy of the image.
//
// Single-threaded: use it from the user-interface thread.
class FirmwareTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype CHUNK_SIZE = 20000;
    static constexpr int END_RECORD_DELAY_MS = 2000;
    static constexpr int RESTART_DELAY_MS = 5000;

    // `box` may be null (no box port): nothing is sent then.
    explicit FirmwareTransfer(BoxCommandSink* box, QObject* parent = nullptr);

    void setBox(BoxCommandSink* box) { _box = box; }
    bool hasBox() const { return _box != nullptr; }
    // Replaces the timers of the 2 s and 5 s waits, for tests.
    void setTimerSource(TimerSource& timers) { _timers = &timers; }

    // Starts a transfer of `image` (readerAllBytes) from offset 0 and sum 0.
    void sendStartFlashProcess(const QByteArray& image);
    // Whether a transfer has been started and its checksum has not yet been judged.
    bool isRunning() const { return _crcSum >= 0; }

    // The handler of the box's firmware records: the record identifier and its data d0..d63
    // (shorter data reads as padded with zeros).
    void onFirmwareRecord(quint32 recordId, const QByteArray& data);

    const FAProgressBarenlement& progress() const { return _progress; }
    // globalClasse.crcSum: the sum of the bytes sent, -1 while no transfer runs.
    qint64 crcSum() const { return _crcSum; }
    qsizetype flashOffset() const { return _flashOffset; }

    // The progress caption of a progress record: "<name>  :  <percent> %   Time to finish : <t>".
    static QString progressCaption(const QString& name, double fraction, qint64 remainingMs);
    // Hours, two-digit minutes, two-digit seconds, a point and six digits of microseconds.
    static QString formatDuration(qint64 milliseconds);
    // The divisor k of the remaining time, (total - taken) x 10 / k milliseconds: 6 on the LIN
    // variant or the first channel, the byte count of isoTp_payload on the second, else 7.
    static int bytesPerStep();

signals:
    // The progress changed; `scrollIntoView` asks the page to centre the progress area.
    void progressChanged(bool scrollIntoView);
    void successBanner(const QString& text);
    void errorBanner(const QString& text);
    // The update succeeded: the whole user interface is to be rebuilt.
    void restartRequested();
    // The checksum was judged; the transfer is over (either way).
    void finished(bool success);

private:
    void onProgress(const QByteArray& data);
    void onNextChunk();
    void onChecksum(const QByteArray& data);
    void startProgress(double total);

    BoxCommandSink* _box;
    TimerSource* _timers;
    QByteArray _readerAllBytes;
    qsizetype _flashOffset = 0;
    qint64 _crcSum = -1;
    bool _endPending = false; // the box's end record hides the progress area soon
    FAProgressBarenlement _progress;
};

} // namespace velmar
