#include "busdb/json_cursor.h"
#include "busdb/json_text_reader.h"
#include "busdb/signal_layout_json.h"
#include "busdb/stored_database_lists.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace velmar {

namespace {

QString utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString textOrNull(JsonCursor& cursor) {
    const std::optional<std::string_view> text = cursor.stringOrNull();
    return text ? utf8Text(*text) : QString();
}

// The values of a list, of an object's members or a single value, the way a JSON tree iterates
// them; null has none.
template <class Visit> void forEachValue(JsonCursor& cursor, Visit visit) {
    std::string_view key;
    switch (cursor.peek()) {
    case JsonCursor::Kind::Array:
        cursor.beginArray();
        while (cursor.nextElement())
            visit();
        return;
    case JsonCursor::Kind::Object:
        cursor.beginObject();
        while (cursor.nextMember(key))
            visit();
        return;
    case JsonCursor::Kind::Null:
        cursor.null();
        return;
    default:
        visit();
    }
}

// Gathers the values of one list at a time in a buffer kept from list to list, and gives them
// to a list of their exact number: thousands of short lists read one after another then take
// one allocation each instead of growing step by step.
template <class T> class ListBuffer {
public:
    template <class Read> QList<T> read(JsonCursor& cursor, Read readValue) {
        _values.clear();
        forEachValue(cursor, [&] { _values.push_back(readValue()); });
        return QList<T>(std::make_move_iterator(_values.begin()),
                        std::make_move_iterator(_values.end()));
    }

private:
    std::vector<T> _values;
};

// Each element of a list converted on its own: an element of the wrong shape keeps the reason
// and the cursor moves past it.
template <class T, class Convert>
QList<StoredEntry<T>> entries(JsonCursor& cursor, Convert convert) {
    QList<StoredEntry<T>> list;
    cursor.beginArray();
    while (cursor.nextElement()) {
        const std::size_t start = cursor.position();
        try {
            list.append(StoredEntry<T>(convert(cursor)));
        } catch (const JsonShapeError& error) {
            list.append(StoredEntry<T>::unreadable(error.what()));
            cursor.seek(start);
            cursor.skip();
        }
    }
    return list;
}

// The members of an object, of an array (keyed by position) or of a single value (keyed by an
// empty text), the way a JSON tree lists its items; null has none.
template <class Visit> void forEachItem(JsonCursor& cursor, Visit visit) {
    switch (cursor.peek()) {
    case JsonCursor::Kind::Object: {
        std::string_view key;
        cursor.beginObject();
        while (cursor.nextMember(key))
            visit(utf8Text(key));
        return;
    }
    case JsonCursor::Kind::Array: {
        cursor.beginArray();
        for (qsizetype index = 0; cursor.nextElement(); ++index)
            visit(QString::number(index));
        return;
    }
    case JsonCursor::Kind::Null:
        cursor.null();
        return;
    default:
        visit(QString());
    }
}

// "signaFactor", "signaoffset", "signalMin", "signalMax" of one signal; absent or null ones,
// and all four of a value that is not an object, are nullopt. As in a JSON tree, the last value
// of a repeated key counts and must be a number or null.
SignalAttributeValues attributeValues(JsonCursor& cursor) {
    SignalAttributeValues values;
    if (cursor.peek() != JsonCursor::Kind::Object) {
        cursor.skip();
        return values;
    }
    KeyProblems<int> problems;
    const auto read = [&cursor, &problems](int member, std::optional<double>& value) {
        problems.note(member, cursor.readOrProblem([&] { value = cursor.floatingOrNull(); }));
    };
    std::string_view key;
    cursor.beginObject();
    while (cursor.nextMember(key)) {
        if (key == "signaFactor")
            read(0, values.signaFactor);
        else if (key == "signaoffset")
            read(1, values.signaoffset);
        else if (key == "signalMin")
            read(2, values.signalMin);
        else if (key == "signalMax")
            read(3, values.signalMax);
        else
            cursor.skip();
    }
    problems.raise();
    return values;
}

QList<qint64> integerList(JsonCursor& cursor) {
    QList<qint64> list;
    cursor.beginArray();
    while (cursor.nextElement())
        list.append(cursor.integer());
    return list;
}

// Reads the members of the stored object that make the model, in one pass over the text. A
// member may repeat; as in a JSON tree its last value counts, even one of the wrong shape, so a
// member's problem is kept and raised only once the whole text is read and checked.
class MemberReader {
public:
    MemberReader(JsonCursor& cursor, std::string_view text, std::span<const std::string_view> keep)
        : _cursor(cursor), _text(text), _keep(keep) {}

    // Reads the member named key at the cursor, or skips it when the model does not use it; the
    // text of a member to keep is noted. A key with an escape lives in the cursor's buffer, which
    // the value's reading rewrites: it is compared and copied before.
    void read(std::string_view key) {
        const auto member = std::find_if(_members.begin(), _members.end(),
                                         [key](const Member& m) { return m.key == key; });
        if (member == _members.end()) {
            const auto kept = std::find(_keep.begin(), _keep.end(), key);
            const std::size_t start = _cursor.position();
            _cursor.skip();
            if (kept != _keep.end())
                _kept.emplace_back(std::string(*kept),
                                   _text.substr(start, _cursor.position() - start));
            return;
        }
        const std::size_t start = _cursor.position();
        member->seen = true;
        member->problem.reset();
        try {
            (this->*member->read)();
        } catch (const JsonShapeError& error) {
            member->problem = error.what();
            _cursor.seek(start);
            _cursor.skip();
        }
    }

    // The lists; throws ModelReadError for a missing member or one of the wrong shape.
    StoredDatabaseLists take() {
        for (const Member& member : _members) {
            if (!member.seen && member.required)
                throw ModelReadError("the member \"" + std::string(member.key) + "\" is missing");
            if (member.problem)
                throw ModelReadError(*member.problem);
        }
        return std::move(_lists);
    }

    // The members kept, in file order, each with the text of its value.
    const std::vector<std::pair<std::string, std::string_view>>& kept() const { return _kept; }

private:
    void expectList(JsonCursor::Kind kind) {
        if (_cursor.peek() != kind)
            throw JsonShapeError("a database list has the wrong type");
    }
    void readIds() {
        expectList(JsonCursor::Kind::Array);
        _lists.ids = integerList(_cursor);
    }
    void readHeaders() {
        expectList(JsonCursor::Kind::Array);
        _lists.headers = entries<QString>(_cursor, textOrNull);
    }
    void readLengths() {
        expectList(JsonCursor::Kind::Array);
        _lists.lengths =
            entries<qint64>(_cursor, [](JsonCursor& cursor) { return qint64(cursor.integer()); });
    }
    QList<StoredEntry<QStringList>> lineLists() {
        expectList(JsonCursor::Kind::Array);
        ListBuffer<QString> lines;
        return entries<QStringList>(_cursor, [&lines](JsonCursor& cursor) {
            return lines.read(cursor, [&cursor] { return textOrNull(cursor); });
        });
    }
    void readFieldLines() { _lists.fieldLines = lineLists(); }
    void readInitLines() { _lists.initLines = lineLists(); }
    void readSenders() {
        expectList(JsonCursor::Kind::Object);
        _lists.senders.clear();
        forEachItem(_cursor, [this](const QString& id) {
            _lists.senders.append({id, textOrNull(_cursor)});
        });
    }
    void readSignalLayout() {
        _lists.signalLayout.reset();
        SignalTextPool pool;
        ListBuffer<SignalDefinition> signalList;
        if (_cursor.peek() == JsonCursor::Kind::Array)
            _lists.signalLayout =
                entries<QList<SignalDefinition>>(_cursor, [&](JsonCursor& cursor) {
                    return signalList.read(cursor,
                                           [&] { return signalDefinitionFromText(cursor, pool); });
                });
        else
            _cursor.skip();
    }
    void readSignalAttributes() {
        // Gathered first, so that the map of tens of thousands of signals is sized once, in a
        // list that grows without moving what it holds: an array that doubled would fill fresh
        // memory again and again. A repeated name takes its last values, which alone must be
        // readable.
        std::deque<std::pair<QString, SignalAttributeValues>> items;
        KeyProblems<QString> problems;
        forEachItem(_cursor, [&](const QString& name) {
            SignalAttributeValues values;
            problems.note(name, _cursor.readOrProblem([&] { values = attributeValues(_cursor); }));
            items.emplace_back(name, values);
        });
        problems.raise();
        OrderedMap<QString, SignalAttributeValues> map;
        map.reserve(qsizetype(items.size()));
        for (const auto& [name, values] : items)
            map.insert(name, values);
        _lists.signalAttributes = std::move(map);
    }

    struct Member {
        std::string_view key;
        bool required;
        void (MemberReader::*read)();
        bool seen = false;
        std::optional<std::string> problem = std::nullopt;
    };

    JsonCursor& _cursor;
    std::string_view _text;
    std::span<const std::string_view> _keep;
    std::vector<std::pair<std::string, std::string_view>> _kept;
    StoredDatabaseLists _lists;
    std::array<Member, 8> _members{{
        {"obj_id", true, &MemberReader::readIds},
        {"Header_Map", true, &MemberReader::readHeaders},
        {"obj_dlc", true, &MemberReader::readLengths},
        {"Data_Map", true, &MemberReader::readFieldLines},
        {"Init_Data_Map", true, &MemberReader::readInitLines},
        {"node_sender", true, &MemberReader::readSenders},
        {CAN_SIGNAL_LAYOUT, false, &MemberReader::readSignalLayout},
        {"CanSignalAttr", false, &MemberReader::readSignalAttributes},
    }};
};

} // namespace

StoredDatabaseLists storedListsFromText(std::string_view text) {
    nlohmann::ordered_json kept;
    return storedListsFromText(text, {}, kept);
}

StoredDatabaseLists storedListsFromText(std::string_view text,
                                        std::span<const std::string_view> keep,
                                        nlohmann::ordered_json& kept) {
    JsonCursor cursor(text);
    if (cursor.peek() != JsonCursor::Kind::Object) {
        cursor.skip();
        cursor.finish();
        throw ModelReadError("the stored text is not a JSON object");
    }
    MemberReader reader(cursor, text, keep);
    std::string_view key;
    cursor.beginObject();
    while (cursor.nextMember(key))
        reader.read(key);
    cursor.finish();
    StoredDatabaseLists lists = reader.take();
    kept = nlohmann::ordered_json::object();
    for (const auto& [name, value] : reader.kept())
        kept[name] = parseOrderedJson(value);
    return lists;
}

} // namespace velmar
