#pragma once

#include "firmware/fa_progress_barenlement.h"
#include "firmware/firmware_file_watcher.h"
#include "firmware/firmware_image_flow.h"
#include "firmware/firmware_signer.h"
#include "firmware/firmware_transfer.h"
#include "firmware/self_update.h"
#include "firmware/settings_transfer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velmar {

class ApplPortCommandSink;
class FileDropHandler;
class ImportDialogs;
class MyHomePageState;
struct DropActions;

// The main page's longer jobs, for the page's life: the firmware transfer with its signing, image
// flow and watched file, the self-update and the settings export and import. It hands the box's
// firmware records (card events of kind 12) to the transfer once the dispatcher runs, keeps the
// one progress area the transfer and the update share, and passes their notices and restart
// requests on. The questions come from the window; tests answer them.
class HomePageJobs : public QObject {
    Q_OBJECT
public:
    struct Questions {
        FirmwareFileWatcher::Question openDialogFlash;
        SelfUpdate::Question openDialogDownload;
        // The save-file dialog of the settings export: the chosen path, empty when cancelled.
        std::function<QString(const QString& suggestedName)> saveSettingsFile;
    };

    // `settingsImports`: the settings imports that outlive the page; null: the page's own.
    HomePageJobs(MyHomePageState& state, ImportDialogs& dialogs, Questions questions,
                 std::shared_ptr<SettingsImports> settingsImports = {}, QObject* parent = nullptr);
    ~HomePageJobs() override;

    // The menu entries.
    void updateHardwareFirmare();
    void updateVelmar();
    void exportsetting();
    void importsetting();

    // Starts watching BIN_WATCHFILE when it names a file (listenFile).
    bool listenFile();

    // What the progress area shows: the running firmware transfer's progress, else the update's.
    const FAProgressBarenlement& progress() const;

    // The drop actions the jobs answer (firmware images and settings files); the page adds the
    // imports and the trace loading.
    void fillDropActions(DropActions& actions);

    FirmwareTransfer& transfer() { return _transfer; }
    FirmwareImageFlow& imageFlow() { return _flow; }
    FirmwareSigner& signer() { return _signer; }
    SelfUpdate& selfUpdate() { return _update; }
    SettingsTransfer& settingsTransfer() { return _settings; }
    FirmwareFileWatcher& watcher() { return _watcher; }

signals:
    void progressChanged(bool scrollIntoView);
    void toastRequested(const QString& text, int milliseconds);
    void messageRequested(const QString& title, const QString& text);
    // What settings imports did, to be shown once (it may be followed by a rebuild of the page);
    // the user's reading of it is told to SettingsImports::told with `imports`.
    void settingsImported(const QString& summary, const QList<quint64>& imports);
    void infoBanner(const QString& text);
    void successBanner(const QString& text);
    void errorBanner(const QString& text);

private:
    void attachDispatcher();

    MyHomePageState& _state;
    ImportDialogs& _dialogs;
    Questions _questions;
    std::unique_ptr<ApplPortCommandSink> _box;
    FirmwareSigner _signer;
    FirmwareTransfer _transfer;
    FirmwareImageFlow _flow;
    FirmwareFileWatcher _watcher;
    SelfUpdate _update;
    SettingsTransfer _settings;
    bool _dispatcherAttached = false;
};

} // namespace velmar
