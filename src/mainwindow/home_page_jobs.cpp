/*
 * Ties the longer jobs of the main page together: firmware transfer, signing, image watching,
 * self-update and settings import or export. The constructor wires their signals to this object's
 * own signals or to the page state, which carries out restarts and connection changes. Data from
 * the box comes in through the frame dispatcher, which is attached as soon as it exists. The
 * public methods mostly pass a request on to one job, whose outcome then arrives as a banner,
 * toast or progress signal.
 */
#include "mainwindow/home_page_jobs.h"

#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "busdb/import_dialogs.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/my_home_page_state.h"

namespace velmar {

// Without an application port, or as a relay subscriber, _box stays null and both transfers get a
// null sink. The members take pointers and references to each other, so the declaration order in
// the class has to keep each one ahead of its users.
HomePageJobs::HomePageJobs(MyHomePageState& state, ImportDialogs& dialogs, Questions questions,
                           std::shared_ptr<SettingsImports> settingsImports, QObject* parent)
    : QObject(parent), _state(state), _dialogs(dialogs), _questions(std::move(questions)),
      _box(state.applPort() && !state.isRelaySubscriber()
               ? std::make_unique<ApplPortCommandSink>(*state.applPort())
               : nullptr),
      _transfer(_box.get()), _flow(_signer, _transfer), _watcher(_flow, _questions.openDialogFlash),
      _update(_questions.openDialogDownload), _settings(_box.get(), std::move(settingsImports)) {
    connect(&_transfer, &FirmwareTransfer::progressChanged, this, &HomePageJobs::progressChanged);
    connect(&_transfer, &FirmwareTransfer::successBanner, this, &HomePageJobs::successBanner);
    connect(&_transfer, &FirmwareTransfer::errorBanner, this, &HomePageJobs::errorBanner);
    // The box restarts with its new firmware: the whole interface is built anew.
    connect(&_transfer, &FirmwareTransfer::restartRequested, &_state,
            [this] { _state.restartAppl(false); });
    connect(&_flow, &FirmwareImageFlow::errorBanner, this, &HomePageJobs::errorBanner);
    // The flow's toast has no duration of its own, so 3000 is added here; the toasts of the
    // settings transfer bring theirs along.
    connect(&_flow, &FirmwareImageFlow::toastRequested, this,
            [this](const QString& text) { emit toastRequested(text, 3000); });
    connect(&_update, &SelfUpdate::progressChanged, this, &HomePageJobs::progressChanged);
    connect(&_update, &SelfUpdate::infoBanner, this, &HomePageJobs::infoBanner);
    connect(&_update, &SelfUpdate::successBanner, this, &HomePageJobs::successBanner);
    connect(&_update, &SelfUpdate::errorBanner, this, &HomePageJobs::errorBanner);
    connect(&_settings, &SettingsTransfer::toastRequested, this, &HomePageJobs::toastRequested);
    connect(&_settings, &SettingsTransfer::messageRequested, this, &HomePageJobs::messageRequested);
    connect(&_settings, &SettingsTransfer::imported, this, &HomePageJobs::settingsImported);
    // The page state is the context object, so the connection ends with it as well as with the
    // sender, and the lambda cannot run on a destroyed state.
    connect(&_settings, &SettingsTransfer::softRestartRequested, &_state,
            [this] { _state.restartAppl(false); });
    connect(&_settings, &SettingsTransfer::connectionTypeChanged, &_state,
            [this](qint64 connectionType) { _state.setConnectionType(int(connectionType)); });
    // Tried at once for a page whose cards already run, and again at cardsStarted for one whose
    // dispatcher is created later.
    attachDispatcher();
    connect(&_state, &MyHomePageState::cardsStarted, this, &HomePageJobs::attachDispatcher);
}

HomePageJobs::~HomePageJobs() = default;

void HomePageJobs::attachDispatcher() {
    FrameDispatcher* dispatcher = _state.dispatcher();
    // One attachment per object: a second pair of connections would deliver each firmware record
    // twice.
    if (_dispatcherAttached || !dispatcher)
        return;
    _dispatcherAttached = true;
    connect(dispatcher, &FrameDispatcher::firmwareRecord, &_transfer,
            &FirmwareTransfer::onFirmwareRecord);
    connect(dispatcher, &FrameDispatcher::boxGreeted, &_settings, &SettingsTransfer::boxGreeted);
}

void HomePageJobs::updateHardwareFirmare() {
    _flow.updateFromMenu(_dialogs);
}

void HomePageJobs::updateVelmar() {
    _update.updateVelmar();
}

void HomePageJobs::exportsetting() {
    // Without a function that asks for the file, the export does nothing and shows no toast.
    if (!_questions.saveSettingsFile)
        return;
    // A cancelled dialog gives the empty path, which the export answers with its toast.
    _settings.exportsetting(_questions.saveSettingsFile(SettingsTransfer::defaultFileName()));
}

void HomePageJobs::importsetting() {
    _settings.importsetting(_dialogs);
}

bool HomePageJobs::listenFile() {
    return _watcher.listenFile();
}

const FAProgressBarenlement& HomePageJobs::progress() const {
    // The self-update's progress is given only while it runs alone. If both or neither are
    // started, the transfer's is given, so callers should ask again after progressChanged instead
    // of keeping the reference.
    return _transfer.progress().flahStarted || !_update.progress().flahStarted
               ? _transfer.progress()
               : _update.progress();
}

// The actions capture this object, so they must not be called after it is gone. An ESF image gives
// its result as the return value, while the other two report through the callback they are handed.
void HomePageJobs::fillDropActions(DropActions& actions) {
    actions.flashEsfImage = [this](const QString& path) { return _flow.flashEsfImage(path); };
    actions.flashBinImage = [this](const QString& path, DropActions::Done done) {
        _flow.flashBinImage(path, true, std::move(done));
    };
    actions.importSettings = [this](const QString& path, std::function<void(bool)> done) {
        // The origin tells the import that the path came from a drop and not from its own dialog.
        _settings.importFile(path, SettingsTransfer::Origin::DroppedFile, std::move(done));
    };
}

} // namespace velmar
