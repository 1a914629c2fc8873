// The trace grid's saved filter as its deciphered text: parsed, then checked and turned into
// filter rows with the trace's filter types.
#include "busdb/enciphered_json_file.h"
#include "fuzz_support.h"
#include "grid/korvo_filter_helper.h"
#include "trace/trace_filter_types.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<velmar::KorvoFilterType> types = velmar::trace_filter_types::all();
    try {
        const nlohmann::ordered_json map =
            velmar::EncipheredJsonFile::parse(velmar::fuzz::bytesOf(data, size));
        const auto rows = velmar::FilterHelper::convertMapToRows(map, types);
        velmar::FilterHelper::convertRowsToMap(rows);
    } catch (const velmar::StoredFileError&) {
    } catch (const velmar::KorvoFilterFileError&) {
    }
    return 0;
}
