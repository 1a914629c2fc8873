// The cursor reader against the tree readers. Every text is JSON for all three readers or for
// none (nlohmann's parser, the tree reader, and a tree built value by value with the cursor), and
// their trees are the same down to each number's type. A text that is JSON gives the same bus
// model, or the same refusal, whether read straight from the text or from its tree.
#include "busdb/bus_model_reader.h"
#include "busdb/json_cursor.h"
#include "busdb/json_text_reader.h"
#include "fuzz_support.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velmar;
using Json = nlohmann::ordered_json;

// Ends the process so that the fuzzer keeps the input. The print stops at a zero byte in either
// text, though the comparison before it saw the whole strings.
[[noreturn]] void disagree(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n  one: %s\n  other: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Keeps the kind the cursor found, because the dumps are compared as text: an integer 1 is written
// "1" but a floating 1 is written "1.0".
Json numberOf(const JsonNumber& number) {
    switch (number.kind) {
    case JsonNumber::Kind::Integer:
        return Json(number.integer);
    case JsonNumber::Kind::Unsigned:
        return Json(number.unsignedInteger);
    case JsonNumber::Kind::Float:
        break;
    }
    return Json(number.floating);
}

// The tree of the text built with the cursor; nesting is followed with a stack, not recursion.
Json treeOfCursor(std::string_view text) {
    // A container still being filled, and the member name its next value goes under. The pointer
    // leads into the tree itself. It stays valid because only the innermost container grows; its
    // parent gets no new member, which could move the child, until the child is popped.
    struct Open {
        Json* container;
        std::string key;
    };
    JsonCursor cursor(text);
    Json root;
    std::vector<Open> open;
    std::string_view key;
    // Stores a value as the root, as the member named by the top key, or as the next array
    // element, and returns where it landed, so that a container can be filled there afterwards.
    const auto place = [&](Json value) -> Json* {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        Open& top = open.back();
        if (top.container->is_object()) {
            // A repeated name finds the slot it already has, so {"a":1,"a":2} becomes {"a":2},
            // with the last value in the first one's place.
            Json& slot = (*top.container)[top.key];
            slot = std::move(value);
            return &slot;
        }
        top.container->push_back(std::move(value));
        return &top.container->back();
    };
    // The first pass has nothing open and reads the root; a plain value ends the loop there. For
    // [1,[2]] the passes open the outer array, place 1, open the inner array, place 2, close the
    // inner array and close the outer one.
    do {
        if (!open.empty()) {
            Open& top = open.back();
            const bool more =
                top.container->is_object() ? cursor.nextMember(key) : cursor.nextElement();
            if (!more) {
                open.pop_back();
                // In a do-while loop this goes to the condition, so closing the root container
                // ends the loop without another peek.
                continue;
            }
            if (top.container->is_object())
                top.key.assign(key);
        }
        switch (cursor.peek()) {
        case JsonCursor::Kind::Object:
            cursor.beginObject();
            // place() runs before the push, so it still sees the parent on top of the stack.
            open.push_back({place(Json::object()), {}});
            break;
        case JsonCursor::Kind::Array:
            cursor.beginArray();
            open.push_back({place(Json::array()), {}});
            break;
        case JsonCursor::Kind::String:
            place(Json(std::string(cursor.string())));
            break;
        case JsonCursor::Kind::Number:
            place(numberOf(cursor.number()));
            break;
        case JsonCursor::Kind::True:
        case JsonCursor::Kind::False:
            place(Json(cursor.boolean()));
            break;
        case JsonCursor::Kind::Null:
            cursor.null();
            place(Json());
            break;
        }
    } while (!open.empty());
    // The loop stops right after the root value; whatever text follows it is left for this call to
    // judge.
    cursor.finish();
    return root;
}

// The dump is inside the try as well, so a tree that cannot be written counts as refused. The dump
// keeps the order of members, so a different order is a difference too.
template <class Read> std::optional<std::string> dumpOrNothing(Read read) {
    try {
        return read().dump();
    } catch (const JsonSyntaxError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

// Two refusals are equal, whatever the reason for each; one refusal against a tree is not.
void compare(const char* what, const std::optional<std::string>& a,
             const std::optional<std::string>& b) {
    if (a != b)
        disagree(what, a.value_or("(refused)"), b.value_or("(refused)"));
}

// Writes the model as one text so that two models can be compared as strings. Both sides go
// through here, so the format is free to change, but a field left out is no longer compared.
std::string modelText(const ParameterCanObj& model) {
    std::string out;
    const auto add = [&out](const QString& text) { out += text.toStdString() + '|'; };
    for (qsizetype m = 0; m < model.messageCount(); ++m) {
        out += std::to_string(model.dictionaryMessageIds[m]) + ' ' +
               std::to_string(model.dictionaryMessagedlc().value(m)) + ' ';
        add(model.listDataHeader().value(m));
        for (const QString& line : model.listDataChild.value(model.listDataHeader().value(m)))
            add(line);
        for (const QString& line : model.listDatainit.value(model.listDataHeader().value(m)))
            add(line);
        for (const SignalDefinition& signal : model.signalDefinitions.value(m))
            out += signal.name.toStdString() + ' ' + std::to_string(signal.startBit) + ' ' +
                   std::to_string(signal.length) + ' ' + std::to_string(signal.factor) + ' ' +
                   std::to_string(signal.minimum) + ' ' + std::to_string(signal.maximum) + ' ' +
                   std::to_string(int(signal.byteOrder)) + std::to_string(signal.isSigned) +
                   std::to_string(int(signal.valueType)) + ';';
        out += '\n';
    }
    for (auto it = model.NodeSender.cbegin(); it != model.NodeSender.cend(); ++it)
        out += it.key().toStdString() + '=' + it.value().toStdString() + ';';
    if (model.signalAttributes)
        for (const QString& name : model.signalAttributes->keys()) {
            // A missing factor or maximum is written as -1.
            const SignalAttributeValues values = model.signalAttributes->value(name);
            out += name.toStdString() + ' ' + std::to_string(values.signaFactor.value_or(-1)) +
                   ' ' + std::to_string(values.signalMax.value_or(-1)) + ';';
        }
    return out;
}

// The message of a refusal is dropped, so two refusals agree even when worded differently. Another
// kind of exception is not caught and ends the run as a failure.
template <class Read> std::string modelOrRefusal(Read read) {
    try {
        return modelText(*read());
    } catch (const ModelReadError&) {
        return "(refused)";
    }
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> nlohmannTree =
        dumpOrNothing([&] { return Json::parse(text); });
    compare("the tree reader and nlohmann differ",
            dumpOrNothing([&] { return parseOrderedJson(text); }), nlohmannTree);
    compare("the cursor and nlohmann differ", dumpOrNothing([&] { return treeOfCursor(text); }),
            nlohmannTree);
    // The comparisons above have passed, so all three readers refused this text and there is no
    // tree to read a model from.
    if (!nlohmannTree)
        return 0;
    const Json tree = parseOrderedJson(text);
    // The same text is read both as a CAN and as a LIN database, since either reading may accept
    // or refuse it.
    for (const bool linVariant : {false, true})
        if (const std::string a =
                modelOrRefusal([&] { return BusModelReader::fromStoredText(text, linVariant); }),
            b = modelOrRefusal([&] { return BusModelReader::fromStoredObject(tree, linVariant); });
            a != b)
            disagree("the model read from the text and from the tree differ", a, b);
    return 0;
}
