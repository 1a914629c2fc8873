// The LDF reader on the text of a file, as the import runs it, without storing the database.
#include "busdb/ldf_database_writer.h"
#include "busdb/ldf_lines.h"
#include "busdb/ldf_parser_class.h"
#include "fuzz_support.h"

#include <stdexcept>

namespace {

class NoWriter : public velmar::LdfDatabaseWriter {
public:
    void storeLinDatabase(const QString&, const nlohmann::ordered_json&) override {}
};

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = velmar::fuzz::bytesOf(data, size);
    // What the import says of a file whose nodes it cannot read.
    velmar::whyNotAnLdf(bytes);
    const velmar::LdfLines lines = velmar::prepareLdfLines(bytes);
    NoWriter writer;
    velmar::LdfParserClass reader(writer);
    reader.setFileLineNumbers(lines.fileLineNumbers);
    try {
        const QStringList nodes = reader.getLinNodes(lines.lines);
        if (nodes.size() < 2)
            return 0;
        velmar::LinNodeMap nodeMap;
        for (const QString& node : nodes)
            nodeMap.append({node, true});
        reader.readLinDatabase(lines.lines, nodes.at(1), nodes.at(0), nodeMap);
    } catch (const std::exception&) {
        // A malformed file is refused with a message; that is the expected end.
    }
    return 0;
}
