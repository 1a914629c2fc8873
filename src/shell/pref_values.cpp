#include "shell/pref_values.h"

#include <algorithm>
#include <memory>

namespace velmar {

namespace {

using Json = PrefValues::Json;

// Builds the values of a settings file from the parser's events. nlohmann's own parser puts each
// member into its ordered object through a search of the keys before it, so that a file of n keys
// took n²/2 key comparisons (seconds at every start for a file of 30,000 keys); here each key is
// looked up in a hash: the top-level members go straight into the values, the members of a
// nested object through a hash of their own.
class ValuesBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Why the text is no settings file; empty while it may be one.
    const QString& refusal() const { return _refusal; }
    PrefValues take() { return std::move(_values); }

    bool null() { return place(Json()); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return place(Json(value)); }
    bool string(string_t& value) { return place(Json(std::move(value))); }
    bool binary(binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        if (!open())
            return false;
        if (_depth > 1)
            _nested.push_back({Json::object(), {}, nullptr});
        return true;
    }
    bool key(string_t& key) {
        if (_nested.empty())
            _topKey = std::move(key);
        else
            _nested.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        if (_depth == 0)
            return refuse(QStringLiteral("it is not a JSON object"));
        if (!open())
            return false;
        _nested.push_back({Json::array(), {}, nullptr});
        return true;
    }
    bool end_array() { return close(); }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return refuse(QStringLiteral("it is not a JSON object"));
    }

private:
    // An array or object inside a member, being built.
    struct Nested {
        Json value;
        std::string key; // of the member that comes next, in an object
        // Where each key of a large object is, so that a key given again takes its place.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> places;
    };
    // Objects up to this size look for a key given again one by one.
    static constexpr std::size_t linearSearchLimit = 32;

    bool open() {
        if (_depth >= PrefValues::maxNestingDepth)
            return refuse(QStringLiteral("it is nested deeper than %1 levels")
                              .arg(PrefValues::maxNestingDepth));
        ++_depth;
        return true;
    }

    bool close() {
        --_depth;
        if (_nested.empty())
            return true; // the file's object
        Json value = std::move(_nested.back().value);
        _nested.pop_back();
        return place(std::move(value));
    }

    bool place(Json value) {
        if (_depth == 0)
            return refuse(QStringLiteral("it is not a JSON object"));
        if (_nested.empty()) {
            _values.set(std::move(_topKey), std::make_shared<const Json>(std::move(value)));
            return true;
        }
        Nested& container = _nested.back();
        if (container.value.is_array())
            container.value.get_ref<Json::array_t&>().push_back(std::move(value));
        else
            placeMember(container, std::move(value));
        return true;
    }

    static void placeMember(Nested& object, Json value) {
        auto& members = object.value.get_ref<Json::object_t&>();
        const std::size_t place = placeOf(object, members);
        if (place < members.size()) {
            (members.begin() + std::ptrdiff_t(place))->second = std::move(value);
            return;
        }
        if (object.places)
            object.places->emplace(object.key, members.size());
        // Appended without the ordered object's own search: the key is known to be new.
        members.Container::emplace_back(std::move(object.key), std::move(value));
    }

    // Where the object holds its pending key already; its size when the key is new.
    static std::size_t placeOf(Nested& object, const Json::object_t& members) {
        if (!object.places && members.size() >= linearSearchLimit) {
            object.places = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                object.places->emplace((members.begin() + std::ptrdiff_t(i))->first, i);
        }
        if (object.places) {
            const auto found = object.places->find(object.key);
            return found == object.places->end() ? members.size() : found->second;
        }
        const auto found = std::find_if(members.begin(), members.end(), [&](const auto& member) {
            return member.first == object.key;
        });
        return std::size_t(found - members.begin());
    }

    bool refuse(const QString& why) {
        if (_refusal.isEmpty())
            _refusal = why;
        return false;
    }

    PrefValues _values;
    std::string _topKey;
    std::vector<Nested> _nested;
    int _depth = 0; // containers open, the file's object included
    QString _refusal;
};

} // namespace

std::optional<PrefValues> PrefValues::parse(std::string_view text, QString* error) {
    ValuesBuilder builder;
    if (Json::sax_parse(text.begin(), text.end(), &builder))
        return builder.take();
    *error = builder.refusal();
    return std::nullopt;
}

const PrefValues::Json* PrefValues::find(const std::string& key) const {
    const auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : it->second.slot.value.get();
}

void PrefValues::set(std::string key, Value value) {
    slot(std::move(key)).slot.value = std::move(value);
}

PrefValues::FoundSlot PrefValues::slot(std::string key) {
    const auto [it, added] = _entries.try_emplace(std::move(key));
    if (added)
        it->second.order = _nextOrder++;
    return {it->first, it->second.slot, added};
}

PrefValues::Slot* PrefValues::findSlot(const std::string& key) {
    const auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second.slot;
}

void PrefValues::erase(const std::string& key) {
    _entries.erase(key);
}

std::vector<PrefValues::EntryRef> PrefValues::ordered() const {
    std::vector<EntryRef> entries;
    entries.reserve(_entries.size());
    for (const auto& entry : _entries)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](EntryRef a, EntryRef b) { return a->second.order < b->second.order; });
    return entries;
}

QStringList PrefValues::keysOf(std::vector<EntryRef> entries) {
    std::sort(entries.begin(), entries.end(),
              [](EntryRef a, EntryRef b) { return a->second.order < b->second.order; });
    QStringList keys;
    keys.reserve(qsizetype(entries.size()));
    for (const EntryRef entry : entries)
        keys.append(QString::fromStdString(entry->first));
    return keys;
}

QStringList PrefValues::keys() const {
    return keysWhere([](const std::string&, const Json&) { return true; });
}

std::string PrefValues::toText() const {
    if (_entries.empty())
        return "{}";
    // As nlohmann's dump(2) of one object writes it, without that object: each value is written
    // alone and then indented one level.
    std::string text = "{";
    for (const EntryRef entry : ordered()) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += Json(entry->first).dump();
        text += ": ";
        for (const char c : entry->second.slot.value->dump(2)) {
            text += c;
            if (c == '\n')
                text += "  ";
        }
    }
    text += "\n}";
    return text;
}

void PrefValues::addMissing(const PrefValues& other) {
    for (const auto* entry : other.ordered())
        if (!contains(entry->first))
            set(entry->first, entry->second.slot.value);
}

} // namespace velmar
