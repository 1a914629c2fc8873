/*
 * Runs an external converter as a chain of child processes and copies the files it made next to
 * the input. start() launches the first run; runEnded() then collects the files, launches one
 * further run per file, one after the other, and hands over to deliver(). A conversion ends in
 * deliver() or fail(), which emit finished(), or in cancel(), which does not. The temporary folder
 * has to outlive all runs and the copying.
 */
#include "busdb/arxml_converter.h"

#include "busdb/import_keys.h"
#include "platform/file_replace.h"
#include "shell/pref_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace velmar {

namespace {

constexpr auto dbcSuffix = ".dbc";

// Writes a copy through a temporary name, so that a failed copy leaves the old file whole.
QString copyOver(const QString& from, const QString& to) {
    QFile source(from);
    const QByteArray content = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    // A failed open or read leaves an error set, so the empty or partial content never replaces
    // the target. An empty source file is no error and is copied.
    if (source.error() != QFileDevice::NoError)
        return source.errorString();
    return replaceFileContent(to, content).error;
}

} // namespace

ArxmlConverter::ArxmlConverter(QObject* parent) : QObject(parent) {}

ArxmlConverter::~ArxmlConverter() {
    cancel();
}

QString ArxmlConverter::converterProgram() {
    const auto stored = PrefService::getString(QString::fromLatin1(ARXML_CONVERTER_PATH));
    if (stored && !stored->trimmed().isEmpty())
        return *stored;
    const QString program = QString::fromLatin1(ARXML_CONVERTER_DEFAULT);
    PrefService::setString(QString::fromLatin1(ARXML_CONVERTER_PATH), program);
    return program;
}

void ArxmlConverter::start(const QString& arxmlPath) {
    // Ends an earlier conversion first, so that its process cannot report into the state set up
    // below.
    cancel();
    const QFileInfo input(arxmlPath);
    // Drops the last suffix only: "bus.v2.arxml" gives "bus.v2", and the output is then named
    // "bus.v2.dbc".
    _baseName = input.completeBaseName();
    _arxmlFolder = input.absoluteDir();
    _produced.clear();
    _secondRuns = -1;
    _workspace =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmar_arxml_XXXXXX"));
    if (!_workspace->isValid()) {
        const QString error = QStringLiteral("No temporary folder for the conversion: %1")
                                  .arg(_workspace->errorString());
        // Reported from the event loop, so that finished() comes after start() has returned, as it
        // does for a conversion that ran.
        QTimer::singleShot(0, this, [this, error] { fail(error); });
        return;
    }
    // Absolute paths: a file name starting with "-" is never taken for an option.
    runConverter(input.absoluteFilePath(),
                 _workspace->filePath(_baseName + QLatin1String(dbcSuffix)));
}

void ArxmlConverter::cancel() {
    if (_process) {
        // Disconnected before the kill, since the killed process would otherwise report its crash
        // to runEnded(). The process is stopped before the folder it works in is removed.
        _process->disconnect(this);
        _process->kill();
        _process->waitForFinished(1000);
        delete _process;
    }
    _workspace.reset();
}

void ArxmlConverter::runConverter(const QString& input, const QString& output) {
    _process = new QProcess(this);
    connect(_process, &QProcess::finished, this, &ArxmlConverter::runEnded);
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors are left to runEnded(): a crash is followed by finished(), while a failed
        // start is not. Handling both here would report one conversion twice.
        if (error != QProcess::FailedToStart)
            return;
        const QString text = QStringLiteral("The ARXML converter \"%1\" cannot be started: %2")
                                 .arg(_process->program(), _process->errorString());
        _process->deleteLater();
        fail(text);
    });
    _process->start(converterProgram(), {QStringLiteral("-s"), input, output});
}

void ArxmlConverter::runEnded(int exitCode, QProcess::ExitStatus status) {
    const QString output = QString::fromLocal8Bit(_process->readAllStandardError()).trimmed();
    // Deleted later because this slot runs inside a signal of that same process; _process may
    // point to its successor by then.
    _process->deleteLater();
    if (status != QProcess::NormalExit || exitCode != 0)
        return fail(QStringLiteral("The ARXML file could not be converted (exit code %1). %2")
                        .arg(exitCode)
                        .arg(output.right(400)));
    // Files are collected after the first run alone; the later runs rewrite these same files in
    // place.
    if (_secondRuns < 0) {
        _produced = producedFiles();
        if (_produced.isEmpty())
            return fail(
                QStringLiteral("The converter made no DBC file. %1").arg(output.right(400)));
    }
    // With two files the count goes from -1 to 0 and runs the first, to 1 and runs the second,
    // then to 2, which equals the list's size and leads to deliver().
    ++_secondRuns;
    if (_secondRuns < _produced.size()) {
        const QString& dbc = _produced.at(_secondRuns);
        return runConverter(dbc, dbc);
    }
    deliver();
}

// The DBC files of this conversion: names that begin with the ARXML's base name and end in
// exactly ".dbc" (a "bus.DBC" is not one), sorted.
QStringList ArxmlConverter::producedFiles() const {
    const QDir folder(_workspace->path());
    QStringList produced;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        if (name.startsWith(_baseName) && name.endsWith(QLatin1String(dbcSuffix)))
            produced.append(folder.filePath(name));
    return produced;
}

void ArxmlConverter::deliver() {
    QStringList results;
    for (const QString& made : std::as_const(_produced)) {
        const QString result = _arxmlFolder.filePath(QFileInfo(made).fileName());
        // The first failed copy ends the delivery with an error; files copied before it stay next
        // to the ARXML file.
        if (const QString error = copyOver(made, result); !error.isEmpty())
            return fail(
                QStringLiteral("The converted file %1 cannot be written: %2").arg(result, error));
        results.append(result);
    }
    // The folder goes before the signal, so that a receiver may call start() at once without its
    // new folder being removed here.
    _workspace.reset();
    emit finished(results, QString());
}

void ArxmlConverter::fail(const QString& error) {
    _workspace.reset();
    emit finished({}, error);
}

} // namespace velmar
