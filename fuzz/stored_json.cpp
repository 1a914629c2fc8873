// The readers of stored JSON text: text that is not JSON is a parse_error (a JsonSyntaxError for
// the bus model read straight from the text) and nothing else; JSON that holds no bus model is a
// ModelReadError.
#include "busdb/bus_model_reader.h"
#include "busdb/json_cursor.h"
#include "busdb/json_text_reader.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        velmar::parseOrderedJson(text);
    } catch (const nlohmann::json::parse_error&) {
    }
    const std::string_view members[] = {"data", "CanSignalLayout"};
    try {
        velmar::parseOrderedJsonMembers(text, members);
    } catch (const nlohmann::json::parse_error&) {
    }
    for (const bool linVariant : {false, true}) {
        try {
            velmar::BusModelReader::fromStoredText(text, linVariant);
        } catch (const velmar::JsonSyntaxError&) {
        } catch (const velmar::ModelReadError&) {
        }
    }
    return 0;
}
