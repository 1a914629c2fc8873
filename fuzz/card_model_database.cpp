// The message cards of a fuzzed database: a DBC file, an LDF file or a stored database text is
// read as the import or the start reads it, the card model is built from it, and a frame is
// decoded through every field. The first byte chooses the kind, the next the frame's length; the
// frame's bytes follow, then the database.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/json_cursor.h"
#include "busdb/ldf_database_writer.h"
#include "busdb/ldf_lines.h"
#include "busdb/ldf_parser_class.h"
#include "cards/card_model_builder.h"
#include "cards/signal_decoder.h"
#include "fuzz_support.h"

#include <stdexcept>
#include <string>

namespace {

using namespace velmar;

// Passed to LdfParserClass as its writer, it keeps the finished database as text in memory, so LDF
// input reaches the model reader in the same form as DBC input.
class KeptWriter : public LdfDatabaseWriter {
public:
    void storeLinDatabase(const QString&, const nlohmann::ordered_json& database) override {
        stored = database.dump();
    }
    std::string stored;
};

std::string storedTextOfDbc(const QByteArray& bytes) {
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/nonexistent/stored.json"), QString::fromLatin1(bytes),
                         false, QStringLiteral("channel0"), {}, QString());
    // The text is copied out because `result` ends with this function.
    return std::string(result.storedTextView());
}

std::string storedTextOfLdf(const QByteArray& bytes) {
    const LdfLines lines = prepareLdfLines(bytes);
    KeptWriter writer;
    LdfParserClass reader(writer);
    reader.setFileLineNumbers(lines.fileLineNumbers);
    try {
        const QStringList nodes = reader.getLinNodes(lines.lines);
        // The call below reads nodes 0 and 1, so a shorter list ends here; the empty text makes
        // the entry point skip the input.
        if (nodes.size() < 2)
            return {};
        LinNodeMap nodeMap;
        for (const QString& node : nodes)
            nodeMap.append({node, true});
        reader.readLinDatabase(lines.lines, nodes.at(1), nodes.at(0), nodeMap);
    } catch (const std::exception&) {
        // A throw discards whatever the writer already kept, so a half-read database is not passed
        // on.
        return {};
    }
    return writer.stored;
}

void decodeEveryField(const CardModel& model, const QByteArray& frame) {
    QString text;
    for (const CardMessage& message : model.messages()) {
        for (const CardField& field : message.fields) {
            for (const bool rawSignals : {false, true}) {
                const DecodedValue value = signal_decoder::cardValue(field, frame, rawSignals);
                // Cleared once per pass: the decimal form is appended behind the hexadecimal one.
                text.clear();
                value.appendText(text, Notation::Hex, field.width);
                value.appendText(text, Notation::Decimal, field.width);
            }
            signal_decoder::rawInteger(field, frame);
        }
    }
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A byte of 7 gives 1, the LDF path; empty input gives 0, the DBC path with an empty text.
    const uint8_t kind = fuzz::takeByte(data, size) % 3;
    // At most 64 bytes, and no more than are left: a length byte of 70 gives 5, or 3 when only
    // three bytes follow. std::min takes `size` by reference, so it compares with the value
    // takeByte has already lowered.
    const size_t frameLength = std::min<size_t>(fuzz::takeByte(data, size) % 65, size);
    const QByteArray frame = fuzz::bytesOf(data, frameLength);
    data += frameLength;
    size -= frameLength;
    const QByteArray database = fuzz::bytesOf(data, size);
    const bool isLin = kind == 1;
    const std::string stored = kind == 0   ? storedTextOfDbc(database)
                               : kind == 1 ? storedTextOfLdf(database)
                                           : database.toStdString();
    if (stored.empty())
        return 0;
    std::unique_ptr<ParameterCanObj> parameter;
    try {
        // Only these two refusals are a normal end for bad text; another exception leaves the
        // function and stops the run.
        parameter = BusModelReader::fromStoredText(stored, isLin);
    } catch (const JsonSyntaxError&) {
        return 0;
    } catch (const ModelReadError&) {
        return 0;
    }
    if (!parameter)
        return 0;
    decodeEveryField(*buildCardModel(*parameter, isLin), frame);
    return 0;
}
