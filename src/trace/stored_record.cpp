/*
 * Packs trace records into compact byte blocks and reads their fields back. A block holds either a
 * frame's numbers and data bytes, whose texts are written on request, or ready texts behind a
 * table of their ends; the first word tells the two apart. The builder fills a block from
 * SharedBlocks and returns a record that shares it. The reading side first resolves a record to a
 * StoredRecordSource, whether it lies in such a block or in a packed chunk, and takes the fields
 * from there. A change list travels beside the block as 64 bits when it can be restored exactly
 * from them, else as text inside it.
 */
#include "trace/stored_record.h"

#include "trace/packed_chunk.h"
#include "trace/stored_frame.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace velmar {

namespace {

// A block of texts starts with one quint32 per field: where that field's text ends, counted from
// the first byte after this table. A text starts where the one before it ends.
constexpr size_t HEADER_SIZE = StoredRecord::FIELD_COUNT * sizeof(quint32);

// A live frame's numbers at the start of its block. The tag cannot start a record of texts,
// whose first word is the end of its first text.
constexpr quint32 FRAME_TAG = 0xFFFFFFFF;
constexpr int LIN_TEXT_COUNT = trace_record::LinChecksum - trace_record::LinBreak + 1;

// The head as the code works with it. It is not copied whole into a block: storeHead() and
// frameHeadOf() move it field by field, in an order of their own.
struct FrameHead {
    quint32 tag;
    quint32 identifier;
    qint32 channel;
    quint32 dataCount;
    qint64 timeOfDayMicros;
    qint64 deltaMicros;
    qint64 timeStamp;
    qint64 messageIndex;
    // The ends of the texts after the data bytes (UTF-8): the five LIN texts, all empty for CAN,
    // then a change list that does not fit the record's bits.
    std::array<quint32, LIN_TEXT_COUNT + 1> textEnds;
    bool received;
    bool dataShown;
    bool fromFile;
    bool lowerCaseIdentifier;
};

// In the block the head lies packed, field after field, and a CAN frame's head leaves out the
// text ends, all 0: 45 bytes in place of 80 for most records held.
constexpr size_t PACKED_HEAD_SIZE = 45;
// Six ends of 4 bytes, 24 in all, so a head with texts takes 45 + 24 = 69 bytes.
constexpr size_t TEXT_ENDS_SIZE = sizeof(FrameHead::textEnds);
// The last byte of the packed 45. HAS_TEXTS has no field in FrameHead: it tells the reader whether
// the text ends follow.
enum HeadFlag : quint8 {
    RECEIVED = 1,
    DATA_SHOWN = 2,
    HAS_TEXTS = 4,
    FROM_FILE = 8,
    LOWER_CASE = 16
};

// Packed fields lie at odd offsets, hence memcpy rather than a cast pointer. The argument's type
// sets how many bytes are written, so the casts in storeHead() are part of the layout.
template <typename T> void put(char*& out, T value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

template <typename T> T take(const char*& in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

// The ends are running totals, so the last one is 0 exactly when every text is empty.
bool hasTexts(const FrameHead& head) {
    return head.textEnds.back() != 0;
}

size_t packedSize(const FrameHead& head) {
    return PACKED_HEAD_SIZE + (hasTexts(head) ? TEXT_ENDS_SIZE : 0);
}

// Writes `head` packed at `out`; gives the end. A message index is a position in a list and fits
// 32 bits.
char* storeHead(char* out, const FrameHead& head) {
    // The order and widths here must match frameHeadOf(), and the tag must stay first, where
    // isFrameBlock() looks for it.
    put(out, head.tag);
    put(out, head.identifier);
    put(out, head.timeOfDayMicros);
    put(out, head.deltaMicros);
    put(out, head.timeStamp);
    put(out, qint32(head.messageIndex));
    put(out, head.channel);
    put(out, head.dataCount);
    // A received CAN frame with its data shown, not from a file, gives 1 | 2 = 3.
    put(out, quint8((head.received ? RECEIVED : 0) | (head.dataShown ? DATA_SHOWN : 0) |
                    (hasTexts(head) ? HAS_TEXTS : 0) | (head.fromFile ? FROM_FILE : 0) |
                    (head.lowerCaseIdentifier ? LOWER_CASE : 0)));
    if (hasTexts(head)) {
        std::memcpy(out, head.textEnds.data(), TEXT_ENDS_SIZE);
        out += TEXT_ENDS_SIZE;
    }
    return out;
}

FrameHead frameHeadOf(const char* block) {
    // Zeroed first, so that the text ends of a head stored without them read as 0 and hasTexts()
    // gives false.
    FrameHead head{};
    head.tag = take<quint32>(block);
    head.identifier = take<quint32>(block);
    head.timeOfDayMicros = take<qint64>(block);
    head.deltaMicros = take<qint64>(block);
    head.timeStamp = take<qint64>(block);
    // Read as signed, so that an index of -1 comes back as -1 and not as 4294967295.
    head.messageIndex = take<qint32>(block);
    head.channel = take<qint32>(block);
    head.dataCount = take<quint32>(block);
    const auto flags = take<quint8>(block);
    head.received = flags & RECEIVED;
    head.dataShown = flags & DATA_SHOWN;
    head.fromFile = flags & FROM_FILE;
    head.lowerCaseIdentifier = flags & LOWER_CASE;
    // `block` need not move on past the ends: callers find the data through packedSize().
    if (flags & HAS_TEXTS)
        std::memcpy(head.textEnds.data(), block, TEXT_ENDS_SIZE);
    return head;
}

// Needs 20 characters at `out`, the length of the lowest qint64 with its sign. No terminator is
// written; the returned end gives the length.
char* writeStoredNumber(char* out, qint64 value) {
    return std::to_chars(out, out + 20, value).ptr;
}

// The bytes as characters joined by "-", in UTF-8: a byte from 0x80 takes two.
char* writeDataAsciiUtf8(char* out, std::span<const quint8> bytes) {
    // The bytes 0x41 0xE9 become "A-" followed by 0xC3 0xA9, the UTF-8 form of U+00E9.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            *out++ = '-';
        const quint8 byte = bytes[i];
        if (byte < 0x80) {
            *out++ = char(byte);
        } else {
            *out++ = char(0xC0 | (byte >> 6));
            *out++ = char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The numbers that a FrameHead, a LiveFrame and a StoredFrame hold under the same names.
template <typename To, typename From> void copyNumbers(To& to, const From& from) {
    to.timeOfDayMicros = from.timeOfDayMicros;
    to.deltaMicros = from.deltaMicros;
    to.timeStamp = from.timeStamp;
    // Narrows to 32 bits when the target is a FrameHead, whose identifier is a quint32.
    to.identifier = decltype(to.identifier)(from.identifier);
    to.messageIndex = from.messageIndex;
    to.channel = from.channel;
    to.received = from.received;
    to.dataShown = from.dataShown;
    to.fromFile = from.fromFile;
    to.lowerCaseIdentifier = from.lowerCaseIdentifier;
}

// The live frame in `block`, read from its head.
StoredFrame frameOfBlock(const char* block) {
    // The result's data and texts point into `block`, so it is valid for as long as the block is
    // held.
    const FrameHead head = frameHeadOf(block);
    StoredFrame frame;
    copyNumbers(frame, head);
    const char* data = block + packedSize(head);
    frame.data = std::span(reinterpret_cast<const quint8*>(data), head.dataCount);
    if (!hasTexts(head))
        return frame; // a CAN frame: no LIN texts, its change list in its bits
    const char* texts = data + head.dataCount;
    // One round more than there are LIN texts: the last takes the change list. With ends 1, 6, ...
    // the second text is the 5 bytes from offset 1.
    for (int i = 0; i <= LIN_TEXT_COUNT; ++i) {
        const quint32 start = i == 0 ? 0 : head.textEnds[size_t(i - 1)];
        const QByteArrayView text(texts + start, head.textEnds[size_t(i)] - start);
        if (i < LIN_TEXT_COUNT)
            frame.linTexts[size_t(i)] = text;
        else
            frame.changeText = text;
    }
    return frame;
}

// A CAN frame of 8 bytes whose change list is in its bits takes 45 + 8 + 0 = 53 bytes. The
// rounding up by allocate() is not counted.
qint64 frameBytes(const char* block) {
    const FrameHead head = frameHeadOf(block);
    return qint64(packedSize(head)) + head.dataCount + head.textEnds.back();
}

// `block` must not be null; sourceOfBlock() checks for that before it asks.
bool isFrameBlock(const char* block) {
    quint32 tag;
    std::memcpy(&tag, block, sizeof tag);
    return tag == FRAME_TAG;
}

quint32 endOf(const char* textBlock, int position) {
    quint32 end;
    std::memcpy(&end, textBlock + position * sizeof(quint32), sizeof end);
    return end;
}

// A view into the block, not a copy. If field 0 ends at 5 and field 1 at 17, field 1 is the 12
// bytes from offset 5.
QByteArrayView textField(const char* textBlock, int position) {
    const quint32 start = position == 0 ? 0 : endOf(textBlock, position - 1);
    return QByteArrayView(textBlock + HEADER_SIZE + start, endOf(textBlock, position) - start);
}

// The inverse of StoredRecord::changeMaskOf(): bits 0, 3 and 10 give "0/3/10", and no bits give an
// empty list.
QByteArray changeListOfBits(quint64 bits) {
    // Up to 64 positions of at most two digits, each with a separator.
    char text[64 * 3];
    char* out = text;
    for (int position = 0; position < 64; ++position) {
        if (!(bits >> position & 1))
            continue;
        if (out != text)
            *out++ = '/';
        out = std::to_chars(out, text + sizeof text, position).ptr;
    }
    return QByteArray(text, out - text);
}

// The longest frame whose texts fit a TextBuffer: the binary text takes 9 bytes a byte.
constexpr size_t MAX_FRAME_BYTES = (sizeof(StoredRecord::TextBuffer::text) + 1) / 9;

// Room for the longest text of a frame of `byteCount` bytes that is written.
size_t fieldRoom(size_t byteCount) {
    // Nine bytes per data byte cover the binary text; the floor of 32 is for numbers and times,
    // whose length does not depend on the data. 2 bytes get 32, 100 bytes get 900.
    return std::max<size_t>(9 * byteCount, 32);
}

// The text of field `position` (0..15) of `frame`, written at `out` (with fieldRoom()) unless the
// frame holds it.
QByteArrayView frameFieldAt(const StoredFrame& frame, int position, char* out) {
    namespace rec = trace_record;
    // Hidden data leaves the hex, character, decimal and binary writers an empty span, while the
    // byte count below still uses the real length.
    const std::span<const quint8> shown = frame.dataShown ? frame.data : frame.data.first(0);
    const auto written = [out](const char* end) { return QByteArrayView(out, end - out); };
    switch (position) {
    case rec::Kind:
        // A view of a constant; `out` stays unused here, as it does for the LIN texts. Callers
        // must therefore use the returned view and not read `out` themselves.
        return QByteArrayView(frame.fromFile ? rec::KIND_LOADED : rec::KIND_TRACE);
    case rec::TimeOfDay:
        return written(rec::writeTimeOfDay(out, frame.timeOfDayMicros));
    case rec::IdentifierKey:
        return written(
            frame.fromFile
                ? rec::writeIdentifier(out, frame.identifier, frame.lowerCaseIdentifier)
                : rec::writeIdentifierKey(out, frame.identifier, frame.received, frame.channel));
    case rec::DataHex:
        return written(rec::writeDataHex(out, shown));
    case rec::MessageIndex:
        return written(writeStoredNumber(out, frame.messageIndex));
    case rec::DataAscii:
        return written(writeDataAsciiUtf8(out, shown));
    case rec::ByteCount:
        return written(writeStoredNumber(out, qint64(frame.data.size())));
    case rec::DeltaTime:
        return written(rec::writeTimeOfDay(out, frame.deltaMicros));
    case rec::RawTimeStamp:
        return written(writeStoredNumber(out, frame.timeStamp));
    case rec::DataDecimal:
        return written(rec::writeDataDecimal(out, shown));
    case rec::DataBinary:
        return written(rec::writeDataBinary(out, shown, frame.fromFile ? 1 : 2));
    default:
        break;
    }
    // Positions outside the LIN range that the switch did not take give an empty text.
    if (position < rec::LinBreak || position > rec::LinChecksum)
        return {};
    return frame.linTexts[size_t(position - rec::LinBreak)];
}

} // namespace

StoredRecordBuilder::StoredRecordBuilder(qsizetype blockSize) : _memory(size_t(blockSize)) {
    // The table of ends has its room at the front from the start, so texts can be appended behind
    // it before their ends are known.
    _scratch.reserve(HEADER_SIZE + 512);
    _scratch.resize(HEADER_SIZE);
}

void StoredRecordBuilder::closeField() {
    // Callers make sure that _fields is below FIELD_COUNT; past it, this write would land in the
    // first text.
    const quint32 end = quint32(_scratch.size() - HEADER_SIZE);
    std::memcpy(_scratch.data() + _fields * sizeof(quint32), &end, sizeof end);
    ++_fields;
}

void StoredRecordBuilder::add(QByteArrayView utf8) {
    // Texts fill the positions in the order they are added, and those beyond the last position are
    // dropped.
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    _scratch.append(utf8.data(), size_t(utf8.size()));
    closeField();
}

void StoredRecordBuilder::add(QStringView text) {
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    // The trace's texts are Latin-1 (hex, digits, the bytes as characters): encode those in
    // place, and leave anything wider to Qt's encoder.
    const size_t start = _scratch.size();
    // Room for the longest case, two bytes a character, cut to what was used at the end: "abc"
    // reserves 6 bytes and keeps 3.
    _scratch.resize(start + size_t(text.size()) * 2);
    char* out = _scratch.data() + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x100) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // What was written so far is thrown away and the whole text is encoded again, so the
            // characters before the wide one are not stored twice.
            const QByteArray utf8 = text.toUtf8();
            _scratch.resize(start);
            _scratch.append(utf8.constData(), size_t(utf8.size()));
            closeField();
            return;
        }
    }
    _scratch.resize(size_t(out - _scratch.data()));
    closeField();
}

StoredRecord StoredRecordBuilder::finish() {
    // Positions not added become empty texts: their end equals the end before them.
    while (_fields < StoredRecord::FIELD_COUNT)
        closeField();
    // A change list that fits the mask leaves the block.
    const auto mask = StoredRecord::changeMaskOf(pending(StoredRecord::CHANGE_LIST));
    // An empty list also has a mask, 0. The list is the last text, so it can be cut off the end
    // without moving another: "0/3" becomes the mask 9, and its end moves back by 3.
    if (mask) {
        const QByteArrayView list = pending(StoredRecord::CHANGE_LIST);
        _scratch.resize(_scratch.size() - size_t(list.size()));
        const quint32 end = quint32(_scratch.size() - HEADER_SIZE);
        std::memcpy(_scratch.data() + StoredRecord::CHANGE_LIST * sizeof(quint32), &end,
                    sizeof end);
    }
    // share() refers to the large block of the latest allocate(), so no other allocation may come
    // between the two.
    char* at = _memory.allocate(_scratch.size());
    std::memcpy(at, _scratch.data(), _scratch.size());
    // Ready for the next record. The old ends stay in the table, but pending() does not read past
    // _fields.
    _scratch.resize(HEADER_SIZE);
    _fields = 0;
    return StoredRecord(_memory.share(at), mask.value_or(0));
}

StoredRecord StoredRecordBuilder::build(const TraceRecord& record, QStringView changeList) {
    // A longer record is cut and a shorter one filled up with empty texts, so that the change list
    // lands at its own position.
    const qsizetype given = std::min<qsizetype>(record.size(), trace_record::SIZE);
    for (qsizetype i = 0; i < given; ++i)
        add(QStringView(record[i]));
    for (qsizetype i = given; i < trace_record::SIZE; ++i)
        add(QByteArrayView());
    add(changeList);
    return finish();
}

// The view points into _scratch and may dangle after the next add().
QByteArrayView StoredRecordBuilder::pending(int position) const {
    if (position < 0 || position >= _fields)
        return {};
    quint32 start = 0, end = 0;
    if (position > 0)
        std::memcpy(&start, _scratch.data() + (position - 1) * sizeof(quint32), sizeof start);
    std::memcpy(&end, _scratch.data() + position * sizeof(quint32), sizeof end);
    return QByteArrayView(_scratch.data() + HEADER_SIZE + start, end - start);
}

StoredRecord StoredRecordBuilder::withChangeList(const StoredRecord& record,
                                                 QByteArrayView changeList) {
    const auto mask = StoredRecord::changeMaskOf(changeList);
    // The same block can serve with another mask, which saves a copy. That fails in a packed
    // chunk, where the second word is a position and not a mask, and in a block with a change list
    // as text, which would stay there beside the new mask.
    if (mask && !record.inPackedChunk() && record.changeListText().isEmpty())
        return StoredRecord(record._block, *mask);
    return rebuilt(record.source(), mask.value_or(0), mask ? QByteArrayView() : changeList);
}

StoredRecord StoredRecordBuilder::withChangeList(const StoredRecordView& record,
                                                 QByteArrayView changeList) {
    // A view does not own its block and so cannot share it: the record is written anew.
    const auto mask = StoredRecord::changeMaskOf(changeList);
    return rebuilt(record.source(), mask.value_or(0), mask ? QByteArrayView() : changeList);
}

StoredRecord StoredRecordBuilder::rebuilt(StoredRecordSource source, quint64 changeBits,
                                          QByteArrayView changeText) {
    // The frame's data and LIN texts still point into the old block, which must stay held until
    // frameWith() has copied them.
    if (!source.textBlock) {
        source.frame.changeText = changeText;
        return frameWith(source.frame, changeBits);
    }
    for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
        add(textField(source.textBlock, i));
    // Bits are written out as text here because finish() works from the text; it turns them into
    // the same bits again.
    add(changeBits != 0 ? QByteArrayView(changeListOfBits(changeBits)) : changeText);
    return finish();
}

StoredRecord StoredRecordBuilder::copy(const StoredRecordView& record) {
    if (record.isNull())
        return {};
    return copy(record.source());
}

StoredRecord StoredRecordBuilder::copy(const StoredRecordSource& source) {
    // A frame packed into a chunk is written anew; a record in a block of its own is copied.
    if (!source.block)
        return frameWith(source.frame, source.changeMask);
    // The bytes are copied as they are, in either form. The change bits lie outside the block and
    // are passed on separately.
    const auto size = size_t(stored_frame::blockBytes(source.block));
    char* at = _memory.allocate(size);
    std::memcpy(at, source.block, size);
    return StoredRecord(_memory.share(at), source.changeMask);
}

StoredRecord StoredRecordBuilder::frame(const LiveFrame& frame, QByteArrayView changeList) {
    // Either the mask or the text carries the list, not both.
    const auto mask = StoredRecord::changeMaskOf(changeList);
    return frameOf(frame, mask.value_or(0), mask ? QByteArrayView() : changeList);
}

StoredRecord StoredRecordBuilder::frame(const LiveFrame& frame, quint64 changeBits) {
    return frameOf(frame, changeBits, {});
}

StoredRecord StoredRecordBuilder::frameOf(const LiveFrame& live, quint64 changeBits,
                                          QByteArrayView changeText) {
    StoredFrame frame;
    copyNumbers(frame, live);
    frame.data = std::span(live.data.constData(), size_t(live.data.size()));
    // These hold the UTF-8 bytes that the frame's views point to, so they must live until
    // frameWith() returns. Texts the live frame lacks stay empty.
    std::array<QByteArray, LIN_TEXT_COUNT> linTexts;
    for (qsizetype i = 0; i < std::min<qsizetype>(live.linTexts.size(), LIN_TEXT_COUNT); ++i) {
        linTexts[size_t(i)] = live.linTexts[i].toUtf8();
        frame.linTexts[size_t(i)] = linTexts[size_t(i)];
    }
    frame.changeText = changeText;
    return frameWith(frame, changeBits);
}

StoredRecord StoredRecordBuilder::frameWith(const StoredFrame& frame, quint64 changeBits) {
    if (frame.data.size() > MAX_FRAME_BYTES) {
        // Longer than a TextBuffer's texts: kept as texts.
        std::string text(fieldRoom(frame.data.size()), '\0');
        // One buffer serves all the fields, since add() copies a text into _scratch before the
        // next one overwrites it. A record kept this way no longer has a frameIdentifier().
        for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
            add(frameFieldAt(frame, i, text.data()));
        add(changeBits != 0 ? QByteArrayView(changeListOfBits(changeBits)) : frame.changeText);
        return finish();
    }
    FrameHead head{};
    head.tag = FRAME_TAG;
    copyNumbers(head, frame);
    head.dataCount = quint32(frame.data.size());

    // The texts after the data: the LIN texts (none for CAN) and a change list the bits cannot
    // hold.
    quint32 textBytes = 0;
    // Running ends: text lengths 1, 5, 0, 0, 2 give 1, 6, 6, 6, 8.
    for (int i = 0; i < LIN_TEXT_COUNT; ++i) {
        textBytes += quint32(frame.linTexts[size_t(i)].size());
        head.textEnds[size_t(i)] = textBytes;
    }
    textBytes += quint32(frame.changeText.size());
    head.textEnds.back() = textBytes;

    // The size must agree with frameBytes(), by which copies and comparisons measure the block.
    // With 8 data bytes and 8 bytes of text it is 69 + 8 + 8 = 85.
    char* at = _memory.allocate(packedSize(head) + head.dataCount + textBytes);
    char* out = storeHead(at, head);
    out = stored_frame::copyBytes(out, frame.data.data(), frame.data.size());
    // In the order of their ends, with the change list last, as frameOfBlock() reads them.
    for (const QByteArrayView text : frame.linTexts)
        out = stored_frame::copyBytes(out, text.data(), size_t(text.size()));
    stored_frame::copyBytes(out, frame.changeText.data(), size_t(frame.changeText.size()));
    return StoredRecord(_memory.share(at), changeBits);
}

StoredRecord::StoredRecord(const TraceRecord& record, QStringView changeList) {
    // Block size 0 gives the record a block of its own, so holding it keeps no larger block in
    // memory.
    StoredRecordBuilder builder(0);
    *this = builder.build(record, changeList);
}

// "0/3/10" gives 1 + 8 + 1024 = 1033 and an empty list gives 0. "3/1", "03", "1//2" and "64" give
// nullopt, and the caller keeps them as text.
std::optional<quint64> StoredRecord::changeMaskOf(QByteArrayView changeList) {
    quint64 mask = 0;
    // Lets position 0 pass the ascending check as the first entry.
    int previous = -1;
    for (qsizetype at = 0; at < changeList.size();) {
        qsizetype end = changeList.indexOf('/', at);
        if (end < 0)
            end = changeList.size();
        const QByteArrayView text = changeList.sliced(at, end - at);
        unsigned position = 0;
        const auto [rest, error] = std::from_chars(text.begin(), text.end(), position);
        // Only an ascending list of small positions, written without leading zeros, reads back
        // the same from bits.
        const bool plain =
            error == std::errc() && rest == text.end() && (text.size() == 1 || text.front() != '0');
        if (!plain || int(position) <= previous || position >= 64)
            return std::nullopt;
        mask |= quint64(1) << position;
        previous = int(position);
        at = end + 1;
        // Without this, "3/" would give the bits of "3" and lose its slash. After the last entry,
        // `end` is the size itself, so the test does not match there.
        if (end + 1 == changeList.size())
            return std::nullopt; // a trailing "/"
    }
    return mask;
}

// Decides what word() means: the record's position within a packed chunk, or the change bits of a
// record in its own block.
template <typename Record> bool RecordReading<Record>::inPackedChunk() const {
    return PackedChunk::isPackedBlock(block());
}

template <typename Record> StoredRecordSource RecordReading<Record>::source() const {
    if (inPackedChunk())
        return PackedChunk::sourceOf(block(), qsizetype(word()));
    return stored_frame::sourceOfBlock(block(), word());
}

template <typename Record> QByteArrayView RecordReading<Record>::changeListText() const {
    if (isNull())
        return {};
    const StoredRecordSource source = this->source();
    // Gives only a list kept as text; one held as bits reads as empty here, which withChangeList()
    // relies on.
    return source.textBlock ? textField(source.textBlock, CHANGE_LIST) : source.frame.changeText;
}

template <typename Record> QByteArray RecordReading<Record>::changeListUtf8() const {
    if (isNull())
        return {};
    const StoredRecordSource source = this->source();
    // Bits come first. A mask of 0 means that the list is either empty or kept as text, so the
    // text is asked next.
    if (source.changeMask != 0)
        return changeListOfBits(source.changeMask);
    return (source.textBlock ? textField(source.textBlock, CHANGE_LIST) : source.frame.changeText)
        .toByteArray();
}

template <typename Record> bool RecordReading<Record>::hasChanges() const {
    if (isNull())
        return false;
    const StoredRecordSource source = this->source();
    return source.changeMask != 0 ||
           !(source.textBlock ? textField(source.textBlock, CHANGE_LIST) : source.frame.changeText)
                .isEmpty();
}

template <typename Record>
QByteArrayView RecordReading<Record>::fieldUtf8(int position, TextBuffer& buffer) const {
    QByteArrayView text;
    // The text may lie in `buffer`, so the view is valid only while both the buffer and the
    // record's block are.
    fieldsUtf8({&position, 1}, {&text, 1}, {&buffer, 1});
    return text;
}

template <typename Record>
void RecordReading<Record>::fieldsUtf8(std::span<const int> positions,
                                       std::span<QByteArrayView> texts,
                                       std::span<TextBuffer> buffers) const {
    // The change list counts as out of range too, as it may exist only as bits; field() handles it
    // separately.
    const auto outOfRange = [](int position) { return position < 0 || position >= CHANGE_LIST; };
    if (isNull() || std::ranges::all_of(positions, outOfRange)) {
        std::ranges::fill(texts, QByteArrayView());
        return;
    }
    // Resolved once for all the positions asked for. `texts` and `buffers` need an entry for each
    // position, because a frame's texts are written into the buffer of the same index.
    const StoredRecordSource source = this->source();
    for (size_t i = 0; i < positions.size(); ++i) {
        const int position = positions[i];
        texts[i] = outOfRange(position) ? QByteArrayView()
                   : source.textBlock   ? textField(source.textBlock, position)
                                      : stored_frame::fieldUtf8(source.frame, position, buffers[i]);
    }
}

template <typename Record> std::optional<qint64> RecordReading<Record>::frameIdentifier() const {
    if (isNull())
        return std::nullopt;
    if (inPackedChunk())
        return PackedChunk::identifierOf(block(), qsizetype(word()));
    return stored_frame::identifierOfBlock(block());
}

template <typename Record> QString RecordReading<Record>::field(int position) const {
    // Must come before fieldUtf8(), which gives an empty text for this position.
    if (position == CHANGE_LIST)
        return changeList();
    // May live on the stack: the QString takes a copy of the characters.
    TextBuffer buffer;
    return QString::fromUtf8(fieldUtf8(position, buffer));
}

template <typename Record> TraceRecord RecordReading<Record>::fields() const {
    TraceRecord texts;
    texts.reserve(FIELD_COUNT);
    for (int i = 0; i < FIELD_COUNT; ++i)
        texts.append(field(i));
    return texts;
}

template <typename Record>
StoredRecord RecordReading<Record>::withChangeList(QStringView changeList) const {
    StoredRecordBuilder builder(0);
    // The cast selects the builder's overload: a StoredRecord may keep its block, a
    // StoredRecordView is rebuilt.
    return builder.withChangeList(static_cast<const Record&>(*this), changeList.toUtf8());
}

template <typename Record> qint64 RecordReading<Record>::heapBytes() const {
    if (isNull())
        return 0;
    // Counts the record's own part of the chunk, not the whole block it shares with the others.
    if (inPackedChunk())
        return PackedChunk::recordBytes(block(), qsizetype(word()));
    return stored_frame::blockBytes(block());
}

// The member templates are defined in this source file, so other files link against these two
// instantiations. A further record type would need its line here.
template class RecordReading<StoredRecord>;
template class RecordReading<StoredRecordView>;

StoredRecord StoredRecordView::ownCopy() const {
    StoredRecordBuilder builder(0);
    return builder.copy(*this);
}

bool operator==(const StoredRecordView& a, const StoredRecordView& b) {
    // Two null records are equal; a null one differs from any other.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Bytes compare only between blocks of the same form. In a packed chunk the second word is a
    // position, and a frame may equal a record of texts, so these cases compare the texts.
    if (a.inPackedChunk() || b.inPackedChunk() || isFrameBlock(a._block) != isFrameBlock(b._block))
        return a.fields() == b.fields();
    // The sizes are compared before the bytes, so that memcmp does not run past the shorter block.
    return a._changeMaskOrPosition == b._changeMaskOrPosition && a.heapBytes() == b.heapBytes() &&
           std::memcmp(a._block, b._block, size_t(a.heapBytes())) == 0;
}

namespace stored_frame {

char* copyBytes(char* out, const void* from, size_t size) {
    if (size > 0) // an empty view may point nowhere
        std::memcpy(out, from, size);
    return out + size;
}

QByteArrayView fieldUtf8(const StoredFrame& frame, int position, StoredRecord::TextBuffer& buffer) {
    // Holds for frames built here, since frameWith() keeps longer ones as texts. Beyond the limit
    // the binary text would overrun the buffer.
    Q_ASSERT(frame.data.size() <= MAX_FRAME_BYTES);
    return frameFieldAt(frame, position, buffer.text);
}

StoredRecordSource sourceOfBlock(const char* block, quint64 changeMask) {
    StoredRecordSource source;
    source.changeMask = changeMask;
    source.block = block;
    // A null block gives a source with an empty frame and no texts.
    if (!block)
        return source;
    if (isFrameBlock(block))
        source.frame = frameOfBlock(block);
    else
        source.textBlock = block;
    return source;
}

std::optional<qint64> identifierOfBlock(const char* block) {
    if (!isFrameBlock(block))
        return std::nullopt;
    const FrameHead head = frameHeadOf(block);
    // The added constant keeps an identifier spelled in lower case apart from the same number in
    // upper case.
    return qint64(head.identifier) + (head.lowerCaseIdentifier ? LOWER_CASE_IDENTIFIER : 0);
}

qint64 blockBytes(const char* block) {
    // The change list is the last field, so its end is the length of all the texts together.
    return isFrameBlock(block) ? frameBytes(block)
                               : qint64(HEADER_SIZE + endOf(block, StoredRecord::CHANGE_LIST));
}

} // namespace stored_frame

bool StoredFrame::hasLinTexts() const {
    return std::ranges::any_of(linTexts, [](QByteArrayView text) { return !text.isEmpty(); });
}

} // namespace velmar
