// LdfParserClass: the LIN configuration message ("CONFIG_LIN_ID") that loads a LIN database into
// the box.
#include "busdb/ldf_parser_class.h"

#include "busdb/database_registry.h"
#include "busdb/ldf_parse_error.h"
#include "busdb/lin_keys.h"
#include "shell/pref_service.h"

namespace velmar {

namespace {

// Writes the message front to back into a buffer of its exact size; all numbers little-endian.
class MessageWriter {
public:
    // The buffer is zero-filled at its full size up front, so bytes that skip() passes over go out
    // as 0. Writing never grows it, which is why the size handed in must equal the sum of
    // everything written afterwards.
    explicit MessageWriter(qsizetype size) : _bytes(size, '\0') {}

    qsizetype position() const { return _position; }
    const QByteArray& bytes() const { return _bytes; }

    void text(const QByteArray& ascii) {
        for (const char c : ascii)
            byte(std::uint8_t(c));
    }
    // One-byte fields never wrap: a value the field cannot hold is an error.
    void field(qint64 value, const char* what) {
        if (value < 0 || value > 0xFF)
            throw LdfParseError(QStringLiteral("The %1 %2 does not fit the box's 8-bit field.")
                                    .arg(QLatin1String(what))
                                    .arg(value));
        byte(std::uint8_t(value));
    }
    void byte(std::uint8_t value) { _bytes[_position++] = char(value); }
    // Keeps only the low 16 bits, so the caller checks the range first. 0x1234 goes out as 34 12.
    void u16(qint64 value) {
        byte(std::uint8_t(value & 0xFF));
        byte(std::uint8_t((value >> 8) & 0xFF));
    }
    // The lowest byte goes first: 19200 is 0x4B00 and goes out as 00 4B 00 00.
    void u32(qint64 value) {
        for (int k = 0; k < 4; ++k)
            byte(std::uint8_t((value >> (8 * k)) & 0xFF));
    }
    void data(const std::array<std::uint8_t, 8>& bytes) {
        for (const auto b : bytes)
            byte(b);
    }
    void skip(qsizetype count) { _position += count; }

private:
    QByteArray _bytes;
    qsizetype _position = 0;
};

// The tags go out as bare ASCII without a length or terminator. Their text is part of the message
// format, and each tag's size is counted in the total.
const QByteArray tagConfig = QByteArrayLiteral("CONFIG_LIN_ID");
const QByteArray tagSchedulerDesc = QByteArrayLiteral("CONFIG_LIN_SchedulerDesc");
const QByteArray tagFrameIds = QByteArrayLiteral("LIN_ID_FRAME");
const QByteArray tagFrames = QByteArrayLiteral("CONFIG_LIN_FRAMES");
const QByteArray tagInitData = QByteArrayLiteral("INIT_BUFFER_DATA");
const QByteArray tagBusChar = QByteArrayLiteral("INIT_BUS_CHAR");
const QByteArray tagU16 = QByteArrayLiteral("INIT_U16_CHAR");
const QByteArray tagNames = QByteArrayLiteral("LIN_SCHEDULER_NAMES");
const QByteArray tagFileName = QByteArrayLiteral("FILE_NAME");

} // namespace

// Works in two passes: it first adds up the exact size, then writes the sections in a fixed order.
// A section that gains or loses a byte has to change in both passes. A value that does not fit its
// field throws, so no partial message is returned.
QByteArray LdfParserClass::buildLinConfigMessage() const {
    QByteArray names;
    const QString namesText = _scheduleTableNames.join(u'\n') + u'0';
    for (const QChar c : namesText)
        names.append(char(c.unicode() & 0xFF));
    const QByteArray fileName =
        tagFileName +
        DatabaseRegistry::databaseName(PrefService::getString(LDF_FILE_PATH).value_or(QString()))
            .toUtf8();

    // Counts the same frames that the INIT_BUFFER_DATA loop writes. Frames without initial bytes,
    // such as the diagnostic ones, add nothing.
    qsizetype initSize = 0;
    for (const auto& frame : _frames)
        initSize += frame.initBytes ? frame.initBytes->size() : 0;
    const qsizetype slotCount = _scheduleSlots.size();
    const qsizetype tables = _scheduleDescriptors.size();
    const qsizetype frames = _frameDescriptors.size();
    // A schedule slot takes 16 bytes (1 position, 3 skipped, 4 delay, 8 data), a table 2 and a
    // frame descriptor 14 (6 fields, 8 data). Two slots and one table therefore add 34 bytes
    // besides the tags.
    const qsizetype total = tagConfig.size() + 4 + 16 * slotCount + tagSchedulerDesc.size() +
                            2 * tables + tagFrameIds.size() + _frameIds.size() + tagFrames.size() +
                            14 * frames + tagInitData.size() + initSize + tagBusChar.size() + 8 +
                            tagU16.size() + 2 * _ids16.size() + tagNames.size() + names.size() +
                            fileName.size();
    if (total > 0xFFFFFFFF)
        throw LdfParseError(QStringLiteral("The LIN configuration is too large for the box."));

    MessageWriter out(total);
    out.text(tagConfig);
    // The length counts the whole message, including the leading tag and these four bytes
    // themselves.
    out.u32(total);
    for (const LinScheduleData& slot : _scheduleSlots) {
        // -1 (no frame) goes out as 0xFF.
        out.field(slot.frmIndex < 0 ? 0xFF : slot.frmIndex, "frame position");
        // Leaves three zero bytes so that the delay starts four bytes into the slot.
        out.skip(3);
        out.u32(slot.delayMs);
        out.data(slot.tlQueueData);
    }
    out.text(tagSchedulerDesc);
    for (const LinScheduleDesc& table : _scheduleDescriptors) {
        out.field(table.numberOfSlots, "number of slots");
        out.field(table.tableType, "table type");
    }
    out.text(tagFrameIds);
    for (const qint64 id : _frameIds)
        out.field(id, "frame identifier");
    out.text(tagFrames);
    for (const lin_frame_struct& descriptor : _frameDescriptors) {
        out.field(descriptor.frm_type, "frame type");
        out.field(descriptor.length.value_or(8), "frame length");
        out.field(descriptor.frm_response, "frame response");
        out.field(descriptor.dataOffset.value_or(8), "data offset");
        out.field(descriptor.flag_offset, "flag offset");
        out.field(descriptor.flagBytes.value_or(8), "flag bytes");
        out.data(descriptor.frame_data);
    }
    out.text(tagInitData);
    // The order must stay that of the frame list, because the data offsets from parseFrame count
    // through these bytes. Consecutive frames of 2 and 4 bytes start at 0 and 2.
    for (const auto& frame : _frames) {
        if (frame.initBytes)
            out.text(*frame.initBytes);
    }
    out.text(tagBusChar);
    // This section is always eight bytes: four for the speed, then the NAD, two version flags and
    // the closing constant. A missing speed goes out as 19200 and a missing NAD as 0x0A.
    out.u32(_busSpeed.value_or(19200));
    out.field(_valueNad.value_or(0x0A), "NAD");
    const QList<qint64> versions = getLinVersion();
    out.field(versions[0], "protocol version flag");
    out.field(versions[1], "language version flag");
    out.byte(0xAA);
    out.text(tagU16);
    for (const qint64 id : _ids16) {
        if (id < 0 || id > 0xFFFF)
            throw LdfParseError(
                QStringLiteral("The identifier %1 does not fit the box's 16-bit field.").arg(id));
        out.u16(id);
    }
    out.text(tagNames);
    out.text(names);
    // The file name comes last and has no terminator, so it runs to the end that the length field
    // gives.
    out.text(fileName);
    return out.bytes();
}

} // namespace velmar
