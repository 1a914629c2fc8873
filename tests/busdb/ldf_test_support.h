#pragma once

#include "busdb/ldf_database_writer.h"
#include "busdb/ldf_lines.h"
#include "busdb/ldf_parser_class.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmar::test {

// Records what an import stores instead of writing files.
class RecordingLdfWriter : public LdfDatabaseWriter {
public:
    void storeLinDatabase(const QString& name, const nlohmann::ordered_json& database) override {
        stored.push_back({name, database});
    }
    std::vector<std::pair<QString, nlohmann::ordered_json>> stored;
};

// Bytes written as "01 06 B0" for readable expectations.
inline QByteArray hexBytes(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// The import as the import flow runs it: prepared lines, the node list, every node simulated
// unless `simulated` says otherwise, the first slave and the master as the two names.
struct LdfImportRun {
    LdfImportRun() = default;
    explicit LdfImportRun(LdfDatabaseWriter& writer) : parser(writer) {}

    QByteArray run(const QString& text, const QList<bool>& simulated = {}) {
        const LdfLines prepared = prepareLdfLines(text);
        parser.setFileLineNumbers(prepared.fileLineNumbers);
        const QStringList nodes = parser.getLinNodes(prepared.lines);
        LinNodeMap nodeMap;
        for (qsizetype i = 0; i < nodes.size(); ++i)
            nodeMap.append({nodes[i], i < simulated.size() ? simulated[i] : true});
        return parser.getSignals(prepared.lines, nodes.value(1), nodes.value(0), nodeMap);
    }

    LdfParserClass parser;
};

} // namespace velmar::test
