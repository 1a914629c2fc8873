/*
 * Turns a stored database into the bus model that the program works with. A stored file is
 * deciphered and parsed from its text, while a JSON tree goes through listsFromObject(); both ways
 * fill the same StoredDatabaseLists, and fromLists() alone builds the model, so the same checks
 * hold for both. Settings are read in selectedFile() and carried on in its result, which keeps the
 * reading of the file free of them. Positions link the stored lists to one another, so an entry
 * must never be dropped from one list alone.
 */
#include "busdb/bus_model_reader.h"

#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/file_password.h"
#include "busdb/json_cursor.h"
#include "busdb/json_text_reader.h"
#include "busdb/signal_layout_json.h"
#include "busdb/stored_database_lists.h"
#include "shell/number_texts.h"
#include "shell/pref_service.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;

// LIN frames stored without an identifier (sporadic frames).
constexpr qint64 linFrameWithoutId = 255;

QString text(const Json& value) {
    // Null reads as an empty text; a value of another type than string makes get() throw, which
    // entryOf() catches for list entries.
    return value.is_null() ? QString() : QString::fromStdString(value.get<std::string>());
}

QStringList texts(const Json& list) {
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const Json& entry : list)
        out.append(text(entry));
    return out;
}

// The width of a field line: the text after its first colon as a decimal integer, 0 otherwise.
qint64 fieldWidth(const QString& line) {
    // "Speed: 12" gives 12, while "Speed" and "Speed: x" give 0. With a second colon, as in
    // "a:b:5", the rest "b:5" is no number and gives 0 too.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    const QStringView after = QStringView(line).mid(colon + 1);
    // The usual form, blanks and a few digits, is read here; any other is left to Qt.
    constexpr qsizetype mostPlainDigits = 18;
    qsizetype at = 0;
    while (at < after.size() && after[at] == QLatin1Char(' '))
        ++at;
    qint64 width = 0;
    const qsizetype firstDigit = at;
    // Eighteen digits cannot overflow; a longer number stops the loop before the line's end.
    for (; at < after.size() && at - firstDigit < mostPlainDigits &&
           after[at] >= QLatin1Char('0') && after[at] <= QLatin1Char('9');
         ++at)
        width = width * 10 + (after[at].unicode() - '0');
    // The fast result counts only if the digits reach the end of the line. "12 " with its trailing
    // blank stops early and is read again below, where trimming gives 12; a signed "-4" also takes
    // that way.
    if (at == after.size() && at > firstDigit)
        return width;
    bool ok = false;
    width = after.trimmed().toLongLong(&ok);
    return ok ? width : 0;
}

QString identifierText(qint64 identifier) {
    // At least two digits, never cut: 5 gives "05" and 419 gives "1A3". The negation is done
    // unsigned because the lowest qint64 has no positive counterpart, so negating it as signed
    // would overflow.
    const QString hex = identifier < 0
                            ? QLatin1Char('-') + QString::number(-quint64(identifier), 16).toUpper()
                            : QString::number(identifier, 16).toUpper();
    return hex.rightJustified(2, QLatin1Char('0'));
}

// Without a stored signal layout (LIN files) every field line is read as a little-endian,
// unsigned field at its running bit position, the way the lines lay the frame out.
QList<SignalDefinition> definitionsFromFieldLines(const QStringList& lines) {
    QList<SignalDefinition> definitions;
    // Bits used so far: the lines "A: 8" and "B: 4" start at 0 and 8 and leave the cursor at 12. A
    // negative width stays in the definition but moves the cursor by nothing.
    qint64 cursor = 0;
    for (const QString& line : lines) {
        SignalDefinition definition;
        definition.name = line.section(QLatin1Char(':'), 0, 0).trimmed();
        definition.startBit = cursor;
        definition.length = fieldWidth(line);
        // A width counts at most 2^31 bits, so that no number of lines makes the sum overflow;
        // a signal that far out lies in no frame anyway.
        cursor += std::clamp<qint64>(definition.length, 0, std::numeric_limits<qint32>::max());
        definitions.append(definition);
    }
    return definitions;
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key and a stored null mean the same, no value; a value that is not a number
    // throws.
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<double>();
}

// Positions of the stored layout lists ("Header_Map", "Data_Map", "Init_Data_Map") for each
// kept frame. A CAN file lists every message in all lists. A LIN file leaves event-triggered and
// sporadic frames (length 0) out of the layout lists, so positions count only frames with a
// length; a frame whose position runs past the lists gets no message.
QList<qsizetype> layoutPositions(const QList<qint64>& lengths, bool linVariant) {
    // Lengths 8, 0, 4 give 0, -1, 1 for LIN and 0, 1, 2 for CAN. The -1 marks a frame without an
    // entry in the layout lists.
    QList<qsizetype> positions;
    positions.reserve(lengths.size());
    qsizetype next = 0;
    for (const qint64 length : lengths) {
        if (!linVariant) {
            positions.append(next++);
        } else {
            positions.append(length > 0 ? next++ : -1);
        }
    }
    return positions;
}

// Converts one entry of a JSON list, keeping the reason when it has the wrong shape.
template <class T, class Convert> StoredEntry<T> entryOf(const Json& value, Convert convert) {
    // The error is stored rather than passed on, so that a malformed entry does not by itself stop
    // the conversion of the list. Exceptions of other kinds still leave this function.
    try {
        return StoredEntry<T>(convert(value));
    } catch (const nlohmann::json::exception& error) {
        return StoredEntry<T>::unreadable(error.what());
    }
}

// Gives exactly one entry per list element, unreadable ones included, so that positions stay in
// step with the other lists.
template <class T, class Convert>
QList<StoredEntry<T>> entriesOf(const Json& list, Convert convert) {
    QList<StoredEntry<T>> entries;
    entries.reserve(qsizetype(list.size()));
    for (const Json& value : list)
        entries.append(entryOf<T>(value, convert));
    return entries;
}

QList<SignalDefinition> definitionsOf(const Json& list) {
    QList<SignalDefinition> definitions;
    for (const Json& entry : list)
        definitions.append(signalDefinitionFromJson(entry));
    return definitions;
}

StoredDatabaseLists listsFromObject(const Json& root) {
    if (!root.is_object())
        throw ModelReadError("the stored text is not a JSON object");
    // at() throws for a missing key, and fromStoredObject() turns that into a ModelReadError.
    // These six members are thus required, whereas the signal layout and the attributes are looked
    // up with find() and may be absent.
    const Json& ids = root.at("obj_id");
    const Json& headers = root.at("Header_Map");
    const Json& lengths = root.at("obj_dlc");
    const Json& fieldLines = root.at("Data_Map");
    const Json& initLines = root.at("Init_Data_Map");
    const Json& senders = root.at("node_sender");
    if (!ids.is_array() || !headers.is_array() || !lengths.is_array() || !fieldLines.is_array() ||
        !initLines.is_array() || !senders.is_object())
        throw ModelReadError("a database list has the wrong type");

    StoredDatabaseLists lists;
    // Identifiers are converted directly, not through entryOf(): sorting and the LIN filter need
    // all of them, so one that cannot be converted ends the read.
    lists.ids.reserve(qsizetype(ids.size()));
    for (const Json& id : ids)
        lists.ids.append(integerOf(id));
    lists.lengths = entriesOf<qint64>(lengths, [](const Json& v) { return integerOf(v); });
    lists.headers = entriesOf<QString>(headers, text);
    lists.fieldLines = entriesOf<QStringList>(fieldLines, texts);
    lists.initLines = entriesOf<QStringList>(initLines, texts);
    // Without a layout list the member stays unset, and fromLists() works the definitions out from
    // the field lines.
    if (const auto layout = root.find(CAN_SIGNAL_LAYOUT);
        layout != root.end() && layout->is_array())
        lists.signalLayout = entriesOf<QList<SignalDefinition>>(*layout, definitionsOf);
    if (const auto attributes = root.find("CanSignalAttr"); attributes != root.end()) {
        OrderedMap<QString, SignalAttributeValues> map;
        for (const auto& [name, values] : attributes->items()) {
            // The keys have to match the stored spelling letter for letter. A miss raises no
            // error, since optionalNumber() simply returns no value.
            map.insert(QString::fromStdString(name),
                       {optionalNumber(values, "signaFactor"),
                        optionalNumber(values, "signaoffset"), optionalNumber(values, "signalMin"),
                        optionalNumber(values, "signalMax")});
        }
        lists.signalAttributes = std::move(map);
    }
    for (const auto& [id, sender] : senders.items())
        lists.senders.append({QString::fromStdString(id), text(sender)});
    return lists;
}

} // namespace

std::unique_ptr<ParameterCanObj> BusModelReader::read() {
    const std::optional<SelectedStoredFile> file = selectedFile();
    return file ? readFile(*file) : nullptr;
}

// Goes from the variant to an existing file and gives up at the first thing missing. The order
// matters: the registry is repaired only for a registered name in a set folder, so an unset folder
// is not mistaken for a lost file.
std::optional<SelectedStoredFile> BusModelReader::selectedFile() {
    const BusVariant variant = DatabaseRegistry::forModelReader();
    const bool linVariant = variant == BusVariant::Lin;
    if (linVariant && PrefService::get(LIN_LIST_COUNT).toLongLong() == 0)
        return std::nullopt;
    if (DatabaseRegistry::folder().isEmpty())
        return std::nullopt;
    const DatabaseRegistry registry(variant);
    const std::optional<QString> name = registry.selected();
    if (!name || !registry.isRegistered(*name))
        return std::nullopt;
    const QString path = DatabaseRegistry::filePath(*name);
    if (!QFileInfo::exists(path)) {
        // This call still returns nothing after the repair; whatever selection the registry then
        // holds is read by the next call.
        registry.repairMissing(*name);
        return std::nullopt;
    }
    // The password is fetched here, on the side that may read settings, so that readFile() can run
    // on a worker thread.
    return SelectedStoredFile{path, filePassword(), linVariant};
}

std::unique_ptr<ParameterCanObj> BusModelReader::readFile(const SelectedStoredFile& file) {
    // With no names to keep, this object only fills the parameter and is dropped on return.
    nlohmann::ordered_json kept;
    return readFile(file, {}, kept);
}

std::unique_ptr<ParameterCanObj> BusModelReader::readFile(const SelectedStoredFile& file,
                                                          std::span<const std::string_view> keep,
                                                          nlohmann::ordered_json& kept) {
    // Stands outside the try block, so errors from reading or deciphering pass on unchanged; the
    // handlers below deal with the text and its content.
    const QByteArray plain = EncipheredJsonFile::readPlain(file.path, file.password);
    std::string converted;
    try {
        return fromLists(
            storedListsFromText(EncipheredJsonFile::utf8Text(plain, converted), keep, kept),
            file.linVariant);
    } catch (const JsonSyntaxError& error) {
        // A text that does not parse is reported as a file error, while a parsed text with
        // unsuitable content stays a ModelReadError. Both get the file name in front, which the
        // parsing steps do not know.
        throw StoredFileError(
            QStringLiteral("%1: the text is not valid JSON (%2).")
                .arg(QFileInfo(file.path).fileName(), QString::fromUtf8(error.what()))
                .toStdString());
    } catch (const ModelReadError& error) {
        throw ModelReadError(
            QStringLiteral("%1: %2")
                .arg(QFileInfo(file.path).fileName(), QString::fromUtf8(error.what()))
                .toStdString());
    }
}

std::unique_ptr<ParameterCanObj> BusModelReader::fromStoredObject(const Json& root,
                                                                  bool linVariant) {
    StoredDatabaseLists lists;
    // Covers the JSON library's own exceptions, such as a missing key or a sender that is not a
    // string. A ModelReadError thrown inside passes through as it is.
    try {
        lists = listsFromObject(root);
    } catch (const nlohmann::json::exception& error) {
        throw ModelReadError(error.what());
    }
    return fromLists(lists, linVariant);
}

std::unique_ptr<ParameterCanObj> BusModelReader::fromStoredText(std::string_view text,
                                                                bool linVariant) {
    return fromLists(storedListsFromText(text), linVariant);
}

std::unique_ptr<ParameterCanObj> BusModelReader::fromLists(const StoredDatabaseLists& lists,
                                                           bool linVariant) {
    // Both lists are read with the same index below, so a shorter length list would be read past
    // its end.
    if (lists.lengths.size() != lists.ids.size())
        throw ModelReadError("\"obj_id\" and \"obj_dlc\" differ in length");

    // Identifiers and lengths in file order, LIN frames without identifier left out.
    QList<qint64> frameIds;
    QList<qint64> frameLengths;
    frameIds.reserve(lists.ids.size());
    frameLengths.reserve(lists.ids.size());
    for (qsizetype p = 0; p < lists.ids.size(); ++p) {
        const qint64 id = lists.ids[p];
        // The identifiers 16, 255, 32 leave the frames 16 and 32. The skipped frame's length is
        // not even asked for, and it takes up no layout position, because the positions are
        // counted afterwards.
        if (linVariant && id == linFrameWithoutId)
            continue;
        frameIds.append(id);
        frameLengths.append(lists.lengths[p].value());
    }
    // Indexed like frameIds and frameLengths; the values are indexes into the header, field and
    // initial-value lists.
    const QList<qsizetype> positions = layoutPositions(frameLengths, linVariant);
    // The shortest of the three lists sets the limit, so a position below it is valid in all of
    // them.
    const qsizetype layoutCount =
        std::min({lists.headers.size(), lists.fieldLines.size(), lists.initLines.size()});
    // No CAN frame was left out above, so the lists must match one to one. LIN lists may be
    // shorter, and the loop below skips frames they do not cover.
    if (!linVariant &&
        (lists.headers.size() != lists.ids.size() || lists.fieldLines.size() != lists.ids.size() ||
         lists.initLines.size() != lists.ids.size()))
        throw ModelReadError("the message lists differ in length");

    // Ascending identifiers, equal identifiers in file order.
    QList<qsizetype> order(frameIds.size());
    // Indexes are sorted instead of the lists themselves, so that p still leads to the matching
    // identifier, length and position.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return frameIds[a] < frameIds[b]; });

    auto model = std::make_unique<ParameterCanObj>();
    const qsizetype messages = order.size();
    model->listDataChild.reserve(messages);
    model->listDatainit.reserve(messages);
    model->dictionaryMessageIds.reserve(messages);
    model->signalDefinitions.reserve(messages);
    model->_listDataHeader.reserve(messages);
    model->_dictionaryMessagedlc.reserve(messages);
    model->_dictionaryMessageIdsIdsString.reserve(messages);
    model->_dictionaryMessageIdsBits.reserve(messages);
    for (const qsizetype p : order) {
        const qsizetype q = positions[p];
        // Skipped before anything is appended: a frame without layout gets no row in any of the
        // model's lists, which keeps those lists parallel.
        if (q < 0 || q >= layoutCount)
            continue;
        const QString& header = lists.headers[q].value();
        const QStringList& lines = lists.fieldLines[q].value();
        // Field lines and initial-value lines belong together by index. One message with unequal
        // counts rejects the whole database, and the error names it by its header.
        if (lines.size() != lists.initLines[q].value().size())
            throw ModelReadError(QStringLiteral("the message \"%1\" has %2 field lines and %3 "
                                                "initial-value lines")
                                     .arg(header, number_texts::count(lines.size()),
                                          number_texts::count(lists.initLines[q].value().size()))
                                     .toStdString());
        // From here on the message gets one entry in each list filled by append(), so the same
        // index means the same message in all of them. listDataChild and listDatainit are keyed by
        // the header instead.
        model->_dictionaryMessagedlc.append(frameLengths[p]);
        model->listDataChild.insert(header, lines);
        model->listDatainit.insert(header, lists.initLines[q].value());
        QList<qint64> widths;
        widths.reserve(lines.size());
        for (const QString& line : lines)
            widths.append(fieldWidth(line));
        // These widths come from the same fieldWidth() that definitionsFromFieldLines() uses, so
        // both agree on how long a field is.
        model->_dictionaryMessageIdsBits.append(widths);
        model->_listDataHeader.append(header);
        model->_dictionaryMessageIdsIdsString.append(identifierText(frameIds[p]));
        model->dictionaryMessageIds.append(frameIds[p]);
        // Decided message by message: a stored layout list that is too short serves the messages
        // it reaches, and the rest fall back to their field lines.
        model->signalDefinitions.append(lists.signalLayout && q < lists.signalLayout->size()
                                            ? (*lists.signalLayout)[q].value()
                                            : definitionsFromFieldLines(lines));
    }

    model->signalAttributes = lists.signalAttributes;
    for (const auto& [id, sender] : lists.senders)
        model->NodeSender.insert(id, sender);
    // The frames with identifier 255 were left out of the message lists, but the sender table gets
    // an entry for them here, under the decimal text "255".
    if (linVariant)
        model->NodeSender.insert(QString::number(linFrameWithoutId), QStringLiteral("Master"));
    return model;
}

} // namespace velmar
