#pragma once

#include "settingspage/state_pref_pages.h"
#include "settingspage/ui/reset_wait_dialog.h"

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace velmar {

class ApplPort;
class PreferenceDialog;
class StyledScrollView;

// The settings page "Setting": one scrolling list of sections whose controls store their keys at
// once and send the communication settings to the box through the main page's box port. Leaving
// the page (its back button, or leave()) emits closed() with whether a setting changed that needs
// a restart. A completed application reset emits restartRequested(): the owner restarts the
// whole user interface; "Check for new version" emits updateCheckRequested(). Its state is read
// from the settings store at construction: make a new page at each opening.
class PreferenceApplPage : public QWidget {
    Q_OBJECT
public:
    // How the page picks files and folders; the default asks with file dialogs in the work folder.
    // An empty answer means cancelled.
    struct Choosers {
        std::function<QString(const QString& title, const QString& extension)> file;
        std::function<QString(const QString& title)> folder;
    };

    static constexpr int RESET_WAIT_MS = ResetWaitDialog::RESET_WAIT_MS;

    // applPort may be null (no box yet): the commands are then dropped.
    explicit PreferenceApplPage(ApplPort* applPort, QWidget* parent = nullptr);
    // With the machine's free physical memory given (none: it cannot be read) rather than read.
    PreferenceApplPage(ApplPort* applPort, std::optional<qint64> freeMemoryBytes,
                       QWidget* parent = nullptr);
    ~PreferenceApplPage() override;

    void setChoosers(Choosers choosers) { _choosers = std::move(choosers); }
    void setResetWaitMs(int ms) { _resetWaitMs = ms; }

    const StatePrefPages& state() const { return _state; }
    bool settingsChanged() const { return _state.settingsChanged(); }

    // The dialogs of the dialog links, opened as the rows open them.
    PreferenceDialog* openDialog(const QString& linkTitle);

public slots:
    void leave();

signals:
    void closed(bool settingsChanged);
    void restartRequested();
    // "Check for new version": the owner runs its update check (SelfUpdate::updateVelmar).
    void updateCheckRequested();

private:
    void rebuild();
    void scheduleRebuild();
    void toast(const QString& text);
    // Shows the toast of a refusal; true when there was none.
    bool accepted(const std::optional<QString>& refusal);

    QWidget* buildSections();
    void addPersonalization(QVBoxLayout* list);
    void addGeneral(QVBoxLayout* list);
    void addCommunication(QVBoxLayout* list);
    void addLocalServer(QVBoxLayout* list);
    void addMqttServer(QVBoxLayout* list);
    void addUtilities(QVBoxLayout* list);
    void addTraceMemory(QVBoxLayout* list);
    void addSeedKey(QVBoxLayout* list);
    void addUdsCallbacks(QVBoxLayout* list);
    void addNotifications(QVBoxLayout* list);
    void addTools(QVBoxLayout* list);
    void addLegacy(QVBoxLayout* list);

    PreferenceDialog* workPathDialog(QWidget* parent);
    PreferenceDialog* boxIpDialog(QWidget* parent);
    PreferenceDialog* resetApplicationDialog(QWidget* parent);
    PreferenceDialog* resetBoxDialog(QWidget* parent);
    PreferenceDialog* isoTpDialog(QWidget* parent);
    PreferenceDialog* linBaudDialog(QWidget* parent);
    PreferenceDialog* localServerDialog(QWidget* parent);
    void askBeforeOpeningTheRelay(QDialog* dialog, const QString& ip, const QString& port,
                                  std::function<void()> store);
    PreferenceDialog* mqttDialog(QWidget* parent);
    // A dialog with one text field; with an extension also a "Select" button that picks a file
    // for the field.
    PreferenceDialog* textSettingDialog(QWidget* parent, const QString& title, const QString& text,
                                        std::function<std::optional<QString>(const QString&)> apply,
                                        std::optional<QString> pickExtension = std::nullopt);
    PreferenceDialog* signingKeyDialog(QWidget* parent);
    void openNotificationDialog();
    void buildWaitResetDialog();
    QWidget* fileField(const QString& label, const QString& hint, const QString& text,
                       std::function<void(const QString&)> typed, std::function<void()> select,
                       bool obscured = false);
    QString chooseFile(const QString& title, const QString& extension);

    StatePrefPages _state;
    Choosers _choosers;
    int _resetWaitMs = RESET_WAIT_MS;
    StyledScrollView* _view;
    bool _rebuildPending = false;
};

} // namespace velmar
