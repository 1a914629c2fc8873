#pragma once

#include "busdb/arxml_converter.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/dbc_parse_runner.h"
#include "busdb/import_environment.h"

#include <QObject>
#include <QString>

namespace velmar {

// One DBC import: the file choice (ARXML through the converter), the node dialog, the parse
// worker behind the progress dialog, then, for an accepted result, the stored file,
// "STOP_ALL_TASKS" and the configuration message to the box, the bus settings and the registry.
// A refused file reaches nothing on the box. Every ending but the user's own (a question or
// dialog closed) tells the user why.
// finished() ends every path exactly once. One object serves one import.
class DbcImportFlow : public QObject {
    Q_OBJECT
public:
    explicit DbcImportFlow(ImportEnvironment environment, QObject* parent = nullptr);

    // The user's import: asks for the file (or the last one), then parse_dbc.
    void getDBCFilePath();
    // The demo import: the asset's text, every node simulated, no dialog but the progress.
    void importAsset(const QString& assetPath);
    // The import of a DBC file (also a dropped one, or the DBC chosen after a conversion).
    void parse_dbc(const QString& path);

signals:
    // imported: the database is stored, registered and its configuration sent.
    void finished(bool imported);

private:
    void convertArxml(const QString& arxmlPath);
    // Imports the text of the asset installed at `assetPath`, the user's import with its node
    // dialog when `interactive`.
    void readAsset(const QString& assetPath, bool interactive);
    void run(const QString& pathOrText, bool isPath, const QString& storedPath, bool interactive);
    void acceptResult(const DbcParseResult& result);
    // Ends an import that the file or the set-up stops: a toast names the file and the reason.
    void refuse(const QString& path, const QString& reason);
    // The same for a file that cannot be read as a DBC: the next question does not make it its
    // default.
    void refuseFile(const QString& reason);
    void fail(const QString& consoleText);
    void end(bool imported);

    ImportEnvironment _env;
    CountdownTimer _parseRunner;
    ArxmlConverter _converter;
    // The file being imported, as DBC_FILE_PATH records it.
    QString _storedPath;
    QString _fileSave;
    bool _ended = false;
};

} // namespace velmar
