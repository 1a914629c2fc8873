// LdfParserClass: the "Frames" and "Diagnostic_frames" sections.
#include "busdb/ldf_parser_class.h"

#include "busdb/ldf_text.h"
#include "busdb/lin_keys.h"
#include "busdb/signal_definition.h"

#include <algorithm>

namespace velmar {

using namespace ldf;

namespace {

// The largest bit offset a frame of the box can hold (255 bytes); a larger one is a typo that
// would otherwise fill the layout with millions of reserved entries.
constexpr qint64 maxBitOffset = 255 * 8;

// Gives the text behind the first comma, up to a second one if there is one. A semicolon may still
// be attached, which parseFrame cuts off.
QString offsetField(const QString& signalLine) {
    return before(after(signalLine, QStringLiteral(",")), QStringLiteral(","));
}

// The data length LIN 1.x gives a frame by its identifier: 0x00-0x1F two bytes, 0x20-0x2F four,
// 0x30-0x3F eight; none above.
qint64 lengthOfIdentifier(qint64 identifier) {
    if (identifier <= 0x1F)
        return 2;
    if (identifier <= 0x2F)
        return 4;
    return identifier <= 0x3F ? 8 : 0;
}

} // namespace

// The signals and the node map must be in place before this runs: parseFrame looks up every signal
// by name and fails on an unknown one, and it takes the direction from the node map. Without a
// "Frames" section the lists stay as they are.
void LdfParserClass::framesParser(const QStringList& lines) {
    useLines(lines);
    const int start = sectionStart(lines, QStringLiteral("Frames"));
    if (start < 0)
        return;
    readDefinitions(lines, start, [&](int i) { return parseFrame(lines, i); });
}

// Text that does not read as an integer is tried as hexadecimal with its "0x" removed, so "0x3C"
// gives 60. Text that fails both ways gives 0.
qint64 LdfParserClass::frameIdentifier(const QString& field) {
    const QString text = stripped(field);
    if (const auto value = integerText(text))
        return *value;
    QString digits = text;
    digits.remove(QStringLiteral("0x"));
    return hexText(digits).value_or(0);
}

// Reads one frame in stages: header, signal lines, length, bit layout with initial data, and
// finally the descriptor for the box. The frame is appended only at the very end, so one that
// fails a check leaves no entry behind. The result is the index of the closing line, or the number
// of lines when no closing brace follows.
int LdfParserClass::parseFrame(const QStringList& lines, int header) {
    const QString& line = lines[header];
    LinFramesElements frame;
    frame.name = stripped(before(line, QStringLiteral(":")));
    const QStringList fields = fieldText(line).split(u',');
    if (fields.size() < 2)
        fail(header, QStringLiteral("a frame needs an identifier and a publisher"));
    const qint64 identifier = frameIdentifier(fields[0]);
    // The identifier travels as one byte in the configuration message. Checking it here lets the
    // error name the file line.
    requireRange(identifier, 0xFF, header, QStringLiteral("the frame identifier"));
    frame.frameId = identifier;
    frame.publisher = stripped(fields[1]);
    // LIN 1.x, 2.0 and J2602 files may leave the length out; it is settled behind the signals.
    if (fields.size() >= 3)
        frame.length = integerText(stripped(before(fields[2], QStringLiteral("{")))).value_or(0);
    frame.cycleTime = cycleTimeOf(frame.name, lines);

    // The signal lines up to the frame's closing line, laid out by bit offset.
    QList<std::pair<qint64, int>> signalLines;
    int closing = header + 1;
    for (; closing < lines.size(); ++closing) {
        if (lines[closing].contains(u'}'))
            break;
        if (isLoneBrace(lines[closing]))
            closing = skipLoneBrace(lines, closing);
        const QString& signalLine = lines[closing];
        // A line with neither a comma nor a semicolon is taken as no signal and passed over. One
        // with a semicolon but no comma is an error.
        if (!signalLine.contains(u',') && !signalLine.contains(u';'))
            continue;
        if (!signalLine.contains(u','))
            fail(closing, QStringLiteral("the signal has no bit offset"));
        const auto offset =
            integerText(stripped(before(offsetField(signalLine).trimmed(), QStringLiteral(";"))));
        if (!offset)
            fail(closing, QStringLiteral("the bit offset is not an integer"));
        if (*offset < 0 || *offset > maxBitOffset)
            fail(closing, QStringLiteral("the bit offset %1 lies outside any frame").arg(*offset));
        // The line index is kept with the offset, so that after sorting the name can be read again
        // and errors still point to the right line.
        signalLines.append({*offset, closing});
    }
    // The layout walk below needs ascending offsets to find gaps and overlaps. The stable sort
    // keeps signals with equal offsets in file order.
    std::stable_sort(signalLines.begin(), signalLines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only a header without a length field arrives here with no length. One that is present but
    // unreadable counts as 0 and is rejected further down.
    if (!frame.length)
        frame.length = impliedLength(identifier, signalLines, lines);
    requireRange(*frame.length, 0xFF, header, QStringLiteral("the frame length"));
    // The stored database tells frames with a signal layout by their length above 0.
    if (*frame.length == 0)
        fail(header, QStringLiteral("the frame has no data bytes"));

    frame.signalOffsets.emplace();
    frame.signalSizes.emplace();
    // The first bit behind the signal laid out last; comparing the next offset with it shows a gap
    // or an overlap.
    qint64 running = 0;
    // One counter serves the whole frame, so that the filler names stay unique across several
    // gaps.
    int reserved = 0;
    quint64 totalInit = 0;
    for (const auto& [offset, index] : signalLines) {
        const QString name =
            stripped(before(before(lines[index], QStringLiteral(",")), QStringLiteral(";")));
        const LinSignalsElements* signal = findSignal(name);
        if (!signal)
            fail(index, QStringLiteral("the frame uses the signal %1, which \"Signals\" does "
                                       "not define")
                            .arg(name));
        // The frame takes its subscriber from its first signal in bit order; the later ones do not
        // change it.
        if (!frame.subscriber)
            frame.subscriber = signal->signalSubsriber.trimmed();
        const qint64 size = signal->size.value_or(0);
        if (offset + size > linFrameBits)
            fail(index, QStringLiteral("the signal's %1 bits from bit offset %2 do not fit a "
                                       "frame of %3 bits")
                            .arg(size)
                            .arg(offset)
                            .arg(linFrameBits));
        // Collects the initial values of all signals in one 64-bit word: the value 5 at offset 8
        // adds 0x500. Shifting a 64-bit value by 64 or more is undefined in C++, hence the guard.
        if (offset <= 63)
            totalInit |= quint64(signal->signalInitValue) << offset;
        if (size == 64) {
            // A signal of 64 bits becomes eight entries of 8 bits. With the counter at 0 they are
            // called name, name1 and so on to name7, which keeps putLayoutEntry from seeing a
            // duplicate.
            for (int part = 0; part < 8; ++part) {
                const QString key = reserved == 0 ? name : name + QString::number(reserved);
                putLayoutEntry(frame, key, 8, 8, index);
                frame.signalInitValues.append(0);
                ++reserved;
            }
            running = 64;
            continue;
        }
        // Bits between the previous signal and this one become filler entries. When a signal ends
        // at bit 4 and the next starts at 8, four bits are filled.
        if (offset > running)
            fillReserved(offset - running, frame, reserved);
        // Has to come after the fillers, which append their own zeros, because buildMap matches
        // values and entries by position.
        frame.signalInitValues.append(signal->signalInitValue);
        if (offset < running && !frame.signalOffsets->isEmpty()) {
            // Overlap: the entry before ends where this signal begins.
            const auto& last = frame.signalOffsets->entries().back();
            frame.signalSizes->put(last.first, offset - last.second);
        }
        // Must follow the overlap step, which relies on the last entry still being the previous
        // signal. With 8 bits at offset 0 and the next signal at 4, that entry is cut to 4 bits.
        putLayoutEntry(frame, name, offset, size, index);
        running = offset + size;
    }
    // Fills the rest of the frame. With a length of 2 bytes and signals ending at bit 10, six bits
    // are left.
    if (running < *frame.length * 8)
        fillReserved(*frame.length * 8 - running, frame, reserved);

    frame.totalInit = qint64(totalInit);
    const auto simulated =
        std::find_if(_this_nodeList.cbegin(), _this_nodeList.cend(),
                     [&](const auto& node) { return node.first == *frame.publisher; });
    const bool known = simulated != _this_nodeList.cend();
    // Direction 0 is stored as "TX" and needs a publisher that the node map lists as simulated. A
    // publisher missing from the map counts as received.
    frame.direction = known && simulated->second ? 0 : 1;
    // Byte k takes bits 8k to 8k+7 of the collected word, so 0x0500 gives 00 05. Bytes past the
    // eighth repeat the word's top bit: 0xFF when it is set, otherwise 0.
    QByteArray initBytes(*frame.length, '\0');
    for (qint64 k = 0; k < *frame.length; ++k) {
        initBytes[k] = k < 8 ? char((totalInit >> (8 * k)) & 0xFF)
                             : (frame.totalInit < 0 ? char(0xFF) : char(0));
    }
    frame.initBytes = initBytes;

    lin_frame_struct descriptor;
    descriptor.frm_type = LIN_FRAME_UNCONDITIONAL;
    descriptor.length = frame.length;
    descriptor.frm_response = known && !simulated->second ? 16 : 1;
    descriptor.dataOffset = 0;
    descriptor.flag_offset = 0;
    // Offsets chain on the descriptor appended last, so the order in which frames are appended
    // decides them. After a frame with data offset 2 and length 4, the next one starts at 6.
    if (!_frameDescriptors.isEmpty()) {
        const lin_frame_struct& previous = _frameDescriptors.back();
        descriptor.dataOffset = previous.dataOffset.value_or(0) + previous.length.value_or(0);
        descriptor.flag_offset = previous.flag_offset + previous.flagBytes.value_or(0);
    }
    // One flag per signal, rounded up to whole bytes: eight signals need one byte, nine need two.
    descriptor.flagBytes = (signalLines.size() + 7) / 8;
    // These sums grow with every frame and go out in one-byte fields. Stopping here gives an error
    // with the file line, which buildLinConfigMessage could no longer supply.
    requireRange(*descriptor.dataOffset, 0xFF, header,
                 QStringLiteral("the offset of the frame's initial data"));
    requireRange(descriptor.flag_offset, 0xFF, header, QStringLiteral("the frame's flag offset"));
    requireRange(*descriptor.flagBytes, 0xFF, header, QStringLiteral("the frame's flag bytes"));
    appendFrame(frame, descriptor, identifier);
    return closing;
}

qint64 LdfParserClass::impliedLength(qint64 identifier,
                                     const QList<std::pair<qint64, int>>& signalLines,
                                     const QStringList& lines) const {
    // The length of the identifier's range, or the whole bytes the signals reach into when they
    // reach further (a frame of LIN 2.0 or J2602 is not bound to the ranges).
    qint64 extentBits = 0;
    for (const auto& [offset, index] : signalLines) {
        const QString name =
            stripped(before(before(lines[index], QStringLiteral(",")), QStringLiteral(";")));
        const LinSignalsElements* signal = findSignal(name);
        // An unknown signal counts as 0 bits here; parseFrame reports it right afterwards with its
        // line.
        const qint64 size = signal ? signal->size.value_or(0) : 0;
        extentBits = std::max(extentBits, offset + size);
    }
    // Identifier 0x10 alone gives 2 bytes, but signals reaching to bit 20 need (20 + 7) / 8 = 3,
    // so the result is 3.
    return std::max(lengthOfIdentifier(identifier), (extentBits + 7) / 8);
}

// Frames come either from the file's own section or, when that is missing, from the two built-in
// ones; they are never mixed. A section that defines just one of them gets no second one added.
void LdfParserClass::framesDiagParser(const QString& diagSlave, const QString& masterName,
                                      const QStringList& lines) {
    useLines(lines);
    const int start = sectionStart(lines, QStringLiteral("Diagnostic_frames"));
    if (start >= 0) {
        readDefinitions(lines, start, [&](int i) {
            return parseDiagnosticFrame(lines, i, diagSlave, masterName);
        });
        return;
    }
    // Every LIN cluster has the master request and the slave response frame, eight one-byte
    // signals each; a file may leave them out. Node-configuration requests and the go-to-sleep
    // command travel in the master request.
    for (const auto& [name, identifier] :
         {std::pair{masterReq, 0x3C}, std::pair{slaveResp, 0x3D}}) {
        // The signals are called after the frame, with B0 to B7 appended, and lie at bit offsets
        // 0, 8 and so on to 56.
        QList<DiagnosticSignal> layout;
        for (int k = 0; k < 8; ++k)
            layout.append({name + u'B' + QString::number(k), 8 * k, -1});
        // The name doubles as the role, which sets publisher and subscriber.
        appendDiagnosticFrame(name, identifier, name, layout, diagSlave, masterName, lines);
    }
}

// Collects the identifier, the layout and the role, and leaves building the frame to
// appendDiagnosticFrame. The returned closing line tells the caller where to read on.
int LdfParserClass::parseDiagnosticFrame(const QStringList& lines, int header,
                                         const QString& diagSlave, const QString& masterName) {
    const QString& line = lines[header];
    const QString idText = after(line, QStringLiteral(":"));
    const QStringList idPieces = pieces(idText);
    if (idText.trimmed().isEmpty() || idPieces.isEmpty())
        fail(header, QStringLiteral("the diagnostic frame has no identifier"));
    const qint64 identifier = frameIdentifier(before(idPieces[0], QStringLiteral(",")));
    requireRange(identifier, 0xFF, header, QStringLiteral("the frame identifier"));

    QList<DiagnosticSignal> layout;
    int closing = header + 1;
    for (; closing < lines.size(); ++closing) {
        if (lines[closing].contains(u'}'))
            break;
        if (isLoneBrace(lines[closing]))
            closing = skipLoneBrace(lines, closing);
        // Stricter than parseFrame: a line before the closing brace that has no comma is an error
        // here, not skipped.
        const QStringList fields = before(lines[closing], QStringLiteral(";")).split(u',');
        if (fields.size() < 2)
            fail(closing, QStringLiteral("the signal has no bit offset"));
        QString offsetText = stripped(fields[1]);
        const qint64 offset = integerText(offsetText.remove(u';')).value_or(0);
        if (offset > maxBitOffset)
            fail(closing, QStringLiteral("the bit offset %1 lies outside any frame").arg(offset));
        layout.append({stripped(fields[0]), offset, closing});
    }
    // The header names the role: "MasterReq" or "SlaveResp" anywhere in it.
    const QString role = line.contains(masterReq)   ? masterReq
                         : line.contains(slaveResp) ? slaveResp
                                                    : QString();
    appendDiagnosticFrame(stripped(before(line, QStringLiteral(":"))), identifier, role, layout,
                          diagSlave, masterName, lines);
    return closing;
}

// Length and field width are fixed at eight bytes and eight bits, whatever the file says. The role
// decides who publishes, while the identifier alone decides direction and response. Without a
// known role, publisher and subscriber stay unset and the database stores an empty sender.
void LdfParserClass::appendDiagnosticFrame(const QString& name, qint64 identifier,
                                           const QString& role,
                                           const QList<DiagnosticSignal>& layout,
                                           const QString& diagSlave, const QString& masterName,
                                           const QStringList& lines) {
    LinFramesElements frame;
    frame.name = name;
    const NadLookup nad = nadLookup(diagSlave, lines);
    frame.configNAD = nad.text;
    // The setting is only queued here, so an import that fails later leaves the user's settings
    // alone.
    if (!nad.text.isEmpty())
        deferPreference(LIN_NAD, hexText(nad.text).value_or(0));
    if (role == masterReq) {
        frame.publisher = masterName;
        frame.subscriber = diagSlave;
    } else if (role == slaveResp) {
        frame.publisher = diagSlave;
        frame.subscriber = masterName;
    }
    frame.cycleTime = cycleTimeOf(frame.name, lines);
    frame.frameId = identifier;
    frame.length = 8;

    frame.signalOffsets.emplace();
    frame.signalSizes.emplace();
    qint64 running = 0;
    int reserved = 0;
    for (const DiagnosticSignal& signal : layout) {
        if (signal.offset > running)
            fillReserved(signal.offset - running, frame, reserved);
        putLayoutEntry(frame, signal.name, signal.offset, 8, signal.line);
        frame.signalInitValues.append(0);
        running = signal.offset + 8;
    }
    if (running < 64)
        fillReserved(64 - running, frame, reserved);
    // 0x3D is the slave response, which the master side receives; other diagnostic identifiers
    // count as sent.
    frame.direction = identifier == 0x3D ? 1 : 0;

    lin_frame_struct descriptor;
    descriptor.frm_type = LIN_FRAME_DIAGNOSTIC;
    descriptor.length = 8;
    descriptor.frm_response = identifier == 0x3D ? 16 : 1;
    // No initial bytes are set for the frame, so it takes no room in the message's initial data
    // and needs no offset or flags.
    descriptor.dataOffset = 0;
    descriptor.flag_offset = 0;
    descriptor.flagBytes = 0;
    appendFrame(frame, descriptor, identifier);
}

// Splits a gap into pieces of at most 8 bits and adds a zero initial value for each. The gap must
// be larger than 0, which the callers check; otherwise an entry without bits would appear.
void LdfParserClass::fillReserved(qint64 bits, LinFramesElements& frame, int& counter) {
    QList<qint64> sizes;
    qint64 rest = bits;
    // Stopping at 8 and not at 0 keeps a gap of whole bytes from ending in an empty piece: 16 bits
    // give 8 and 8.
    while (rest > 8) {
        sizes.append(8);
        rest -= 8;
    }
    sizes.append(rest);
    // The short piece goes first, so that a gap running up to a byte boundary continues in whole
    // bytes. The 20 bits from 4 to 24 become 4, 8 and 8.
    std::sort(sizes.begin(), sizes.end());
    for (const qint64 size : sizes) {
        const QString key = ldfFillerName + QString::number(counter++);
        frame.signalOffsets->put(key, size);
        frame.signalSizes->put(key, size);
        frame.signalInitValues.append(0);
    }
}

void LdfParserClass::putLayoutEntry(LinFramesElements& frame, const QString& key, qint64 offset,
                                    qint64 size, int lineIndex) const {
    // A name twice in one layout would leave its initial values out of step with its fields.
    if (frame.signalOffsets->contains(key))
        fail(lineIndex, QStringLiteral("%1 appears twice in the frame %2").arg(key, frame.name));
    // Both maps get the same key in the same step, so that their entries stay in the same order.
    frame.signalOffsets->put(key, offset);
    frame.signalSizes->put(key, size);
}

// The index is built on the first call and then serves every frame, until useLines drops it for
// another list. A frame scheduled several times gets the delay of its earliest line in the file,
// and one without such a line has no cycle time.
std::optional<qint64> LdfParserClass::cycleTimeOf(const QString& frameName,
                                                  const QStringList& lines) {
    if (!_scheduleLineOfName) {
        // First line holding "delay" for every whole name, so that a frame finds its own entry
        // and not the one of a frame whose name merely contains it.
        QHash<QString, int> index;
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QStringLiteral("delay")))
                continue;
            for (const QString& name : wholeNames(lines[i])) {
                if (!index.contains(name))
                    index.insert(name, i);
            }
        }
        _scheduleLineOfName = index;
    }
    const int line = _scheduleLineOfName->value(frameName, -1);
    if (line < 0)
        return std::nullopt;
    return getCycleTime(lines[line], line);
}

// Puts the two LIN parity bits above the six identifier bits. 0x3D has bits 0, 2, 3, 4 and 5 set:
// p0 is 1^0^1^1 = 1 and p1 is !(0^1^1^1) = 0, which gives 0x7D. The array must hold at least one
// byte.
QByteArray LdfParserClass::calcIdentParity(const QByteArray& identifier) {
    const auto id = std::uint8_t(identifier.at(0));
    const auto bit = [id](int n) { return (id >> n) & 1; };
    const int p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
    const int p1 = !(bit(1) ^ bit(3) ^ bit(4) ^ bit(5));
    // The parity is combined by OR, so bits 6 and 7 of the identifier must be 0 on entry or they
    // would show through in the result.
    return QByteArray(1, char(id | (p0 << 6) | (p1 << 7)));
}

} // namespace velmar
