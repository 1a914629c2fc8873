/*
 * Takes an LDF from its bytes to a configuration message for the box, either for a file the user
 * chose or for a resource built into the program. Both ways prepare the lines, read the node names
 * with one reader, and parse the content with a second reader in a timer callback. The user's way
 * also asks which nodes to simulate and saves pending layout changes before anything is replaced.
 * Dialogs, timers and the output to the box come from the injected environment. The import ends
 * through end(), which may be reached twice but reports once.
 */
#include "busdb/ldf_import_flow.h"

#include "busdb/busdb_keys.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/ldf_parse_error.h"
#include "busdb/ldf_parser_class.h"
#include "busdb/refused_import_file.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace velmar {

namespace {

using namespace std::chrono_literals;

void consoleLine(const QString& text) {
    QTextStream(stdout) << text << Qt::endl;
}

// The file that holds the LDF stored as `path`: the demo that the first start imported is
// installed with the application, and its name is no path on disk.
QString fileOf(const QString& path) {
    // The stored path keeps its plain form without the resource prefix, so this comparison also
    // works when the path is read back from the settings.
    return path == QLatin1String(DEMO_LIN_ASSET) ? QStringLiteral(":/") + path : path;
}

// With each node flagged as simulated, the reader keeps the first slave as its diagnostic node.
LinNodeMap allSimulated(const QStringList& nodes) {
    LinNodeMap map;
    for (const QString& node : nodes)
        map.append({node, true});
    return map;
}

} // namespace

LdfImportFlow::LdfImportFlow(ImportEnvironment environment, QObject* parent)
    : QObject(parent), _env(std::move(environment)) {}

QString LdfImportFlow::getLinFilePath() {
    QString path = PrefService::getString(key(LDF_FILE_PATH)).value_or(QString());
    bool chooseNew = path.isEmpty();
    if (!chooseNew) {
        // The answer has three outcomes: no value gives up the choice without a toast, true opens
        // the file chooser, false keeps the stored path.
        const std::optional<bool> answer =
            _env.dialogs->openOldFile(path, RefusedImportFile(LDF_REFUSED_FILE).holds(path));
        if (!answer)
            return {};
        chooseNew = *answer;
    }
    if (chooseNew)
        path = _env.dialogs->getFilePathAppl(QStringLiteral("select a ldf File"),
                                             {QStringLiteral(".ldf")});
    // The comparison is case sensitive, and an empty path fails it too.
    if (!path.endsWith(QLatin1String(".ldf"))) {
        _env.dialogs->showToast(QStringLiteral("Please select LDf file"));
        return {};
    }
    if (!QFileInfo::exists(fileOf(path))) {
        _env.dialogs->showToast(QStringLiteral("file not exist"));
        return {};
    }
    PrefService::setString(key(LDF_FILE_PATH), path);
    return path;
}

void LdfImportFlow::parse_ldf(const QString& path) {
    // Must be set before the reader runs: getSignals() derives the name of the stored database
    // from this setting.
    PrefService::setString(key(LDF_FILE_PATH), path);
    const RefusedImportFile refused(LDF_REFUSED_FILE);
    QFile file(fileOf(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // Recorded first, because refuse() emits finished() and its receivers may run at once.
        refused.remember(path);
        return refuse(path, QStringLiteral("The LDF file cannot be read: ") + file.errorString());
    }
    const QByteArray content = file.readAll();
    const LdfLines lines = prepareLdfLines(content);
    const QStringList nodes = readNodes(path, content, lines);
    // The user already knows the reason at this point. If readNodes() went through refuse(), the
    // import has ended and the call of end() below does nothing.
    if (nodes.isEmpty()) {
        refused.remember(path);
        return end(false);
    }

    QMap<QString, bool> selection;
    for (const QString& node : nodes)
        selection.insert(node, true);
    const auto chosen = _env.dialogs->buildNodeListDialog(nodes, selection, false);
    if (!chosen)
        return end(false);
    // Rebuilt in file order, since a QMap sorts by name and the reader takes the last node that is
    // not simulated as its diagnostic node. For M, S1, S2 with both slaves deselected that is S2.
    // A node absent from the answer counts as simulated.
    LinNodeMap nodeMap;
    for (const QString& node : nodes)
        nodeMap.append({node, chosen->value(node, true)});

    // The import replaces the layout settings: what they hold must be in the file first.
    if (const std::optional<QString> failure =
            LayoutFileSync::saveChangedLayout(_env.loadedMessageCount)) {
        consoleLine(*failure);
        _env.dialogs->showMessage(QStringLiteral("LDF import"), layoutKeptText(*failure));
        return end(false);
    }
    _env.dialogs->showProgress(QString(),
                               QStringLiteral("configures nodes\nit may take minutes..."), {});
    // Parsing runs synchronously on this thread, so the overlay has to be up before it starts. The
    // lines, nodes and map are captured as copies because the locals are gone when the timer
    // fires.
    _env.timers->singleShot(2000ms, this, [this, path, lines, nodes, nodeMap] {
        // The box stops its tasks only for a configuration that replaces them: a refused file
        // leaves it running the old one.
        const RefusedImportFile refused(LDF_REFUSED_FILE);
        if (!readAndSend(lines, nodes, nodeMap, true)) {
            refused.remember(path);
            return end(false);
        }
        refused.forget();
        // The prefix has to be read after readAndSend(): a successful reading has switched the
        // variant to LIN, so the reset hits the LIN settings and not those of the bus selected
        // before.
        resetLayoutSettings(LayoutFileSync::settingPrefix(), _env.loadedMessageCount, true);
        end(true);
    });
}

// Leaves LDF_FILE_PATH as it is, so the database gets the name which that setting already gives.
void LdfImportFlow::load_default_ldf(const QString& assetPath) {
    QFile asset(QStringLiteral(":/") + assetPath);
    if (!asset.open(QIODevice::ReadOnly))
        return refuse(assetPath, QStringLiteral("The file cannot be read."));
    const QByteArray content = asset.readAll();
    const LdfLines lines = prepareLdfLines(content);
    const QStringList nodes = readNodes(assetPath, content, lines);
    if (nodes.isEmpty())
        return end(false);
    _env.dialogs->showProgress(QString(),
                               QStringLiteral("configures VelmarBox\nit may take minutes..."), {});
    _env.timers->singleShot(2000ms, this, [this, lines, nodes] {
        if (!readAndSend(lines, nodes, allSimulated(nodes), false))
            return end(false);
        // The overlay is closed by now; this second pause puts 2 s between sending the
        // configuration and reporting the end.
        _env.timers->singleShot(2000ms, this, [this] { end(true); });
    });
}

QStringList LdfImportFlow::readNodes(const QString& path, const QByteArray& content,
                                     const LdfLines& lines) {
    QStringList nodes;
    QString error;
    try {
        LdfParserClass reader;
        // Set before reading, so that an error names the line of the file and not the index in the
        // filtered list.
        reader.setFileLineNumbers(lines.fileLineNumbers);
        nodes = reader.getLinNodes(lines.lines);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    // Two names are the minimum because readAndSend() takes index 0 as the master and index 1 as
    // the first slave.
    if (error.isEmpty() && nodes.size() >= 2)
        return nodes;
    // A file that is empty or no LDF at all names no nodes either: say what is wrong with it.
    if (const std::optional<QString> reason = whyNotAnLdf(content))
        refuse(path, *reason);
    else
        showError(error.isEmpty() ? QStringLiteral("The LDF file names no master and slave nodes.")
                                  : error);
    return {};
}

bool LdfImportFlow::readAndSend(const LdfLines& lines, const QStringList& nodes,
                                const LinNodeMap& nodeMap, bool stopTasksFirst) {
    QByteArray message;
    QStringList warnings;
    try {
        LdfParserClass reader;
        reader.setFileLineNumbers(lines.fileLineNumbers);
        // The first slave is passed before the master, the reverse of their order in nodes.
        message = reader.getSignals(lines.lines, nodes.at(1), nodes.at(0), nodeMap);
        warnings = reader.warnings();
    } catch (const std::exception& error) {
        _env.dialogs->closeProgress();
        // The reader stores nothing and leaves the bus variant as it was.
        showError(QString::fromUtf8(error.what()));
        return false;
    }
    _env.dialogs->closeProgress();
    showWarnings(warnings);
    if (stopTasksFirst)
        _env.writeCommand(key(STOP_ALL_TASKS));
    _env.sendList(message);
    return true;
}

void LdfImportFlow::showError(const QString& reason) {
    _env.dialogs->showMessage(QStringLiteral("LDF import"),
                              QStringLiteral("The LDF file could not be imported: %1").arg(reason));
}

void LdfImportFlow::refuse(const QString& path, const QString& reason) {
    const QString text = QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
    consoleLine(text);
    _env.dialogs->showToast(text);
    end(false);
}

void LdfImportFlow::showWarnings(const QStringList& warnings) {
    // One toast after the other, each for its 3 s.
    auto delay = 0ms;
    // Three warnings appear at 0, 3 and 6 s; the first is shown directly, without a timer.
    for (const QString& warning : warnings) {
        if (delay == 0ms)
            _env.dialogs->showToast(warning);
        else
            _env.timers->singleShot(delay, this,
                                    [this, warning] { _env.dialogs->showToast(warning); });
        delay += 3000ms;
    }
}

void LdfImportFlow::end(bool imported) {
    if (_ended)
        return;
    // Set before the callback and the signal, so a call back into end() from either one finds the
    // import already ended.
    _ended = true;
    if (imported && _env.imported)
        _env.imported();
    emit finished(imported);
}

} // namespace velmar
