#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace velmar::box_record {

// Layout of the 84-byte record the box sends (all numbers little-endian).
inline constexpr int SIZE = 84;
inline constexpr int ID_OFFSET = 2;
inline constexpr int TIME_STAMP_OFFSET = 6;
inline constexpr int DATA_OFFSET = 14;
inline constexpr int DATA_SIZE = 64;
inline constexpr int FLAGS_OFFSET = 81;

// Flags byte.
inline constexpr quint8 FLAG_RECEIVED = 0x80;
inline constexpr quint8 FLAG_CHANNEL1 = 0x10;
inline constexpr quint8 FLAG_SECOND_CYCLE_SET = 0x70;

// Special record identifiers.
inline constexpr quint32 IGNORED = 0xF5F55FAD;
inline constexpr quint32 CONFIGURATION_REQUEST = 0xF5F55FA9;
inline constexpr quint32 BOX_RESET = 0xF5F55FB1;
inline constexpr quint32 FIRMWARE_PROGRESS = 0xF5F55FAE;
inline constexpr quint32 FIRMWARE_CHECKSUM = 0xF5F55FB0;
inline constexpr quint32 SEED_LENGTH = 0xFFFFFFFD;
inline constexpr quint32 SEED_BYTES = 0xFFFFFFFE;
inline constexpr quint32 PROTOCOL_DATA = 0xFFFFFFFF;
inline constexpr quint32 FIRMWARE_NEXT_CHUNK = 0xF5F55FAF;
inline constexpr quint32 BOX_INFORMATION = 0xF5F55FAA;
inline constexpr quint32 BUS_STATUS = 0xF5F55FAB;
inline constexpr quint32 BOX_PARAMETERS = 0xF5F55FAC;
inline constexpr quint32 BOX_VERSION = 0x0F5F55B3;

// "NOANSWER" read as one little-endian 64-bit number.
inline constexpr quint64 NOANSWER = 0x524557534E414F4EULL;

// Byte count of a data-length code (low nibble of the flags byte); CAN FD codes 9..15.
inline int lengthOfCode(int code) {
    static constexpr std::array<int, 16> lengths{0, 1,  2,  3,  4,  5,  6,  7,
                                                 8, 12, 16, 20, 24, 32, 48, 64};
    return lengths[code & 0x0F];
}

inline quint32 readU32(const char* bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

inline quint64 readU64(const char* bytes) {
    return quint64(readU32(bytes)) | quint64(readU32(bytes + 4)) << 32;
}

// True when the first eight data bytes spell "NOANSWER"; shorter data never match.
inline bool isNoAnswer(const QByteArray& data) {
    return data.size() >= 8 && readU64(data.constData()) == NOANSWER;
}

// The form in which every card feed receives a frame: the received bytes followed by zeros up to
// the larger of the database length and the received count, rounded up to a multiple of 4; a
// "NOANSWER" frame is exactly its 8 bytes.
inline QByteArray paddedData(const QByteArray& data, qint64 databaseLength) {
    if (isNoAnswer(data))
        return data.left(8);
    const qint64 longest = std::max<qint64>(std::max<qint64>(databaseLength, 0), data.size());
    if (longest == data.size() && longest % 4 == 0)
        return data;
    QByteArray padded = data;
    padded.resize((longest + 3) / 4 * 4, '\0');
    return padded;
}

} // namespace velmar::box_record
