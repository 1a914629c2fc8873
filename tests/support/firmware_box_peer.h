#pragma once

#include "support/fake_box.h"

#include <QByteArray>
#include <QtEndian>

#include <numeric>

namespace velmar::test {

// Plays the box's side of a firmware transfer on a FakeBox: after "START_OTA" and the length it
// reports the start, asks for the next chunk after each chunk it took until it holds the announced
// length, reports its progress, then the end and the sum of the bytes it received. It records
// whether "FLASH_WAS_OK" followed.
class FirmwareBoxPeer {
public:
    static constexpr quint32 PROGRESS = 0xF5F55FAE;
    static constexpr quint32 NEXT_CHUNK = 0xF5F55FAF;
    static constexpr quint32 CHECKSUM = 0xF5F55FB0;

    explicit FirmwareBoxPeer(FakeBox& box) : _box(box) {
        QObject::connect(&box, &FakeBox::commandReceived,
                         [this](const QByteArray& command) { take(command); });
    }

    // The image as the box received it, and the number of chunk commands.
    const QByteArray& received() const { return _received; }
    int chunkCount() const { return _chunks; }
    bool confirmed() const { return _confirmed; }
    // A sum to report instead of the real one (a damaged transfer).
    void reportWrongSum() { _wrongSum = true; }

    // A firmware image of `size` bytes that takes every byte value.
    static QByteArray imageOf(qsizetype size) {
        QByteArray image(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            image[i] = char((i * 7 + 3) % 256);
        return image;
    }

    static QByteArray progressData(quint8 phase, quint32 number, const QByteArray& name = {}) {
        QByteArray data(64, '\0');
        data[0] = char(phase);
        qToLittleEndian(number, data.data() + 1);
        std::copy(name.begin(), name.end(), data.begin() + 5);
        return data;
    }

private:
    void take(const QByteArray& command) {
        if (command.startsWith("START_OTA") && command.size() == 13) {
            _length = qFromLittleEndian<quint32>(command.constData() + 9);
            _received.clear();
            _started = true;
            sendRecord(PROGRESS, progressData(0, _length));
            sendRecord(NEXT_CHUNK, {});
            return;
        }
        if (command == "FLASH_WAS_OK") {
            _confirmed = true;
            return;
        }
        if (!_started)
            return;
        _received += command;
        ++_chunks;
        sendRecord(PROGRESS, progressData(1, quint32(_received.size()), "app"));
        if (_received.size() < qsizetype(_length))
            return sendRecord(NEXT_CHUNK, {});
        _started = false;
        sendRecord(PROGRESS, progressData(2, 0));
        QByteArray sum(64, '\0');
        const quint64 total =
            std::accumulate(_received.begin(), _received.end(), quint64(0),
                            [](quint64 s, char byte) { return s + quint8(byte); });
        qToLittleEndian(_wrongSum ? total + 1 : total, sum.data());
        sendRecord(CHECKSUM, sum);
    }

    void sendRecord(quint32 id, const QByteArray& data) {
        _box.send(FakeBox::record(id, ++_timestamp, data, 0x88));
    }

    FakeBox& _box;
    quint32 _length = 0;
    QByteArray _received;
    int _chunks = 0;
    bool _started = false;
    bool _confirmed = false;
    bool _wrongSum = false;
    quint64 _timestamp = 0;
};

} // namespace velmar::test
