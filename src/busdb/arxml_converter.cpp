#include "busdb/arxml_converter.h"

#include "busdb/import_keys.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace velmar {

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
    cancel();
    const QFileInfo input(arxmlPath);
    const QString workFolder =
        PrefService::getString(QString::fromLatin1(APPL_WORK_LOCAL_PATH)).value_or(QString());
    const QString base = workFolder.isEmpty() ? input.absolutePath() : workFolder;
    _outputFolder = QDir(base).filePath(QStringLiteral("arxml_") + input.completeBaseName());
    QDir output(_outputFolder);
    if (!output.mkpath(QStringLiteral("."))) {
        const QString error = QStringLiteral("The folder %1 cannot be created.").arg(_outputFolder);
        QTimer::singleShot(0, this, [this, error] { emit finished({}, error); });
        return;
    }
    for (const QString& old : output.entryList({QStringLiteral("*.dbc")}, QDir::Files))
        output.remove(old);

    _process = new QProcess(this);
    connect(_process, &QProcess::finished, this, &ArxmlConverter::conversionEnded);
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const QString text = QStringLiteral("The ARXML converter \"%1\" cannot be started: %2")
                                 .arg(_process->program(), _process->errorString());
        _process->deleteLater();
        emit finished({}, text);
    });
    // Absolute paths: a file name starting with "-" is never taken for an option.
    const QString outputFile = output.filePath(input.completeBaseName() + QStringLiteral(".dbc"));
    _process->start(converterProgram(),
                    {QStringLiteral("-s"), input.absoluteFilePath(), outputFile});
}

void ArxmlConverter::cancel() {
    if (!_process)
        return;
    _process->disconnect(this);
    _process->kill();
    _process->waitForFinished(1000);
    delete _process;
}

void ArxmlConverter::conversionEnded(int exitCode, QProcess::ExitStatus status) {
    const QString output = QString::fromLocal8Bit(_process->readAllStandardError()).trimmed();
    _process->deleteLater();
    QStringList produced;
    const QDir folder(_outputFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.dbc")}, QDir::Files, QDir::Name))
        produced.append(folder.filePath(name));
    if (status != QProcess::NormalExit || exitCode != 0 || produced.isEmpty()) {
        emit finished({}, QStringLiteral("The ARXML file could not be converted (exit code %1). %2")
                              .arg(exitCode)
                              .arg(output.right(400)));
        return;
    }
    emit finished(produced, QString());
}

} // namespace velmar
