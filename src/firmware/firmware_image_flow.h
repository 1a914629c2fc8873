#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmar {

class FirmwareSigner;
class FirmwareTransfer;
class ImportDialogs;

// How a firmware image reaches the transfer: a ".bin" image (menu entry, dropped file, watched
// file) is signed first and its signed copy is sent; an ".esf" image is already signed and only
// deciphered. Failures end in an error banner (a failed signing with its reason); without a box
// port nothing is sent or reported.
class FirmwareImageFlow : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    FirmwareImageFlow(FirmwareSigner& signer, FirmwareTransfer& transfer,
                      QObject* parent = nullptr);

    // The menu entry "Update VelmarBox": asks for an unsigned ".bin" image and sends it.
    void updateFromMenu(ImportDialogs& dialogs);
    // Signs `path` and sends the signed copy; `rememberAsWatched` stores it in BIN_WATCHFILE
    // (menu entry and drop, not the watcher). `done` runs when the flow has ended either way.
    void flashBinImage(const QString& path, bool rememberAsWatched, Done done = {});
    // Deciphers an ".esf" image and sends it. False, with nothing done, without a box port.
    bool flashEsfImage(const QString& path);

    // Whether an image is being signed or a transfer runs.
    bool isBusy() const;

    // getEsfFilePath: the chosen ".bin" path, the empty text for another file, nullopt (with the
    // toast) when nothing was chosen.
    static std::optional<QString> getEsfFilePath(ImportDialogs& dialogs);

signals:
    void errorBanner(const QString& text);
    void toastRequested(const QString& text);

private:
    void signingEnded(const QString& result);

    FirmwareSigner& _signer;
    FirmwareTransfer& _transfer;
    QString _imagePath;
    bool _rememberAsWatched = false;
    Done _done;
};

} // namespace velmar
