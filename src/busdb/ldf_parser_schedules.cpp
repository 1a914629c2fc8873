// LdfParserClass: the "Schedule_tables" section and the node-configuration commands.
#include "busdb/ldf_parser_class.h"

#include "busdb/ldf_text.h"
#include "busdb/lin_keys.h"

namespace velmar {

using namespace ldf;

namespace {

using SlotData = std::array<std::uint8_t, 8>;

// Every slot read from the file starts with these bytes; its command overwrites some of them.
constexpr SlotData initialSlotData{0, 0, 0, 0, 0, 0, 0, 0xFF};

// None is not an error: it marks a word that is no command and is then looked up as a frame name.
enum class Command {
    DataDump,
    FreeFormat,
    ConditionalChangeNAD,
    AssignNAD,
    SaveConfiguration,
    AssignFrameId,
    AssignFrameIdRange,
    None
};

// Compares the whole word, since AssignFrameId is also the beginning of AssignFrameIdRange. Case
// matters.
Command commandOf(const QString& word) {
    static const QList<std::pair<QString, Command>> commands{
        {QStringLiteral("DataDump"), Command::DataDump},
        {QStringLiteral("FreeFormat"), Command::FreeFormat},
        {QStringLiteral("ConditionalChangeNAD"), Command::ConditionalChangeNAD},
        {QStringLiteral("AssignNAD"), Command::AssignNAD},
        {QStringLiteral("SaveConfiguration"), Command::SaveConfiguration},
        {QStringLiteral("AssignFrameId"), Command::AssignFrameId},
        {QStringLiteral("AssignFrameIdRange"), Command::AssignFrameIdRange}};
    for (const auto& [name, command] : commands) {
        if (word == name)
            return command;
    }
    return Command::None;
}

} // namespace

// Runs the whole chain from signals to schedule tables. The frame lists must be filled before a
// table is read, because each slot stores a frame's position in them and a table may patch a frame
// descriptor.
void LdfParserClass::linScheduleTablesParser(const QStringList& lines) {
    useLines(lines);
    const QStringList nodes = getLinNodes(lines);
    if (nodes.isEmpty())
        failWithoutLine(QStringLiteral("The LDF names no master node."));
    _scheduleMaster = nodes.front();
    // The last node serves as default, and the loop then keeps the last one that is not simulated.
    // With A simulated, B real and C simulated the result is B; with all three simulated it is C.
    QString diagNode = _this_nodeList.isEmpty() ? QString() : _this_nodeList.back().first;
    for (const auto& [name, simulated] : _this_nodeList) {
        if (!simulated)
            diagNode = name;
    }

    resetFrameLists();
    signalParser(lines);
    framesParser(lines);
    eventFramesParser(lines);
    framesDiagParser(diagNode, _scheduleMaster, lines);
    sporadicFramesParser(lines);

    // Must follow the frame parsers, since it looks up the position of MasterReq, and precede the
    // tables of the file, which are numbered behind the two added here.
    init_nullGotoData();
    _linSchedulerObj.clear();
    bool masterReqScheduled = false;
    bool slaveRespScheduled = false;
    for (int i = 0; i < lines.size(); ++i) {
        // The returned index is the section's last line, and the loop's own increment then steps
        // past it.
        if (lines[i].startsWith(QStringLiteral("Schedule_tables")))
            i = readScheduleSection(lines, i, masterReqScheduled, slaveRespScheduled);
    }
    // A missing diagnostic frame only gives a warning. The flags look at the last slot of each
    // table, so a MasterReq followed by other slots in its table does not count.
    if (!masterReqScheduled)
        _warnings.append(QStringLiteral("no MasterReq is scheduled "));
    if (!slaveRespScheduled)
        _warnings.append(QStringLiteral("no SlaveResp is scheduled "));
    deferPreference(SCHEDULER_LIST, _scheduleTableNames);
}

// Puts two fixed tables in front: the null table as number 0 and go-to-sleep as number 1. The
// first table of the file therefore has number 2, which updateSchedulePosition relies on. The null
// table counts no slots but still has one empty element in _scheduleSlots, so both lists must be
// extended together.
void LdfParserClass::init_nullGotoData() {
    _scheduleDescriptors.append({0, LIN_TABLE_NULL});
    _scheduleDescriptors.append({1, LIN_TABLE_GO_TO_SLEEP});
    _scheduleSlots.append(LinScheduleData{0, 0, {}});
    _scheduleSlots.append(LinScheduleData{framePosition(masterReq), 75, _goToSleepPayload});
}

// Returns the index of the section's last line.
int LdfParserClass::readScheduleSection(const QStringList& lines, int start,
                                        bool& masterReqScheduled, bool& slaveRespScheduled) {
    int i = start + 1;
    while (i < lines.size()) {
        // Only the section's own closing brace can arrive here, because the brace of each table is
        // skipped at the bottom of the loop.
        if (lines[i].contains(u'}'))
            return i;
        const QString tableName = stripped(lines[i]);
        if (tableName.isEmpty()) {
            ++i;
            continue;
        }
        const int tableLine = i;
        _scheduleTableNames.append(tableName);
        updateSchedulePosition(tableName, _scheduleTableNames.size() - 1, tableLine);

        // Starts empty for each table, so an entry that cannot run never repeats a slot of the
        // table before.
        std::optional<LinSchedulerElements> current;
        qint64 slotCount = 0;
        // A table's entries are the unbroken run of lines with "delay" directly below its name.
        // The first line without that word ends the table, even if more entries follow it.
        for (++i; i < lines.size() && lines[i].contains(QStringLiteral("delay")); ++i)
            readScheduleEntry(lines, i, current, slotCount);

        requireRange(slotCount, 0xFF, tableLine, QStringLiteral("the number of slots"));
        qint64 type = LIN_TABLE_ORDINARY;
        // The check also guards back(): with at least one slot counted, the last element of
        // _scheduleSlots belongs to this table.
        if (slotCount > 0) {
            // A last slot without a frame schedules neither MasterReq nor SlaveResp.
            const qint64 frameIndex = _scheduleSlots.back().frmIndex;
            const QString lastFrame = frameIndex >= 0 && frameIndex < _frames.size()
                                          ? _frames[frameIndex].name
                                          : QString();
            masterReqScheduled = masterReqScheduled || lastFrame == masterReq;
            slaveRespScheduled = slaveRespScheduled || lastFrame == slaveResp;
            // A single slot makes a table diagnostic. As the command entries also use MasterReq, a
            // table holding one FreeFormat entry counts as diagnostic when that frame exists,
            // while two slots ending in SlaveResp stay ordinary.
            if (slotCount == 1 && (lastFrame == masterReq || lastFrame == slaveResp))
                type = LIN_TABLE_DIAGNOSTIC;
        }
        _scheduleDescriptors.append({slotCount, type});
        ++i; // the line that ended the table, normally its closing brace
    }
    return i;
}

// Turns one line into up to two records: an element of _linSchedulerObj with frame, publisher and
// delay, and a slot of _scheduleSlots with frame position, delay and eight data bytes. The command
// fills the data, "current" hands the last runnable entry on to the next line, and slotCount grows
// only when a slot is really added.
void LdfParserClass::readScheduleEntry(const QStringList& lines, int index,
                                       std::optional<LinSchedulerElements>& current,
                                       qint64& slotCount) {
    const QString& line = lines[index];
    const QStringList linePieces = pieces(line);
    const QString word = linePieces.isEmpty() ? QString() : stripped(linePieces.front());
    const qint64 delay = getCycleTime(line, index);
    const Command command = commandOf(word);

    QStringList arguments;
    if (command != Command::None) {
        // The braces must both be on the entry's own line. Splitting yields at least one element
        // even for "{}", so arguments[0] can be read without a size check.
        const qsizetype open = line.indexOf(u'{');
        if (open < 0)
            fail(index, QStringLiteral("%1 needs its arguments in braces").arg(word));
        const qsizetype close = line.indexOf(u'}', open + 1);
        if (close < 0)
            fail(index, QStringLiteral("the arguments of %1 are not closed").arg(word));
        arguments = line.mid(open + 1, close - open - 1).split(u',');
        // These requests carry bytes of the MasterReq frame's own; the other commands' slots
        // name MasterReq and go to the box without a frame when the file defines none.
        const bool needsMasterReq = command == Command::DataDump ||
                                    command == Command::FreeFormat ||
                                    command == Command::SaveConfiguration;
        if (needsMasterReq && framePosition(masterReq) < 0)
            fail(index,
                 QStringLiteral("%1 needs a MasterReq frame in \"Diagnostic_frames\"").arg(word));
    }
    // The range is checked before the cast, which would otherwise keep only the low eight bits and
    // turn 0x1FF into 0xFF.
    const auto byteOf = [&](qint64 value, const QString& what) {
        requireRange(value, 0xFF, index, what);
        return std::uint8_t(value);
    };
    const auto integerByte = [&](const QString& text, const QString& what) {
        return byteOf(integerText(text.trimmed()).value_or(0), what);
    };

    SlotData data = initialSlotData;
    std::optional<LinSchedulerElements> entry;
    switch (command) {
    case Command::AssignNAD: {
        const QString node = stripped(arguments.join(u','));
        // Without a product_id in the file the slot is still added, with its starting bytes
        // unchanged.
        if (const auto values = nadDataLookup(node, lines)) {
            if (values->size() < 4)
                fail(index, QStringLiteral("AssignNAD needs configured_NAD, initial_NAD and "
                                           "product_id of %1")
                                .arg(node));
            // Picks a value by its position in the list of nadDataLookup: 0 and 1 are the NADs in
            // file order, 2 the supplier, 3 the function. A range error is reported at the
            // attribute's line, not at the schedule entry.
            const auto hex = [&](int k, qint64 maximum) {
                const auto& [text, line] = values->at(k);
                const qint64 value = hexText(text).value_or(0);
                requireRange(value, maximum, line, QStringLiteral("the value %1").arg(text));
                return value;
            };
            const qint64 supplier = hex(2, 0xFFFF);
            const qint64 function = hex(3, 0xFFFF);
            // Two-byte values go low byte first. Configured NAD 0x05, initial NAD 0x01, supplier
            // 0x1234 and function 0x0002 give 01 06 B0 34 12 02 00 05.
            data = {std::uint8_t(hex(1, 0xFF)),
                    0x06,
                    0xB0,
                    std::uint8_t(supplier & 0xFF),
                    std::uint8_t(supplier >> 8),
                    std::uint8_t(function & 0xFF),
                    std::uint8_t(function >> 8),
                    std::uint8_t(hex(0, 0xFF))};
        }
        entry = LinSchedulerElements{masterReq, _scheduleMaster, delay};
        break;
    }
    case Command::ConditionalChangeNAD:
        if (arguments.size() < 2)
            fail(index, QStringLiteral("ConditionalChangeNAD needs its arguments"));
        entry = LinSchedulerElements{masterReq, _scheduleMaster, delay};
        break;
    case Command::DataDump: {
        // The first argument is the node whose configured NAD addresses the request.
        data[0] = nadByte(arguments[0].trimmed(), lines, index);
        data[1] = 0x06;
        data[2] = 0xB4;
        int k = 3;
        for (const QString& argument : arguments) {
            const auto value = integerText(argument.trimmed());
            // Arguments that are not numbers are passed over without using up a byte, which is how
            // the node name in first place drops out. "Door, 16, 32" puts 10 and 20 (hex) in bytes
            // 3 and 4 and leaves 00 00 FF behind them.
            if (argument.trimmed().isEmpty() || !value)
                continue;
            // Bytes 3 to 7 are free for values, so a sixth one would be written past the end of
            // the array.
            if (k > 7)
                fail(index, QStringLiteral("DataDump takes at most five values"));
            data[k++] = byteOf(*value, QStringLiteral("a DataDump value"));
        }
        entry = LinSchedulerElements{masterReq, _scheduleMaster, delay};
        break;
    }
    case Command::SaveConfiguration:
        data[0] = nadByte(stripped(arguments.join(u',')), lines, index);
        data[1] = 0x01;
        data[2] = 0xB6;
        // The index is valid because a missing MasterReq has already failed above. The publisher
        // is the one named for that frame, not _scheduleMaster as in most other commands.
        entry = LinSchedulerElements{
            masterReq, _frames[framePosition(masterReq)].publisher.value_or(QString()), delay};
        break;
    case Command::AssignFrameIdRange:
        data = assignFrameIdRangeData(lines, index, arguments);
        entry = LinSchedulerElements{masterReq, _scheduleMaster, delay};
        break;
    case Command::FreeFormat:
        if (arguments.size() > 8)
            fail(index, QStringLiteral("FreeFormat takes at most eight bytes"));
        // Bytes not given keep their starting value: "1, 2, 3" becomes 01 02 03 00 00 00 00 FF.
        for (qsizetype k = 0; k < arguments.size(); ++k)
            data[k] = integerByte(arguments[k], QStringLiteral("a FreeFormat byte"));
        entry = LinSchedulerElements{masterReq, _scheduleMaster, delay};
        break;
    case Command::AssignFrameId: {
        // The frame is the second argument, or the only one when no node is given. If it is
        // unknown, the entry stays empty and is handled below like an unknown frame name.
        const QString frameName = stripped(arguments.size() >= 2 ? arguments[1] : arguments[0]);
        const qsizetype position = framePosition(frameName);
        if (position >= 0) {
            entry = LinSchedulerElements{masterReq, _frames[position].publisher.value_or(QString()),
                                         delay};
        }
        break;
    }
    case Command::None: {
        const qsizetype position = framePosition(word);
        if (position >= 0) {
            entry =
                LinSchedulerElements{word, _frames[position].publisher.value_or(QString()), delay};
        }
        break;
    }
    }

    if (entry) {
        current = entry;
        _linSchedulerObj.append(*entry);
    } else {
        // Runs before the early return, so _linSchedulerObj can gain an element for a line that
        // adds no slot. The two lists therefore need not have the same length.
        linAddSchedulerSpecial(lines, index, word);
        // An entry the box cannot run repeats the entry before it; at the start of a table
        // there is none, and the entry is left out so that the table's slots stay counted.
        if (!current)
            return;
        data = initialSlotData;
    }
    // -1: no frame of that name (the box takes it as 0xFF).
    const qsizetype frameIndex = framePosition(current->frameName);
    if (frameIndex >= 0)
        requireRange(frameIndex, 0xFF, index, QStringLiteral("the frame position"));
    _scheduleSlots.append(LinScheduleData{frameIndex, current->cycleDelay, data});
    ++slotCount;
}

// Builds the request from the node's NAD, a start index in byte 3 and up to four protected
// identifiers in bytes 4 to 7. The identifiers come from the entry itself or, when it gives only
// the start index, from the node's configurable frames. Bytes left over keep the values of
// initialSlotData.
std::array<std::uint8_t, 8> LdfParserClass::assignFrameIdRangeData(const QStringList& lines,
                                                                   int index,
                                                                   const QStringList& arguments) {
    SlotData data = initialSlotData;
    const QString node = stripped(arguments[0]);
    data[0] = nadByte(node, lines, index);
    data[1] = 0x06;
    data[2] = 0xB7;
    QStringList rest = arguments.mid(1);
    // Removes the empty pieces left by doubled or trailing commas, so that the size of "rest"
    // tells which form the entry has.
    rest.removeAll(QString());
    if (rest.isEmpty())
        return data;
    const auto byteOf = [&](const QString& text, const QString& what) {
        const qint64 value = integerText(text).value_or(0);
        requireRange(value, 0xFF, index, what);
        return std::uint8_t(value);
    };
    const auto protectedId = [](std::uint8_t id) {
        return std::uint8_t(calcIdentParity(QByteArray(1, char(id))).at(0));
    };
    data[3] = byteOf(rest[0], QStringLiteral("the start index"));
    if (rest.size() == 1) {
        // The node's configurable frames from the start index on, at most four.
        const auto configurable = configurableFrameLines(node, lines);
        int k = 4;
        // The start index counts in the node's list, while k counts in the data. Start index 2
        // with five configurable frames fills bytes 4 to 6 from frames 2, 3 and 4, and byte 7
        // stays 0xFF. A start index behind the list fills nothing.
        for (qsizetype i = data[3]; i < configurable.size() && k <= 7; ++i, ++k) {
            const auto& [frameLine, frameLineIndex] = configurable[i];
            qsizetype position = -1;
            for (const QString& name : wholeNames(frameLine)) {
                const qsizetype candidate = framePosition(name);
                // If several names in the line belong to frames, the one that comes first in
                // _frames wins, whatever their order in the line.
                if (candidate >= 0 && (position < 0 || candidate < position))
                    position = candidate;
            }
            if (position < 0)
                fail(frameLineIndex, QStringLiteral("the configurable frame names no frame"));
            const qint64 id = _frames[position].frameId.value_or(0);
            data[k] = protectedId(std::uint8_t(id));
        }
        return data;
    }
    // One start index and four identifiers make five. The limit also keeps 3 + i at 7 or below in
    // the loop.
    if (rest.size() > 5)
        fail(index, QStringLiteral("AssignFrameIdRange takes at most four identifiers"));
    for (qsizetype i = 1; i < rest.size(); ++i)
        data[3 + i] = protectedId(byteOf(rest[i], QStringLiteral("a frame identifier")));
    return data;
}

// A node without a configured NAD, or with one that cannot be read as hex, gives 0. A value that
// is too large is reported at the attribute's line, with the schedule entry as fallback when there
// is no such line.
std::uint8_t LdfParserClass::nadByte(const QString& nodeName, const QStringList& lines,
                                     int entryLine) {
    const NadLookup nad = nadLookup(nodeName, lines);
    const qint64 value = hexText(nad.text).value_or(0);
    requireRange(value, 0xFF, nad.line >= 0 ? nad.line : entryLine,
                 QStringLiteral("the configured NAD of %1").arg(nodeName));
    return std::uint8_t(value);
}

void LdfParserClass::updateSchedulePosition(const QString& tableName, qsizetype position,
                                            int lineIndex) {
    // The collision-resolving table is the one of exactly that name.
    if (!_collisionTableName || *_collisionTableName != tableName)
        return;
    if (_eventDescriptorIndex < 0 || _eventDescriptorIndex >= _frameDescriptors.size())
        return;
    // Byte 0 holds the number of bytes in use behind it, so the table number goes into the next
    // one: a count of 2 writes data[3]. The count itself is not changed, and with seven bytes in
    // use nothing is written.
    auto& data = _frameDescriptors[_eventDescriptorIndex].frame_data;
    const int count = data[0];
    if (count + 1 < 8) {
        // The 2 stands for the null and go-to-sleep tables in front, so the first table of the
        // file, at position 0, is stored as 2.
        requireRange(position + 2, 0xFF, lineIndex, QStringLiteral("the table number"));
        data[count + 1] = std::uint8_t(position + 2);
    }
}

// Handles a word that is no ordinary frame by finding the line that defines it and recording its
// publisher for the scheduler list. It adds no slot; that decision stays with readScheduleEntry. A
// word without a usable definition is passed over silently.
void LdfParserClass::linAddSchedulerSpecial(const QStringList& lines, int entryLine,
                                            const QString& word) {
    if (word.isEmpty())
        return;
    auto found = _definitionLineOfWord.constFind(word);
    if (found == _definitionLineOfWord.cend()) {
        int definition = -1;
        for (int i = 0; i < lines.size() && definition < 0; ++i) {
            if (lines[i].contains(word) && lines[i].contains(u'{'))
                definition = i;
        }
        // A miss is stored too, as -1, so a word used in many slots costs one pass over the file
        // at most.
        found = _definitionLineOfWord.insert(word, definition);
    }
    if (*found < 0)
        return;
    QString definition = lines[*found];
    definition.remove(u'\t');
    if (!definition.contains(u':'))
        return;
    const QStringList fields =
        before(after(definition, QStringLiteral(":")), QStringLiteral(";")).split(u',');
    if (fields.size() < 2)
        return;
    // The second field behind the colon is the publisher: "Wake: 33, Gateway, 2 {" gives Gateway.
    // The delay comes from the schedule entry, not from the definition.
    _linSchedulerObj.append(
        LinSchedulerElements{word, stripped(fields[1]), getCycleTime(lines[entryLine], entryLine)});
}

// Reads the whole milliseconds behind "delay". "Door delay 10.5 ms;" gives 10, since the text is
// cut at "ms" and then at the point. Missing or unreadable digits fail instead of counting as 0.
qint64 LdfParserClass::getCycleTime(const QString& delayText, int lineIndex) const {
    QString text = delayText;
    text.remove(u'\t');
    // The last occurrence is used, so a frame whose name contains "delay" does not mislead the
    // search. The 5 added below is the length of that word.
    const qsizetype delay = text.lastIndexOf(QStringLiteral("delay"));
    text = delay < 0 ? text : text.mid(delay + 5);
    text = before(before(text, QStringLiteral("ms")), QStringLiteral("."));
    text.remove(u' ');
    const auto value = decimalText(text);
    if (!value)
        fail(lineIndex, QStringLiteral("the delay is not a whole number of milliseconds"));
    requireRange(*value, 0xFFFFFFFF, lineIndex, QStringLiteral("the delay"));
    return *value;
}

} // namespace velmar
