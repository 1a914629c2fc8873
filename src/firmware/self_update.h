#pragma once

#include "firmware/fa_progress_barenlement.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

namespace velmar {

// The newest published version as the update document gives it: a JSON object with "version"
// (digits.digits.digits), "description" (the release notes, a list of texts), "VelmarLinkLinux"
// (the program's address, absolute or relative to the document) and "VelmarLinkLinuxSignature"
// (the publisher's Ed25519 signature of the program, Base64).
struct UpdateDocument {
    QString version;
    QStringList description;
    QUrl programUrl;
    QByteArray signature;

    // The document is a few hundred bytes; anything beyond this is refused unread.
    static constexpr qsizetype MAX_SIZE = 64 * 1024;

    // nullopt, with `problem` set, for a document larger than MAX_SIZE, of another shape or with
    // an address that is not HTTP(S).
    static std::optional<UpdateDocument> read(const QByteArray& json, const QUrl& documentUrl,
                                              QString* problem);
};

// The check for a newer version (updateVelmar): fetches the update document from the address in
// UPDATE_DOCUMENT_URL, compares its version with the running one and, on the user's consent,
// downloads the program into "<work folder>/VelmarVersions", verifies the publisher's signature
// with the key in UPDATE_PUBLIC_KEY and the version marked in it (which must be the offered one,
// newer than the running one), and only then writes and starts it with the arguments "-t", "-l",
// "1000". A download that fails a check is never written. The document and the program may come
// over plain HTTP: the signature and the signed version mark decide, not the transport. The
// progress area shows each step until one of the ends: no update, declined, installed, or failed
// (with an error banner).
class SelfUpdate : public QObject {
    Q_OBJECT
public:
    // Asks whether to download: the title and the release notes; calls back exactly once, true
    // for "Yes" and false for "No" or a dialog closed another way.
    using Question = std::function<void(const QString& title, const QStringList& notes,
                                        std::function<void(bool)> answer)>;
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;
    using FolderOpener = std::function<void(const QString& folder)>;

    static constexpr int TRANSFER_TIMEOUT_MS = 60'000;
    static constexpr qint64 MAX_PROGRAM_SIZE = 1024LL * 1024 * 1024;

    explicit SelfUpdate(Question openDialogDownload, QObject* parent = nullptr);

    // By default the program starts detached and the folder opens in the file browser.
    void setProgramStarter(ProgramStarter starter) { _startProgram = std::move(starter); }
    void setFolderOpener(FolderOpener opener) { _openFolder = std::move(opener); }

    // The menu entry "Check for new version". A check while one runs is ignored.
    void updateVelmar();
    bool isRunning() const { return _running; }
    const FAProgressBarenlement& progress() const { return _progress; }

    // "<work folder>/VelmarVersions/velmar_<a_b_c>" (".exe" on Windows).
    static QString targetPath(const QString& workFolder, const QString& version);

signals:
    void progressChanged(bool scrollIntoView);
    void infoBanner(const QString& text);
    void successBanner(const QString& text);
    void errorBanner(const QString& text);
    // The check has reached one of its ends.
    void finished();

private:
    void documentArrived(QNetworkReply* reply, const QUrl& documentUrl);
    void downloadNewVersion(const UpdateDocument& document);
    void programBlockArrived(QNetworkReply* reply, qint64 blockSize);
    void programArrived(QNetworkReply* reply, const UpdateDocument& document,
                        const QString& target);
    void showProgress(const QString& text);
    void fail(const QString& text);
    void end();

    Question _openDialogDownload;
    ProgramStarter _startProgram;
    FolderOpener _openFolder;
    QNetworkAccessManager _network;
    QByteArray _buffer;
    bool _documentTooLarge = false;
    FAProgressBarenlement _progress;
    bool _running = false;
};

} // namespace velmar
