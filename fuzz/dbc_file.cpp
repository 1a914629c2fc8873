// The DBC reader on the text of a file and on the file itself: the nodes and the whole parse,
// nothing stored.
#include "busdb/dbc_file_parser.h"
#include "fuzz_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLatin1(velmar::fuzz::bytesOf(data, size));
    velmar::DbcFileParser parser(QStringLiteral("channel0"));
    try {
        parser.readNodes(text, false);
    } catch (const velmar::DbcParseError&) {
    }
    parser.parseFile(QStringLiteral("/nonexistent/stored.json"), text, false,
                     QStringLiteral("channel0"), {}, QString());

    // Read from a file, its lines also end at "\r", and a long one is read in parts on workers.
    const QString path = velmar::fuzz::writeInputFile(QStringLiteral("input.dbc"), data, size);
    velmar::DbcFileParser fromFile(QStringLiteral("channel0"));
    fromFile.setReadingWorkers(3);
    try {
        fromFile.readNodes(path, true);
    } catch (const velmar::DbcParseError&) {
    }
    fromFile.parseFile(QStringLiteral("/nonexistent/stored.json"), path, true,
                       QStringLiteral("channel0"), {}, QString());
    return 0;
}
