// The settings file as the store loads it (a damaged one is set aside) and writes it back,
// against nlohmann's whole-document reader and writer: a text is a settings file for both or for
// neither, and the file written after one more key is set is the one nlohmann writes for that
// object with the key set.
#include "fuzz_support.h"
#include "shell/pref_store.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

struct NestedTooDeep {};

// The text as a settings file by nlohmann's reader: an object nested no deeper than the store
// takes; nullopt otherwise.
std::optional<Json> referenceObject(const QByteArray& text) {
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= velmar::PrefStore::maxNestingDepth)
            throw NestedTooDeep{};
        return true;
    };
    try {
        Json parsed = Json::parse(text.constBegin(), text.constEnd(), limitDepth, false);
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
    } catch (const NestedTooDeep&) {
    }
    return std::nullopt;
}

[[noreturn]] void disagree(const char* what, const std::string& expected,
                           const std::string& found) {
    std::fprintf(stderr, "%s\n  expected: %s\n  found: %s\n", what, expected.c_str(),
                 found.c_str());
    std::abort();
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = velmar::fuzz::bytesOf(data, size);
    const QString path = velmar::fuzz::writeInputFile(QStringLiteral("prefs.json"), data, size);
    std::optional<Json> expected = referenceObject(text);

    velmar::PrefStore store(path);
    const bool loaded = !store.load().has_value();
    if (loaded != expected.has_value())
        disagree("taken as a settings file", expected ? "yes" : "no", loaded ? "yes" : "no");
    for (const QString& key : store.keys())
        store.find(key);
    store.set(QStringLiteral("fuzz"), true);
    if (!store.flush())
        std::abort();
    if (!expected)
        return 0;

    (*expected)["fuzz"] = true;
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        std::abort();
    const std::string found = written.readAll().toStdString();
    if (found != expected->dump(2))
        disagree("written back", expected->dump(2), found);
    return 0;
}
