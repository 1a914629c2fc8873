#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace velmar {

class TimerSource;

// One signing job of a ".bin" firmware image (ge_uid): the image is signed by the external signing
// tool into the copy "<folder>/<name without .bin>_signed.bin". A stale copy of that name is
// deleted first, so a failed run never leaves an old image to be sent; success is the tool's exit
// code 0 with the copy in place. The signing key of the box's hardware generation is deciphered
// into a private temporary folder for the run and removed when the job ends.
class FirmwareSigner : public QObject {
    Q_OBJECT
public:
    static constexpr int TOOL_TIMEOUT_MS = 120'000;

    explicit FirmwareSigner(QObject* parent = nullptr);
    ~FirmwareSigner() override;

    // Starts the job; finished() follows once, also when the tool cannot be started. One job
    // runs at a time: a call while one runs is ignored.
    void ge_uid(const QString& imagePath);
    bool isRunning() const { return _process != nullptr; }
    // Why the last job answered "wasNotOk"; empty after "wasOk".
    const QString& failureReason() const { return _failureReason; }
    void setTimerSource(TimerSource& timers) { _timers = &timers; }

    // The signed copy's path: every ".bin" removed from the file name, "_signed.bin" appended.
    static QString signedCopyPath(const QString& imagePath);
    // "1" for the first hardware generation (HW_VERSION before "03.00" as text), else "2".
    static QString signingSchemeVersion();
    // The enciphered key file of the box's generation in the application-data folder.
    static QString signingKeyFile();

signals:
    // "wasOk" or "wasNotOk".
    void finished(const QString& result);

private:
    // The problem that stops the job, empty when the key is in place.
    QString writeKeyFile();
    void toolEnded(int exitCode, QProcess::ExitStatus status);
    void end(const QString& failureReason = {});

    TimerSource* _timers;
    QPointer<QProcess> _process;
    std::unique_ptr<QTemporaryDir> _keyFolder;
    QString _outputPath;
    QString _failureReason;
};

} // namespace velmar
