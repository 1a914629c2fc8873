/*
 * Reads a settings file into a flat list of its top-level members without building the whole JSON
 * tree. readMembers() loads the bytes within a size limit, parseMembers() converts them and runs
 * the parser, and MemberCollector receives its events. The collector steers by _depth: 0 is
 * outside the document, 1 inside the top-level object, 2 directly inside a member. An event that
 * returns false stops the parse, and a refused file yields a reason and no members.
 */
#include "firmware/settings_file_members.h"

#include "platform/regular_file_read.h"
#include "shell/pref_store.h"

#include <string>
#include <unordered_map>

namespace velmar::settings_file {

namespace {

using Json = nlohmann::ordered_json;

// The parser's events for one file: the top-level object's members are kept as they end; inside a
// member only the texts of a list are kept, anything deeper is only counted.
class MemberCollector {
public:
    using exception = nlohmann::detail::exception;

    // Why the parse stopped; empty while it goes on.
    const QString& refusal() const { return _refusal; }
    std::vector<Member> takeMembers() { return std::move(_members); }

    bool null() { return scalar(Json()); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) {
        return scalar(Json(value));
    }
    // Only a text directly in a list that has held nothing but texts is kept; a text inside an
    // object member falls through to scalar() and is dropped.
    bool string(std::string& value) {
        if (_depth == 2 && _listOfTexts) {
            _value.push_back(std::move(value));
            return true;
        }
        return scalar(Json(std::move(value)));
    }
    bool binary(Json::binary_t&) { return scalar(Json()); } // never met in JSON text

    bool start_object(std::size_t) {
        if (_depth == 0)
            return open();
        // The object stays empty whatever it contains: {"a":{"b":1}} yields "a" with {}.
        if (_depth == 1)
            _value = Json::object();
        else if (_depth == 2)
            standsForItsKind();
        return open();
    }
    bool key(std::string& name) {
        // Deeper names must not overwrite _key, which is still needed when the member's list or
        // object closes.
        if (_depth == 1)
            _key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }

    bool start_array(std::size_t) {
        if (_depth == 0)
            return refuse(QStringLiteral("it is not a JSON object"));
        if (_depth == 1) {
            _value = Json::array();
            _listOfTexts = true;
        } else if (_depth == 2) {
            standsForItsKind();
        }
        return open();
    }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const exception&) {
        return refuse(QStringLiteral("it is not valid JSON"));
    }

private:
    bool scalar(Json value) {
        if (_depth == 0)
            return refuse(QStringLiteral("it is not a JSON object"));
        if (_depth == 1)
            add(std::move(value));
        else if (_depth == 2)
            standsForItsKind();
        return true;
    }

    // An element of a member's list that is no text: the list is one of another kind.
    void standsForItsKind() {
        // For ["a", 1, "b"] the number replaces the collected "a" with [null] and clears the flag,
        // so "b" is not added and the member ends as [null]. An object member never sets the flag
        // and stays {}.
        if (_listOfTexts)
            _value = Json::array({nullptr});
        _listOfTexts = false;
    }

    bool open() {
        // Tested before counting, so exactly maxNestingDepth levels may be open at once.
        if (_depth >= PrefStore::maxNestingDepth)
            return refuse(QStringLiteral("it is nested deeper than %1 levels")
                              .arg(PrefStore::maxNestingDepth));
        ++_depth;
        return true;
    }

    bool close() {
        --_depth;
        // Back at depth 1, a list or object member is complete. The end of the top-level object
        // gives 0 and adds nothing.
        if (_depth == 1) {
            _listOfTexts = false;
            add(std::move(_value));
        }
        return true;
    }

    void add(Json value) {
        // A repeated name keeps its first place but takes the last value: {"a":1,"b":2,"a":3}
        // gives a = 3, then b = 2. The stored index is the size before the push, so it points at
        // the new member.
        const auto [known, added] = _places.try_emplace(_key, _members.size());
        if (added)
            _members.push_back({QString::fromStdString(_key), std::move(value)});
        else
            _members[known->second].value = std::move(value);
    }

    bool refuse(const QString& why) {
        // The first reason is kept; a later one would only be a consequence of it.
        if (_refusal.isEmpty())
            _refusal = why;
        return false;
    }

    int _depth = 0;
    std::string _key;
    // Holds the list or object member being read; plain values go to add() directly.
    Json _value;
    bool _listOfTexts = false;
    std::vector<Member> _members;
    std::unordered_map<std::string, std::size_t> _places;
    QString _refusal;
};

QString sizeRefusal() {
    return QStringLiteral("it is larger than %1 MiB, more than a settings file holds")
        .arg(MAX_BYTES / (1024 * 1024));
}

} // namespace

Members parseMembers(const QByteArray& latin1Text) {
    // The JSON reader takes UTF-8: each ISO-8859-1 byte becomes its character.
    const std::string text = QString::fromLatin1(latin1Text).toStdString();
    MemberCollector collector;
    // Covers a parse that fails without the collector having noted a reason.
    if (!Json::sax_parse(text, &collector) && collector.refusal().isEmpty())
        return {{}, QStringLiteral("it is not valid JSON")};
    if (!collector.refusal().isEmpty())
        return {{}, collector.refusal()};
    return {collector.takeMembers(), {}};
}

Members readMembers(const QString& path) {
    const RegularFileRead file = readRegularFile(path, MAX_BYTES);
    // Tested before the general refusal, so that the user is told the limit.
    if (file.tooLarge)
        return {{}, sizeRefusal()};
    if (!file.refusal.isEmpty())
        return {{}, file.refusal};
    return parseMembers(file.bytes);
}

} // namespace velmar::settings_file
