// LdfParserClass: the "Event_triggered_frames" and "Sporadic_frames" sections.
#include "busdb/ldf_parser_class.h"

#include "busdb/ldf_text.h"

namespace velmar {

using namespace ldf;

namespace {

// Data bytes 1 to 7 of a descriptor hold the associated frame positions.
constexpr qsizetype maxPositions = 7;

// "E1: T1, 0x10, F1;" gives " T1", " 0x10" and " F1", with blanks kept, so callers strip the
// names. An empty definition still gives one empty field, never an empty list.
QStringList definitionFields(const QString& line) {
    return before(after(line, QStringLiteral(":")), QStringLiteral(";")).split(u',');
}

} // namespace

// The frames that the definitions refer to must already be in _frames, because an event-triggered
// frame takes its length from there.
void LdfParserClass::eventFramesParser(const QStringList& lines) {
    useLines(lines);
    readDefinitionsOfEveryBlock(lines, QStringLiteral("Event_triggered_frames"),
                                [&](int i) { parseEventTriggeredFrame(lines, i); });
}

void LdfParserClass::sporadicFramesParser(const QStringList& lines) {
    useLines(lines);
    readDefinitionsOfEveryBlock(lines, QStringLiteral("Sporadic_frames"),
                                [&](int i) { parseSporadicFrame(lines, i); });
}

// Each field from "from" on gives one position, so the list is as long as the list of names, and
// an undefined frame keeps its slot with a negative position.
QList<qint64> LdfParserClass::associatedPositions(const QStringList& fields, qsizetype from) const {
    // Each associated frame is the frame of exactly that name ("F1" does not find "F10").
    QList<qint64> positions;
    for (qsizetype k = from; k < fields.size(); ++k)
        positions.append(framePosition(stripped(fields[k])));
    return positions;
}

// Writes the count into byte 0 and the positions after it: positions 2 and 5 give the bytes 2, 2,
// 5 and leave the rest at 0. The count is that of the whole list, even when positions beyond the
// seventh are left out.
void LdfParserClass::putAssociatedPositions(lin_frame_struct& descriptor,
                                            const QList<qint64>& positions, int index) const {
    descriptor.frame_data[0] = std::uint8_t(positions.size());
    for (qsizetype k = 0; k < positions.size() && k < maxPositions; ++k) {
        const qint64 position = positions[k];
        // Only the upper bound is checked here. A position of -1 passes and is stored as 0xFF.
        if (position > 0xFF)
            fail(index, QStringLiteral("the associated frame position %1 does not fit the box's "
                                       "8-bit field")
                            .arg(position));
        descriptor.frame_data[k + 1] = std::uint8_t(position);
    }
}

void LdfParserClass::parseEventTriggeredFrame(const QStringList& lines, int index) {
    const QString& line = lines[index];
    const QStringList fields = definitionFields(line);
    if (fields.size() < 3)
        fail(index, QStringLiteral("an event-triggered frame needs a collision table, an "
                                   "identifier and a frame"));
    LinFramesElements frame;
    frame.name = stripped(before(line, QStringLiteral(":")));
    const qint64 identifier = frameIdentifier(fields[1]);
    requireRange(identifier, 0xFF, index, QStringLiteral("the frame identifier"));
    frame.frameId = identifier;
    frame.specialFrameName = associatedPositions(fields, 2);
    // The check for three fields guarantees at least one associated frame here. Only the first
    // must be defined, because its length is used as an index result below; the others may be
    // unknown.
    const qint64 first = frame.specialFrameName.front();
    if (first < 0)
        fail(index,
             QStringLiteral("the associated frame %1 is not defined").arg(stripped(fields[2])));
    // The count goes into a single byte of the descriptor and would be cut off silently above 255.
    requireRange(frame.specialFrameName.size(), 0xFF, index,
                 QStringLiteral("the number of associated frames"));

    lin_frame_struct descriptor;
    descriptor.frm_type = LIN_FRAME_EVENT_TRIGGERED;
    descriptor.length = _frames[first].length;
    descriptor.frm_response = 16;
    descriptor.dataOffset = 0;
    descriptor.flag_offset = 0;
    descriptor.flagBytes = 0;
    putAssociatedPositions(descriptor, frame.specialFrameName, index);
    // Both members hold one value, so with several event-triggered frames the last one read
    // determines them.
    _collisionTableName = stripped(fields[0]);
    // Taken before appendFrame, while the size of the table is still the index that the new
    // descriptor will get.
    _eventDescriptorIndex = _frameDescriptors.size();
    appendFrame(frame, descriptor, identifier);
}

// A sporadic definition lists nothing but frames, so positions start at field 0, and the
// identifier is the fixed value 255 instead of one read from the line.
void LdfParserClass::parseSporadicFrame(const QStringList& lines, int index) {
    const QString& line = lines[index];
    LinFramesElements frame;
    frame.name = stripped(before(line, QStringLiteral(":")));
    frame.frameId = 255;
    frame.specialFrameName = associatedPositions(definitionFields(line), 0);
    // Every associated frame must find room in data bytes 1 to 7. Failing here keeps
    // putAssociatedPositions from dropping the surplus while still counting it.
    if (frame.specialFrameName.size() > maxPositions)
        fail(index, QStringLiteral("a sporadic frame takes at most %1 associated frames, this "
                                   "one has %2")
                        .arg(maxPositions)
                        .arg(frame.specialFrameName.size()));

    lin_frame_struct descriptor;
    descriptor.name = frame.name;
    descriptor.frm_type = LIN_FRAME_SPORADIC;
    descriptor.length = 1;
    descriptor.frm_response = 1;
    descriptor.dataOffset = 0;
    descriptor.flag_offset = 0;
    descriptor.flagBytes = 0;
    putAssociatedPositions(descriptor, frame.specialFrameName, index);
    appendFrame(frame, descriptor, 255);
}

} // namespace velmar
