/*
 * Runs the check for a newer version as a chain of callbacks: updateVelmar() requests the
 * document, documentArrived() judges it and asks the user, downloadNewVersion() collects the
 * program in memory, and programArrived() checks, writes and starts it. _running stays set through
 * the whole chain, the open question included, and is cleared only in end(). A path that stops
 * must therefore go through end(), directly or by way of fail(), or later checks would be ignored.
 * _progress is shared by the steps, and _buffer holds the program between blocks.
 */
#include "firmware/self_update.h"

#include "firmware/self_update_keys.h"
#include "firmware/update_signature.h"
#include "platform/file_replace.h"
#include "platform/shell_open.h"
#include "shell/application_version.h"
#include "shell/number_texts.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>

#include <nlohmann/json.hpp>

namespace velmar {

namespace uk = self_update_keys;

namespace {

constexpr auto VERSIONS_FOLDER = "VelmarVersions";

// QUrl stores the scheme in lower case, so "HTTPS" passes too. A relative or empty address has no
// scheme and is refused.
bool isWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// An unset setting and one stored empty both come back as an empty text, so callers test only for
// that.
QString settingText(const char* key) {
    return PrefService::getString(QString::fromLatin1(key)).value_or(QString());
}

QNetworkRequest requestFor(const QUrl& url) {
    QNetworkRequest request(url);
    // The limit is on silence, not on the whole transfer: a slow download goes on as long as bytes
    // keep coming. When it expires the reply finishes with an error and takes the normal failure
    // path.
    request.setTransferTimeout(SelfUpdate::TRANSFER_TIMEOUT_MS);
    // Never follow a redirect from HTTPS to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QString tooLargeText() {
    return QStringLiteral("The update document is larger than %1 bytes.")
        .arg(number_texts::count(UpdateDocument::MAX_SIZE));
}

} // namespace

// `problem` must not be null, and it is written only on refusal. The checks run from size to shape
// to content, so each one can rely on those before it.
std::optional<UpdateDocument> UpdateDocument::read(const QByteArray& json, const QUrl& documentUrl,
                                                   QString* problem) {
    const auto refuse = [problem](const QString& text) {
        *problem = text;
        return std::nullopt;
    };
    if (json.size() > MAX_SIZE)
        return refuse(tooLargeText());
    // With exceptions switched off, malformed text gives a discarded value, which is no object
    // either; both cases share the refusal below.
    const nlohmann::json object = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!object.is_object())
        return refuse(QStringLiteral("The update document is not a JSON object."));
    // A missing field and one of another type both give nullopt, so one test covers them.
    const auto text = [&object](const char* name) -> std::optional<QString> {
        const auto field = object.find(name);
        if (field == object.end() || !field->is_string())
            return std::nullopt;
        return QString::fromStdString(field->get<std::string>());
    };
    UpdateDocument document;
    const auto version = text("version");
    const auto link = text("VelmarLinkLinux");
    const auto signature = text("VelmarLinkLinuxSignature");
    const auto notes = object.find("description");
    if (!version || !link || !signature || notes == object.end() || !notes->is_array())
        return refuse(QStringLiteral("The update document lacks a field or has one of another "
                                     "type."));
    // An empty list is accepted and leaves the description empty; a single element that is no text
    // refuses the whole document.
    for (const auto& note : *notes) {
        if (!note.is_string())
            return refuse(QStringLiteral("The update document's release notes are not texts."));
        document.description.append(QString::fromStdString(note.get<std::string>()));
    }
    // The version is not only compared later but also becomes part of the file name in
    // targetPath(), so its form is checked before it is stored.
    if (!application_version::parse(*version))
        return refuse(QStringLiteral("The update document names the version \"%1\", which is not "
                                     "of the form digits.digits.digits.")
                          .arg(*version));
    document.version = *version;
    // A link "b/prog" in a document at the path "/a/doc.json" becomes "/a/b/prog" on the same
    // host. The scheme is tested after resolving, since an absolute link brings its own.
    document.programUrl = documentUrl.resolved(QUrl(*link));
    if (!isWebAddress(document.programUrl))
        return refuse(QStringLiteral("The update document's program address is not HTTP(S)."));
    document.signature = QByteArray::fromBase64(signature->toLatin1());
    return document;
}

SelfUpdate::SelfUpdate(Question openDialogDownload, QObject* parent)
    : QObject(parent), _openDialogDownload(std::move(openDialogDownload)),
      _startProgram([](const QString& program, const QStringList& args) {
          return QProcess::startDetached(program, args);
      }),
      _openFolder([](const QString& folder) { openWithShell(folder); }) {}

// The dots are replaced in a copy, so the caller's version stays as it was. Work folder "/w" and
// version "2.10.3" give "/w/VelmarVersions/velmar_2_10_3", with ".exe" added on Windows.
QString SelfUpdate::targetPath(const QString& workFolder, const QString& version) {
    QString name = QStringLiteral("velmar_") + QString(version).replace(u'.', u'_');
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return workFolder + u'/' + QLatin1String(VERSIONS_FOLDER) + u'/' + name;
}

void SelfUpdate::showProgress(const QString& text) {
    _progress.flahStarted = true;
    _progress.currentValueInternal = 0;
    _progress.maxValue = 0;
    _progress.currentValue = 0;
    _progress.progressText = text;
    emit progressChanged(true);
}

// The banner goes out before finished(), so a listener knows the reason when the check ends.
// Callers must return at once, because the check is over after this call.
void SelfUpdate::fail(const QString& text) {
    emit errorBanner(text);
    end();
}

void SelfUpdate::end() {
    _progress.flahStarted = false;
    // Cleared before the signals, so a slot connected to finished() can start the next check
    // directly.
    _running = false;
    emit progressChanged(false);
    emit finished();
}

void SelfUpdate::updateVelmar() {
    if (_running)
        return;
    _running = true;
    showProgress(QStringLiteral("Checking for new version, Please wait....."));
    const QUrl documentUrl(settingText(uk::UPDATE_DOCUMENT_URL));
    if (!isWebAddress(documentUrl))
        return fail(QStringLiteral("No address of the update document is set: enter an http or "
                                   "https address as \"Update document\" under Tools on the "
                                   "settings page."));
    // Reset here because the flag would otherwise survive from an earlier check and refuse a
    // document of proper size.
    _documentTooLarge = false;
    QNetworkReply* reply = _network.get(requestFor(documentUrl));
    // Stops the transfer as soon as it outgrows the document, so that memory stays bounded.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Nothing is read from the reply until it finishes, so the bytes available are all that
        // have arrived so far.
        if (reply->bytesAvailable() > UpdateDocument::MAX_SIZE) {
            _documentTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, documentUrl] { documentArrived(reply, documentUrl); });
}

void SelfUpdate::documentArrived(QNetworkReply* reply, const QUrl& documentUrl) {
    // The reply is still emitting its signal, so it may only be deleted later; it stays usable to
    // the end of this method.
    reply->deleteLater();
    // Tested before the reply's error: abort() sets an error as well, and the user would otherwise
    // read of a cancelled transfer instead of the size limit.
    if (_documentTooLarge)
        return fail(tooLargeText());
    if (reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("The update document cannot be read: ") + reply->errorString());
    QString problem;
    const std::optional<UpdateDocument> document =
        UpdateDocument::read(reply->readAll(), documentUrl, &problem);
    if (!document)
        return fail(problem);
    if (!application_version::isNewer(document->version,
                                      QString::fromLatin1(APPLICATION_VERSION))) {
        emit infoBanner(QStringLiteral("There are currently no updates available"));
        return end();
    }
    // The answer may come long after this method has returned, so the callback holds its own copy
    // of the document. The guard must be tested before any member is touched, as this object may
    // be gone by then.
    _openDialogDownload(
        QStringLiteral("New velmar Version ") + document->version +
            QStringLiteral(" is available !!"),
        document->description, [this, guard = QPointer<SelfUpdate>(this), document](bool yes) {
            if (!guard)
                return;
            if (!yes)
                return end();
            _progress.progressText = QStringLiteral("Starting the Download, Please wait.....");
            emit progressChanged(false);
            downloadNewVersion(*document);
        });
}

void SelfUpdate::downloadNewVersion(const UpdateDocument& document) {
    const QString workFolder = settingText(APPL_WORK_LOCAL_PATH);
    if (workFolder.isEmpty())
        return fail(QStringLiteral("No work folder is set; the new version is not downloaded."));
    const QString target = targetPath(workFolder, document.version);
    if (!QDir().mkpath(QFileInfo(target).path()))
        return fail(QStringLiteral("The folder cannot be created: ") + QFileInfo(target).path());
    // The program is gathered whole in memory, because the signature covers all its bytes and
    // nothing may reach the disk before it is verified.
    _buffer.clear();
    emit progressChanged(true);
    QNetworkReply* reply = _network.get(requestFor(document.programUrl));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const QByteArray block = reply->readAll();
        _buffer += block;
        // Each block has been taken out of the reply, so the limit is measured on the buffer. The
        // abort leads to programArrived(), which reports it as a failed download.
        if (_buffer.size() > MAX_PROGRAM_SIZE)
            return reply->abort();
        programBlockArrived(reply, block.size());
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, document, target] { programArrived(reply, document, target); });
}

void SelfUpdate::programBlockArrived(QNetworkReply* reply, qint64 blockSize) {
    // Without a Content-Length the total is 0; the fraction and the caption then stay as they
    // were, which also avoids a division by zero.
    const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    _progress.flahStarted = true;
    _progress.currentValueInternal = double(blockSize);
    _progress.maxValue = double(total);
    if (total > 0) {
        // 1,500,000 of 6,000,000 bytes give 0.25 and "25 %". The percentage is cut, not rounded,
        // so 0.998 still shows 99.
        _progress.currentValue = double(_buffer.size()) / double(total);
        _progress.progressText =
            QString::number(qint64(_progress.currentValue * 100)) + QStringLiteral(" %  ");
    }
    emit progressChanged(false);
}

void SelfUpdate::programArrived(QNetworkReply* reply, const UpdateDocument& document,
                                const QString& target) {
    reply->deleteLater();
    _buffer += reply->readAll();
    // Empties the member on every path below, so a large program is not kept in memory after the
    // check ends.
    const QByteArray program = std::exchange(_buffer, {});
    if (reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("The new version cannot be downloaded: ") +
                    reply->errorString());
    QString publicKey = settingText(uk::UPDATE_PUBLIC_KEY);
    if (publicKey.isEmpty())
        publicKey = QString::fromLatin1(uk::UPDATE_PUBLIC_KEY_DEFAULT);
    // Must precede the reading of the version mark, which means something only in bytes the
    // signature covers.
    if (!UpdateSignature::verify(program, document.signature, publicKey.toLatin1()))
        return fail(QStringLiteral("The downloaded version %1 is not signed by the publisher; it "
                                   "was not installed.")
                        .arg(document.version));
    // The document is not signed: only the version marked in the signed program counts, so that
    // an older signed program cannot be offered as a newer one.
    const std::optional<QString> version = application_version::markedVersion(program);
    // With 2.1.0 running and 2.2.0 offered, a validly signed program marked 2.0.5 is refused here.
    // The test for a missing mark comes first because the others dereference it.
    if (!version || *version != document.version ||
        !application_version::isNewer(*version, QString::fromLatin1(APPLICATION_VERSION)))
        return fail(QStringLiteral("The downloaded program is version %1, not the offered %2 "
                                   "newer than the running %3; it was not installed.")
                        .arg(version.value_or(QStringLiteral("unknown")), document.version,
                             QLatin1String(APPLICATION_VERSION)));
    const FileReplaceResult written = replaceFileContent(target, program);
    if (!written.written)
        return fail(QStringLiteral("The new version cannot be written to %1: %2")
                        .arg(target, written.error));
    // Adds the owner's right to execute to those the file already has; Unix systems refuse to
    // start it without.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    _openFolder(QFileInfo(target).path());
    // By default this tells only that the process was launched, not how it fares afterwards. If
    // the start fails, the written file stays in the folder.
    if (!_startProgram(target,
                       {QStringLiteral("-t"), QStringLiteral("-l"), QStringLiteral("1000")}))
        return fail(QStringLiteral("The new version cannot be started: ") + target);
    emit successBanner(QStringLiteral("installing   ") + target);
    end();
}

} // namespace velmar
