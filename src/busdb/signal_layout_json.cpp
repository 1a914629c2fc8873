/*
 * Writes a signal's layout as one JSON object and reads such an object back, either from a parsed
 * tree or straight from the text through a JsonCursor. The text reader maps each key to a
 * SignalMember, fills the definition member by member and raises the noted problems after the last
 * one, because a repeated key replaces what came before, as in the tree. One SignalTextPool handed
 * from entry to entry lets equal units, multiplexer texts and value tables share their data. A
 * change to what one reader accepts or defaults to belongs in the other as well.
 */
#include "busdb/signal_layout_json.h"

#include "busdb/json_cursor.h"
#include "busdb/json_pretty_writer.h"
#include "busdb/json_text_reader.h"

#include <QHash>

#include <cmath>

namespace velmar {

namespace {
// The writer and both readers use these spellings. Changing one makes stored entries read
// differently: an unknown byte order counts as little-endian, an unknown value type as an integer.
constexpr auto littleEndianText = "little_endian";
constexpr auto bigEndianText = "big_endian";
constexpr auto floatText = "float";
constexpr auto doubleTypeText = "double";

// The keys of a layout entry, which every signal writes.
constexpr JsonKey nameKey("name");
// signalDefinitionFromJson and signalMemberOf repeat these keys as literals, so a key changed here
// must change there too.
constexpr JsonKey startBitKey("startBit");
constexpr JsonKey lengthKey("length");
constexpr JsonKey byteOrderKey("byteOrder");
constexpr JsonKey signedKey("signed");
constexpr JsonKey valueTypeKey("valueType");
constexpr JsonKey factorKey("factor");
constexpr JsonKey offsetKey("offset");
constexpr JsonKey minimumKey("minimum");
constexpr JsonKey maximumKey("maximum");
constexpr JsonKey unitKey("unit");
constexpr JsonKey multiplexerKey("multiplexer");
constexpr JsonKey valuesKey("values");

// A missing key and a null both give the fallback; a value of another kind, such as a text, makes
// get throw.
double numberOr(const nlohmann::ordered_json& entry, const char* key, double fallback) {
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() ? fallback : it->get<double>();
}
} // namespace

// The raw value becomes the key, in the order of the span; a value listed twice is written twice.
void writeValueDescriptions(JsonPrettyWriter& writer, ValueDescriptionSpan descriptions) {
    writer.beginObject();
    for (const auto& [value, description] : descriptions) {
        writer.key(value);
        writer.value(description);
    }
    writer.endObject();
}

void writeSignalLayoutEntry(JsonPrettyWriter& writer, const CanSignalObj& signal,
                            ValueDescriptionSpan descriptions) {
    writer.beginObject();
    writer.member(nameKey, signal.signalName);
    writer.member(startBitKey, signal.startBit);
    writer.member(lengthKey, signal.signalLength);
    writer.member(byteOrderKey, signal.bigEndian ? bigEndianText : littleEndianText);
    writer.member(signedKey, signal.isSigned);
    // An integer signal writes no value type, and both readers take a missing one as Integer.
    if (signal.valueType != SignalDefinition::ValueType::Integer) {
        writer.member(valueTypeKey, signal.valueType == SignalDefinition::ValueType::Float
                                        ? floatText
                                        : doubleTypeText);
    }
    // JSON has no infinity or NaN: the writer puts null, which reads back as the default.
    writer.member(factorKey, signal.signaFactor);
    writer.member(offsetKey, signal.signaoffset);
    writer.member(minimumKey, signal.signalMin);
    writer.member(maximumKey, signal.signalMax);
    // Empty texts and tables are left out; a reader takes them as empty.
    if (!signal.unit.isEmpty()) {
        writer.member(unitKey, signal.unit);
    }
    if (!signal.multiplexIndicator.isEmpty()) {
        writer.member(multiplexerKey, signal.multiplexIndicator);
    }
    if (!descriptions.empty()) {
        writer.key(valuesKey);
        writeValueDescriptions(writer, descriptions);
    }
    writer.endObject();
}

// Name, start bit, length and byte order are read with at(), which throws when the key is missing;
// the rest have defaults. A null is accepted for factor, offset and the two limits, but throws for
// the sign, value type, unit and multiplexer, because value() falls back for a missing key alone.
SignalDefinition signalDefinitionFromJson(const nlohmann::ordered_json& entry) {
    SignalDefinition definition;
    definition.name = QString::fromStdString(entry.at("name").get<std::string>());
    definition.startBit = integerOf(entry.at("startBit"));
    definition.length = integerOf(entry.at("length"));
    definition.byteOrder = entry.at("byteOrder").get<std::string>() == bigEndianText
                               ? SignalDefinition::ByteOrder::BigEndian
                               : SignalDefinition::ByteOrder::LittleEndian;
    definition.isSigned = entry.value("signed", false);
    const std::string valueType = entry.value("valueType", std::string());
    definition.valueType = valueType == floatText        ? SignalDefinition::ValueType::Float
                           : valueType == doubleTypeText ? SignalDefinition::ValueType::Double
                                                         : SignalDefinition::ValueType::Integer;
    definition.factor = numberOr(entry, "factor", 1.0);
    definition.offset = numberOr(entry, "offset", 0.0);
    definition.minimum = numberOr(entry, "minimum", 0.0);
    definition.maximum = numberOr(entry, "maximum", 0.0);
    definition.unit = QString::fromStdString(entry.value("unit", std::string()));
    definition.multiplexIndicator =
        QString::fromStdString(entry.value("multiplexer", std::string()));
    // Values that are not an object leave the table empty, whereas a description that is not a
    // text throws.
    if (const auto values = entry.find("values"); values != entry.end() && values->is_object())
        for (const auto& [value, description] : values->items())
            definition.valueDescriptions.append(
                {QString::fromStdString(value),
                 QString::fromStdString(description.get<std::string>())});
    return definition;
}

namespace {

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Value descriptions in file order; a repeated value keeps its first place and takes the last
// description, as in the JSON tree, whose last description alone must be a text. Short tables,
// the usual ones, are searched one by one.
ValueDescriptions valueDescriptionsFromText(JsonCursor& cursor) {
    // Up to 16 entries are found by the linear search. At the 17th key the table holds 16, so
    // positionOf fills the hash with positions 0 to 15, and from then on the loop adds each new
    // entry itself.
    constexpr qsizetype hashedFrom = 16;
    ValueDescriptions descriptions;
    QHash<QString, qsizetype> positions;
    const auto positionOf = [&](const QString& value) -> qsizetype {
        if (descriptions.size() < hashedFrom) {
            for (qsizetype i = 0; i < descriptions.size(); ++i)
                if (descriptions[i].first == value)
                    return i;
            return -1;
        }
        if (positions.isEmpty())
            for (qsizetype i = 0; i < descriptions.size(); ++i)
                positions.insert(descriptions[i].first, i);
        return positions.value(value, -1);
    };
    // The values whose last description is not a text.
    KeyProblems<QString> problems;
    std::string_view key;
    cursor.beginObject();
    while (cursor.nextMember(key)) {
        QString value = qText(key);
        QString description;
        // A description of the wrong kind is noted and the value still takes its place with an
        // empty text. A later description of the same value replaces both the text and the noted
        // problem, so raise() has to wait until the object has ended.
        problems.note(value, cursor.readOrProblem([&] { description = qText(cursor.string()); }));
        if (const qsizetype at = positionOf(value); at >= 0) {
            descriptions[at].second = std::move(description);
            continue;
        }
        // Done before the append, while the size is still the new entry's position and value has
        // not been moved away.
        if (!positions.isEmpty())
            positions.insert(value, descriptions.size());
        descriptions.append({std::move(value), std::move(description)});
    }
    problems.raise();
    return descriptions;
}

enum class SignalMember {
    Name,
    StartBit,
    Length,
    ByteOrder,
    Signed,
    ValueType,
    Factor,
    Offset,
    Minimum,
    Maximum,
    Unit,
    Multiplexer,
    Values,
    Other
};

// The member a key of a layout entry names; its first letter leaves at most three to compare.
SignalMember signalMemberOf(std::string_view key) {
    // The switch reads key.front(), which needs at least one character.
    if (key.empty())
        return SignalMember::Other;
    // The first letter only picks the candidates; the whole key is still compared. For example,
    // "size" enters the case of 's', matches neither "startBit" nor "signed", and comes out as
    // Other.
    const auto either = [key](std::string_view name, SignalMember member) {
        return key == name ? member : SignalMember::Other;
    };
    switch (key.front()) {
    case 'n':
        return either("name", SignalMember::Name);
    case 's':
        return key == "startBit" ? SignalMember::StartBit : either("signed", SignalMember::Signed);
    case 'l':
        return either("length", SignalMember::Length);
    case 'b':
        return either("byteOrder", SignalMember::ByteOrder);
    case 'v':
        return key == "values" ? SignalMember::Values
                               : either("valueType", SignalMember::ValueType);
    case 'f':
        return either("factor", SignalMember::Factor);
    case 'o':
        return either("offset", SignalMember::Offset);
    case 'm':
        return key == "minimum"   ? SignalMember::Minimum
               : key == "maximum" ? SignalMember::Maximum
                                  : either("multiplexer", SignalMember::Multiplexer);
    case 'u':
        return either("unit", SignalMember::Unit);
    default:
        return SignalMember::Other;
    }
}

} // namespace

// Looks the text up by its UTF-8 bytes, so a repeated unit is decoded once and later signals get a
// QString that shares its data.
QString SignalTextPool::text(std::string_view utf8) {
    if (const auto it = _texts.find(utf8); it != _texts.end())
        return it->second;
    return _texts.emplace(utf8, qText(utf8)).first->second;
}

// Tries the bytes of the last table, then those of the earlier ones, and calls read just for bytes
// not met before. {"0":"Off"} and {"0": "Off"} differ by a blank, so both are read and get entries
// of their own in _tablesByText, but _tables gives them the same data. If read throws, nothing is
// stored. Whichever way is taken, the cursor ends behind the table.
ValueDescriptions SignalTextPool::valueTable(JsonCursor& cursor,
                                             ValueDescriptions (*read)(JsonCursor&)) {
    // The table just met, the usual repeat, is known by its bytes without reading them: text
    // that begins with the bytes of a whole value holds that value.
    if (!_lastTableBytes.empty() && cursor.textAhead().starts_with(_lastTableBytes)) {
        cursor.seek(cursor.position() + _lastTableBytes.size());
        return _lastTable;
    }
    // Any other is checked and measured first, then looked up by its bytes.
    const std::size_t start = cursor.position();
    const std::string_view bytes = cursor.skip();
    auto it = _tablesByText.find(bytes);
    if (it == _tablesByText.end()) {
        // skip() has already passed the table, so the cursor returns to its start for read.
        cursor.seek(start);
        // Tables written with other blanks may still be equal: they share their data too.
        it = _tablesByText.emplace(bytes, _tables.share(read(cursor))).first;
    }
    // Also set when an earlier table was found again, so that a run of repeats takes the short way
    // from its second table on.
    _lastTableBytes = bytes;
    _lastTable = it->second;
    return it->second;
}

// Gives the definition signalDefinitionFromJson would give, without building a tree. The pool
// should outlive the single entry, since sharing works across the signals read with it.
SignalDefinition signalDefinitionFromText(JsonCursor& cursor, SignalTextPool& pool) {
    if (cursor.peek() != JsonCursor::Kind::Object)
        throw JsonShapeError("a signal entry is not an object");
    SignalDefinition definition;
    // The defaults of these four members are valid values, so flags are needed to tell a missing
    // member from one written as 0 or little-endian.
    bool hasName = false;
    bool hasStartBit = false;
    bool hasLength = false;
    bool hasByteOrder = false;
    // A null assigns the fallback instead of leaving the member alone: after "factor": 2 a
    // repeated "factor": null gives 1.0, as the tree does.
    const auto numberOr = [&cursor](double fallback) {
        return cursor.floatingOrNull().value_or(fallback);
    };
    const auto readMember = [&](SignalMember member) {
        switch (member) {
        case SignalMember::Name:
            definition.name = qText(cursor.string());
            hasName = true;
            break;
        case SignalMember::StartBit:
            definition.startBit = cursor.integer();
            hasStartBit = true;
            break;
        case SignalMember::Length:
            definition.length = cursor.integer();
            hasLength = true;
            break;
        case SignalMember::ByteOrder:
            definition.byteOrder = cursor.string() == bigEndianText
                                       ? SignalDefinition::ByteOrder::BigEndian
                                       : SignalDefinition::ByteOrder::LittleEndian;
            hasByteOrder = true;
            break;
        case SignalMember::Signed:
            definition.isSigned = cursor.boolean();
            break;
        case SignalMember::ValueType: {
            const std::string_view valueType = cursor.string();
            definition.valueType = valueType == floatText ? SignalDefinition::ValueType::Float
                                   : valueType == doubleTypeText
                                       ? SignalDefinition::ValueType::Double
                                       : SignalDefinition::ValueType::Integer;
            break;
        }
        case SignalMember::Factor:
            definition.factor = numberOr(1.0);
            break;
        case SignalMember::Offset:
            definition.offset = numberOr(0.0);
            break;
        case SignalMember::Minimum:
            definition.minimum = numberOr(0.0);
            break;
        case SignalMember::Maximum:
            definition.maximum = numberOr(0.0);
            break;
        case SignalMember::Unit:
            definition.unit = pool.text(cursor.string());
            break;
        case SignalMember::Multiplexer:
            definition.multiplexIndicator = pool.text(cursor.string());
            break;
        case SignalMember::Values:
            if (cursor.peek() == JsonCursor::Kind::Object) {
                definition.valueDescriptions = pool.valueTable(cursor, valueDescriptionsFromText);
            } else {
                // Clears what an earlier "values" object may have filled, since the last
                // occurrence counts; a value of another kind means an empty table, not a problem.
                definition.valueDescriptions.clear();
                cursor.skip();
            }
            break;
        case SignalMember::Other:
            cursor.skip();
            break;
        }
    };
    KeyProblems<SignalMember> problems;
    std::string_view key;
    cursor.beginObject();
    while (cursor.nextMember(key)) {
        const SignalMember member = signalMemberOf(key);
        // Unknown keys are passed over without a note, so entries with additional members still
        // read.
        if (member == SignalMember::Other) {
            cursor.skip();
            continue;
        }
        problems.note(member, cursor.readOrProblem([&] { readMember(member); }));
    }
    // Comes before the test of the flags, so a required member of the wrong kind is reported as
    // that and not as missing.
    problems.raise();
    if (!hasName || !hasStartBit || !hasLength || !hasByteOrder)
        throw JsonShapeError("a signal entry lacks its name, start bit, length or byte order");
    return definition;
}

} // namespace velmar
