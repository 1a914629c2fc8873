/*
 * Takes a firmware image from its file to the transfer along two paths. An unsigned image is
 * handed to the signer, whose finished signal leads to signingEnded(), which reads the signed copy
 * and starts the transfer; an enciphered image is deciphered in memory and sent at once. The path,
 * the watch flag and the callback of the current job are kept in members between the two halves of
 * the signing path, so one job at a time can use them.
 */
#include "firmware/firmware_image_flow.h"

#include "busdb/file_password.h"
#include "busdb/import_dialogs.h"
#include "firmware/firmware_keys.h"
#include "firmware/firmware_signer.h"
#include "firmware/firmware_transfer.h"
#include "platform/aes_crypt.h"
#include "shell/pref_service.h"

#include <QFile>
#include <QFileInfo>

namespace velmar {

namespace fk = firmware_keys;

FirmwareImageFlow::FirmwareImageFlow(FirmwareSigner& signer, FirmwareTransfer& transfer,
                                     QObject* parent)
    : QObject(parent), _signer(signer), _transfer(transfer) {
    connect(&_signer, &FirmwareSigner::finished, this, &FirmwareImageFlow::signingEnded);
}

bool FirmwareImageFlow::isBusy() const {
    return _signer.isRunning() || _transfer.isRunning();
}

std::optional<QString> FirmwareImageFlow::getEsfFilePath(ImportDialogs& dialogs) {
    const QString path = dialogs.getFilePathAppl(QStringLiteral("select a unsigned bin File"),
                                                 {QStringLiteral(".bin")});
    if (path.isEmpty()) {
        dialogs.showToast(QStringLiteral("Please select bin file"));
        return std::nullopt;
    }
    // The test is case-sensitive: app.bin is returned, APP.BIN gives the empty text.
    return path.endsWith(QLatin1String(".bin")) ? path : QString();
}

void FirmwareImageFlow::updateFromMenu(ImportDialogs& dialogs) {
    const std::optional<QString> path = getEsfFilePath(dialogs);
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) {
        dialogs.showToast(QStringLiteral("file not selected"));
        return;
    }
    flashBinImage(*path, true);
}

void FirmwareImageFlow::flashBinImage(const QString& path, bool rememberAsWatched, Done done) {
    if (_signer.isRunning()) {
        if (done)
            done();
        return;
    }
    // Set before the signer starts, because a job that fails early reports its end before ge_uid()
    // returns.
    _imagePath = path;
    _rememberAsWatched = rememberAsWatched;
    _done = std::move(done);
    _signer.ge_uid(path);
}

void FirmwareImageFlow::signingEnded(const QString& result) {
    // Emptied first, so the callback runs once and may itself start another image.
    const Done done = std::exchange(_done, {});
    if (result != QLatin1String(fk::WAS_OK)) {
        const QString reason = _signer.failureReason();
        emit errorBanner(reason.isEmpty() ? result : result + QStringLiteral(": ") + reason);
    } else if (_transfer.hasBox()) {
        QFile signedCopy(FirmwareSigner::signedCopyPath(_imagePath));
        if (!signedCopy.open(QIODevice::ReadOnly)) {
            emit errorBanner(QStringLiteral("The signed firmware image cannot be read: ") +
                             signedCopy.fileName());
        } else {
            const QByteArray image = signedCopy.readAll();
            if (_rememberAsWatched)
                PrefService::setString(QString::fromLatin1(fk::BIN_WATCHFILE), _imagePath);
            _transfer.sendStartFlashProcess(image);
        }
    }
    if (done)
        done();
}

bool FirmwareImageFlow::flashEsfImage(const QString& path) {
    if (!_transfer.hasBox())
        return false;
    try {
        // Deciphering comes first, as the argument, so a failure there starts no transfer; the
        // result is still true, since it tells only whether there is a box.
        _transfer.sendStartFlashProcess(AesCrypt::readFile(path, filePassword()));
    } catch (const AesCryptError& error) {
        emit errorBanner(QString::fromUtf8(error.what()));
    }
    return true;
}

} // namespace velmar
