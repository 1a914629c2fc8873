/*
 * Runs an external tool that writes a signed copy of an image. ge_uid() clears the old copy, puts
 * the deciphered key into a temporary folder, starts the process and arms a timeout. Normal exit,
 * failed start, timeout and early problems all lead to end(), which stops the process, drops the
 * key folder and reports the result. A non-null _process marks the running job.
 */
#include "firmware/firmware_signer.h"

#include "busdb/file_password.h"
#include "firmware/firmware_keys.h"
#include "platform/aes_crypt.h"
#include "platform/whole_write.h"
#include "shell/firmware_signing_tool.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace velmar {

namespace fk = firmware_keys;

namespace {

constexpr auto KEY_FILE_NAME = "temp.pem";

QString hwVersion() {
    return PrefService::getString(QString::fromLatin1(fk::HW_VERSION))
        .value_or(QString::fromLatin1(fk::HW_VERSION_DEFAULT));
}

bool firstGeneration() {
    // Plain text order: 01.15 sorts before 03.00 and is first generation, while 03.00 itself is
    // not.
    return hwVersion() < QLatin1String(fk::SECOND_GENERATION_HW_VERSION);
}

} // namespace

FirmwareSigner::FirmwareSigner(QObject* parent)
    : QObject(parent), _timers(&TimerSource::system()) {}

FirmwareSigner::~FirmwareSigner() {
    if (_process) {
        // Disconnected first, so the exit caused by kill() does not call back into an object being
        // destroyed. The key folder goes afterwards with the members, once the tool has had up to
        // a second to end.
        _process->disconnect(this);
        _process->kill();
        _process->waitForFinished(1000);
    }
}

QString FirmwareSigner::signedCopyPath(const QString& imagePath) {
    // /fw/app.bin gives /fw/app_signed.bin; a name such as a.bin.bin loses both endings and gives
    // a_signed.bin.
    const QFileInfo image(imagePath);
    return image.path() + u'/' + image.fileName().remove(QStringLiteral(".bin")) +
           QStringLiteral("_signed.bin");
}

QString FirmwareSigner::signingSchemeVersion() {
    return firstGeneration() ? QStringLiteral("1") : QStringLiteral("2");
}

QString FirmwareSigner::signingKeyFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(firstGeneration()
                                          ? firmware_signing_tool::SIGNING_KEY_FIRST_GENERATION
                                          : firmware_signing_tool::SIGNING_KEY_LATER_GENERATIONS));
}

void FirmwareSigner::ge_uid(const QString& imagePath) {
    if (_process)
        return;
    _outputPath = signedCopyPath(imagePath);
    if (QFileInfo::exists(_outputPath) && !QFile::remove(_outputPath))
        return end(QStringLiteral("the old signed copy %1 cannot be deleted").arg(_outputPath));
    if (const QString problem = writeKeyFile(); !problem.isEmpty())
        return end(problem);
    const QString keyPath = _keyFolder->filePath(QString::fromLatin1(KEY_FILE_NAME));
    _process = new QProcess(this);
    _process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(_process, &QProcess::finished, this, &FirmwareSigner::toolEnded);
    // A tool that cannot be started gives no finished signal from QProcess, so the job is ended
    // here; a crash does give one and is left to toolEnded().
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(QStringLiteral("the signing tool %1 cannot be started")
                    .arg(firmware_signing_tool::program()));
    });
    _process->start(firmware_signing_tool::program(),
                    {QStringLiteral("sign_data"), QStringLiteral("--version"),
                     signingSchemeVersion(), QStringLiteral("--keyfile"), keyPath,
                     QStringLiteral("--output"), _outputPath, imagePath});
    // The timer outlives a short job. The pointer held here is null once that process is deleted,
    // and differs from _process when a new job runs, so a late timeout cannot end the wrong job.
    const QPointer<QProcess> started = _process;
    _timers->singleShot(std::chrono::milliseconds(TOOL_TIMEOUT_MS), this, [this, started] {
        if (started && started == _process)
            end(QStringLiteral("the signing tool did not end in time"));
    });
}

QString FirmwareSigner::writeKeyFile() {
    const QString source = signingKeyFile();
    if (!QFileInfo::exists(source))
        return QStringLiteral("no signing key %1").arg(source);
    try {
        const QByteArray pem = AesCrypt::readFile(source, filePassword());
        _keyFolder = std::make_unique<QTemporaryDir>(); // created private to the user
        if (!_keyFolder->isValid())
            return QStringLiteral("no temporary folder for the signing key: %1")
                .arg(_keyFolder->errorString());
        // Access is limited to the owner before the key's bytes are written.
        QFile key(_keyFolder->filePath(QString::fromLatin1(KEY_FILE_NAME)));
        // Unbuffered: a key cut short by a full disk must stop the job here, not reach the tool.
        if (!key.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            !writeWhole(key, pem))
            return QStringLiteral(
                       "the signing key cannot be written for the signing tool to %1: %2")
                .arg(key.fileName(), key.errorString());
        return {};
    } catch (const AesCryptError& error) {
        return QStringLiteral("the signing key %1 cannot be read: %2")
            .arg(source, QString::fromUtf8(error.what()));
    }
}

void FirmwareSigner::toolEnded(int exitCode, QProcess::ExitStatus status) {
    // The exit code means nothing after a crash, so the status is tested first.
    if (status != QProcess::NormalExit)
        return end(QStringLiteral("the signing tool crashed"));
    if (exitCode != 0)
        return end(QStringLiteral("the signing tool ended with code %1").arg(exitCode));
    if (!QFileInfo::exists(_outputPath))
        return end(QStringLiteral("the signing tool wrote no %1").arg(_outputPath));
    end();
}

void FirmwareSigner::end(const QString& failureReason) {
    if (_process) {
        // Without this, the exit caused by kill() would reach toolEnded() and report the job a
        // second time.
        _process->disconnect(this);
        if (_process->state() != QProcess::NotRunning) {
            _process->kill();
            _process->waitForFinished(1000);
        }
        // end() can run inside a signal of this process, so the object is left for the event loop
        // to delete.
        _process->deleteLater();
        _process = nullptr;
    }
    _keyFolder.reset();
    _failureReason = failureReason;
    if (!failureReason.isEmpty()) {
        qWarning().noquote() << "firmware signing:" << failureReason;
        QFile::remove(_outputPath);
    }
    // Sent last: the process pointer and the reason are already updated, so a receiver can read
    // the reason or start the next job.
    emit finished(QString::fromLatin1(failureReason.isEmpty() ? fk::WAS_OK : fk::WAS_NOT_OK));
}

} // namespace velmar
