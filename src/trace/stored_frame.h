#pragma once

#include "trace/stored_record.h"

#include <QByteArrayView>

#include <array>
#include <optional>
#include <span>

namespace velmar {

// A held frame's numbers and bytes, read from wherever the record lies (a block of its own or a
// packed chunk); the texts of its fields are written from these. Shared by the record forms of
// stored_record.cpp and packed_chunk.cpp only.
struct StoredFrame {
    static constexpr int LIN_TEXT_COUNT = trace_record::LinChecksum - trace_record::LinBreak + 1;

    qint64 timeOfDayMicros = 0;
    qint64 deltaMicros = 0;
    qint64 timeStamp = 0;
    qint64 identifier = 0;
    qint64 messageIndex = -1;
    int channel = 0;
    bool received = false;
    bool dataShown = true;
    // Read from a trace file: kind "TRACEDATALOCAL", key without direction and channel.
    bool fromFile = false;
    // Its key's identifier in lower-case hex, as the file's line had it.
    bool lowerCaseIdentifier = false;
    std::span<const quint8> data;
    // Break, baud rate, header time, response time, checksum (UTF-8); empty for CAN.
    std::array<QByteArrayView, LIN_TEXT_COUNT> linTexts;
    // A change list that does not fit the record's bits, else empty.
    QByteArrayView changeText;

    bool hasLinTexts() const;
};

// What a record's fields are read from: the block of a record made of texts, or a frame.
struct StoredRecordSource {
    // The record's bytes in the form of a block of its own (of texts or a frame's head); null for
    // a frame packed into a chunk.
    const char* block = nullptr;
    // `block` when it holds texts.
    const char* textBlock = nullptr;
    StoredFrame frame;
    // The change list as bits (bit n: byte n changed).
    quint64 changeMask = 0;
};

namespace stored_frame {

// Copies `size` bytes to `out`, also from the null pointer of an empty view; gives the end.
char* copyBytes(char* out, const void* from, size_t size);

// The UTF-8 text of field `position` (0..15) of `frame`: into `buffer` where it is written.
QByteArrayView fieldUtf8(const StoredFrame& frame, int position, StoredRecord::TextBuffer& buffer);
// A record in a block of its own (of texts or a frame's head), with its change list as bits.
StoredRecordSource sourceOfBlock(const char* block, quint64 changeMask);
// The identifier of a frame in a block of its own, as frameIdentifier() gives it; nullopt for a
// block of texts.
std::optional<qint64> identifierOfBlock(const char* block);
// The bytes of that record.
qint64 blockBytes(const char* block);

} // namespace stored_frame
} // namespace velmar
