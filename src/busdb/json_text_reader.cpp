#include "busdb/json_text_reader.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;

// Objects up to this size look for a repeated key one by one; larger ones keep a hash.
constexpr size_t linearKeySearchLimit = 32;

class OrderedJsonBuilder {
public:
    // Without a member filter every value is built; with one, the members of the top-level
    // object whose key it does not hold are read through and left out.
    explicit OrderedJsonBuilder(std::optional<std::span<const std::string_view>> members = {})
        : _members(members) {}

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return skipScalar() || place(Json()); }
    bool boolean(bool value) { return skipScalar() || place(Json(value)); }
    bool number_integer(number_integer_t value) { return skipScalar() || place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return skipScalar() || place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) {
        return skipScalar() || place(Json(value));
    }
    bool string(string_t& value) { return skipScalar() || place(Json(std::move(value))); }
    bool binary(binary_t& value) { return skipScalar() || place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        if (skipContainerStart())
            return true;
        Json* object = insert(Json::object());
        _stack.push_back({object, nullptr});
        return true;
    }
    bool key(string_t& key) {
        if (_skipDepth > 0)
            return true;
        if (_members && _stack.size() == 1 && !isWanted(key)) {
            _skipNextValue = true;
            return true;
        }
        _pendingKey = std::move(key);
        return true;
    }
    bool end_object() { return endContainer(); }
    bool start_array(std::size_t) {
        if (skipContainerStart())
            return true;
        Json* array = insert(Json::array());
        _stack.push_back({array, nullptr});
        return true;
    }
    bool end_array() { return endContainer(); }
    // A template, so that the concrete exception is thrown, not its base. The lexer reports a
    // number beyond the range of a double (1e400) as out_of_range; it is text that is not JSON
    // to the callers too, so it becomes a parse_error at the same place.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        if constexpr (std::is_same_v<Exception, Json::parse_error>)
            throw error;
        else
            throw Json::parse_error::create(
                101, position, error.what() + std::string(" (") + token + ")", nullptr);
    }

    Json take() { return std::move(_root); }

private:
    struct Frame {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, size_t>> keys;
    };

    bool isWanted(const std::string& key) const {
        return std::find(_members->begin(), _members->end(), key) != _members->end();
    }

    // True when the scalar belongs to a member that is left out.
    bool skipScalar() {
        if (_skipDepth > 0)
            return true;
        if (!_skipNextValue)
            return false;
        _skipNextValue = false;
        return true;
    }

    // True when the array or object starts inside, or is, a member that is left out.
    bool skipContainerStart() {
        if (_skipDepth == 0 && !_skipNextValue)
            return false;
        _skipNextValue = false;
        ++_skipDepth;
        return true;
    }

    bool endContainer() {
        if (_skipDepth > 0)
            --_skipDepth;
        else
            _stack.pop_back();
        return true;
    }

    bool place(Json value) {
        insert(std::move(value));
        return true;
    }

    // Puts value into the open array or object (or makes it the root) and returns where it is.
    // Containers on the stack stay in place: only the innermost open one grows.
    Json* insert(Json value) {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Frame& frame = _stack.back();
        if (frame.value->is_array()) {
            auto& array = frame.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto& object = frame.value->get_ref<Json::object_t&>();
        if (const auto existing = find(frame, object); existing != object.size()) {
            (object.begin() + qsizetype(existing))->second = std::move(value);
            return &(object.begin() + qsizetype(existing))->second;
        }
        if (frame.keys)
            frame.keys->emplace(_pendingKey, object.size());
        object.Container::emplace_back(std::move(_pendingKey), std::move(value));
        return &object.back().second;
    }

    // Position of the pending key in the object, or its size when the key is new.
    size_t find(Frame& frame, const Json::object_t& object) {
        if (!frame.keys && object.size() >= linearKeySearchLimit) {
            frame.keys = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < object.size(); ++i)
                frame.keys->emplace((object.begin() + qsizetype(i))->first, i);
        }
        if (frame.keys) {
            const auto it = frame.keys->find(_pendingKey);
            return it == frame.keys->end() ? object.size() : it->second;
        }
        for (size_t i = 0; i < object.size(); ++i)
            if ((object.begin() + qsizetype(i))->first == _pendingKey)
                return i;
        return object.size();
    }

    std::optional<std::span<const std::string_view>> _members;
    Json _root;
    std::vector<Frame> _stack;
    std::string _pendingKey;
    bool _skipNextValue = false;
    int _skipDepth = 0; // open arrays and objects of a member left out
};

} // namespace

nlohmann::ordered_json parseOrderedJson(std::string_view text) {
    OrderedJsonBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
}

nlohmann::ordered_json parseOrderedJsonMembers(std::string_view text,
                                               std::span<const std::string_view> members) {
    OrderedJsonBuilder builder(members);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
}

} // namespace velmar
