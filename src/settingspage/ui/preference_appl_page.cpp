#include "settingspage/ui/preference_appl_page.h"

#include "boxlink/box_settings_commands.h"
#include "platform/free_memory.h"
#include "settingspage/reset_application.h"
#include "settingspage/settings_page_keys.h"
#include "settingspage/tool_settings.h"
#include "settingspage/ui/reset_wait_dialog.h"
#include "shell/app_theme.h"
#include "shell/application_version.h"
#include "shell/number_texts.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/seed_key_program.h"
#include "shell/theme_settings.h"
#include "shell/trace_memory_limit.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/checkbox_preference.h"
#include "shell/ui/dropdown_preference.h"
#include "shell/ui/preference_dialog.h"
#include "shell/ui/preference_dialog_link.h"
#include "shell/ui/preference_title.h"
#include "shell/ui/radio_preference.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/switch_preference.h"
#include "shell/ui/theme_switcher.h"
#include "shell/ui/wheel_guard.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace velmar {

namespace {

namespace spk = settings_page_keys;
namespace cmd = BoxSettingsCommands;

// What the file pickers offer for the user's own libraries and programs on this system.
#if defined(Q_OS_WIN)
constexpr auto LIBRARY_EXTENSION = ".dll";
constexpr auto PROGRAM_EXTENSION = ".exe";
#elif defined(Q_OS_MACOS)
constexpr auto LIBRARY_EXTENSION = ".dylib";
constexpr auto PROGRAM_EXTENSION = "";
#else
constexpr auto LIBRARY_EXTENSION = ".so";
constexpr auto PROGRAM_EXTENSION = "";
#endif

// The buffer size stepper: "+" only while the sum stays at or below its ceiling, "-" only while
// the difference stays above 0 (a plain spin box would stop at its bounds, down to a limit of 0).
// A typed size may lie above the ceiling: the spin box's own maximum is the largest limit there
// is, so that its check of the typed text refuses no digit below that.
class BufferSizeStepper : public QDoubleSpinBox {
public:
    explicit BufferSizeStepper(double ceiling) : _ceiling(ceiling) {
        setMaximum(trace_memory_limit::LARGEST_BYTES / 1048576.0);
    }

    // As many whole steps as stay within the bounds (Page Up and Page Down ask for ten).
    void stepBy(int steps) override {
        while (steps > 0 && value() + steps * singleStep() > _ceiling)
            --steps;
        while (steps < 0 && value() + steps * singleStep() <= 0)
            ++steps;
        if (steps != 0)
            QDoubleSpinBox::stepBy(steps);
    }

protected:
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() + singleStep() <= _ceiling)
            enabled |= StepUpEnabled;
        if (value() - singleStep() > 0)
            enabled |= StepDownEnabled;
        return enabled;
    }

private:
    double _ceiling;
};

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A labelled entry field; the field is named after its label so that it can be found.
QWidget* labelledField(const QString& label, const QString& text, QLineEdit** field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    layout->addWidget(name);
    *field = new QLineEdit(text);
    name->setBuddy(*field);
    (*field)->setObjectName(label);
    layout->addWidget(*field);
    return box;
}

// "OK" and, when asked, "Cancel" (which closes without storing anything).
QWidget* buttonRow(QPushButton** ok, bool withCancel, QPushButton** cancel = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addStretch();
    if (withCancel) {
        auto* button = new QPushButton(QStringLiteral("Cancel"));
        layout->addWidget(button);
        if (cancel)
            *cancel = button;
    }
    *ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(*ok);
    return row;
}

void closeOnCancel(QPushButton* cancel, QDialog* dialog) {
    if (cancel)
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The row of a circular progress indicator beside text and "it may take minutes...".
QFrame* card(const QList<QWidget*>& controls) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            layout->addWidget(divider);
        }
        layout->addWidget(controls[i]);
    }
    return frame;
}

QFont sectionFont(const QWidget* context) {
    QFont font = context->font();
    font.setBold(true);
    font.setUnderline(true);
    return font;
}

} // namespace

PreferenceApplPage::PreferenceApplPage(ApplPort* applPort, QWidget* parent)
    : PreferenceApplPage(applPort, freePhysicalMemory(), parent) {}

PreferenceApplPage::PreferenceApplPage(ApplPort* applPort, std::optional<qint64> freeMemoryBytes,
                                       QWidget* parent)
    : QWidget(parent), _state(applPort, freeMemoryBytes) {
    _choosers.file = [this](const QString& title, const QString& extension) {
        return QFileDialog::getOpenFileName(this, title, _state.workPath(),
                                            QStringLiteral("*") + extension);
    };
    _choosers.folder = [this](const QString& title) {
        return QFileDialog::getExistingDirectory(this, title, _state.workPath());
    };

    auto* layout = new QVBoxLayout(this);
    auto* appBar = new QHBoxLayout;
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("back"));
    back->setArrowType(Qt::LeftArrow);
    back->setAccessibleName(QStringLiteral("back"));
    connect(back, &QToolButton::clicked, this, &PreferenceApplPage::leave);
    appBar->addWidget(back);
    appBar->addWidget(heading(QStringLiteral("Setting")));
    appBar->addStretch();
    layout->addLayout(appBar);
    _view = new StyledScrollView(buildSections(), this);
    _view->scrollArea()->setAccessibleName(QStringLiteral("Setting"));
    // Each row's control is a stop that Tab brings into sight: the list is none of its own, and
    // would show no mark of the focus.
    _view->scrollArea()->setFocusPolicy(Qt::NoFocus);
    // Each control stores its change at once: the wheel only ever scrolls the list.
    WheelGuard::leaveWheelToView(_view->scrollArea());
    // The list takes every pixel the app bar leaves.
    layout->addWidget(_view, 1);
}

PreferenceApplPage::~PreferenceApplPage() {
    // The base class deletes the controls after this page's members are gone, and a focused
    // control then finishes its editing (the memory stepper's editingFinished): its handler
    // would write a setting through a state that no longer exists.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void PreferenceApplPage::leave() {
    emit closed(_state.settingsChanged());
}

void PreferenceApplPage::rebuild() {
    _rebuildPending = false;
    // The user stays where they were editing.
    _view->replaceChild(buildSections());
}

// Controls call their handlers from inside their own signals: the list they sit in is replaced
// once control is back in the event loop.
void PreferenceApplPage::scheduleRebuild() {
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    QTimer::singleShot(0, this, &PreferenceApplPage::rebuild);
}

void PreferenceApplPage::toast(const QString& text) {
    ShowToast::showToast(text, this);
}

bool PreferenceApplPage::accepted(const std::optional<QString>& refusal) {
    if (refusal)
        toast(*refusal);
    return !refusal;
}

QWidget* PreferenceApplPage::buildSections() {
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    addPersonalization(list);
    addGeneral(list);
    addCommunication(list);
    addLocalServer(list);
    addMqttServer(list);
    addUtilities(list);
    addTraceMemory(list);
    addSeedKey(list);
    addUdsCallbacks(list);
    addNotifications(list);
    addTools(list);
    addLegacy(list);
    list->addStretch();
    return column;
}

void PreferenceApplPage::addPersonalization(QVBoxLayout* list) {
    auto applyTheme = [this](const QString& name) {
        if (ThemeSwitcher* switcher = ThemeSwitcher::of(this))
            switcher->switchTheme(ThemeSettings::chooseTheme(name));
        else
            ThemeSettings::chooseTheme(name);
    };
    auto* dark = new RadioPreference(QStringLiteral("Dark Theme"),
                                     QString::fromLatin1(ThemeSettings::darkTheme), false,
                                     [applyTheme] { applyTheme(ThemeSettings::darkTheme); });
    auto* light = new RadioPreference(QStringLiteral("Light Theme"),
                                      QString::fromLatin1(ThemeSettings::lightTheme), true,
                                      [applyTheme] { applyTheme(ThemeSettings::lightTheme); });

    auto* picker = new QWidget;
    // Two rows of circles, so that the picker fits the narrowest window.
    auto* circles = new QGridLayout(picker);
    const QList<QColor>& colors = Konstants::kcolors();
    const int perRow = int(colors.size() + 1) / 2;
    const int marked = ThemeSettings::accentIndex();
    for (int index = 0; index < colors.size(); ++index) {
        auto* circle = new QToolButton;
        circle->setObjectName(QStringLiteral("accent%1").arg(index));
        circle->setFixedSize(28, 28);
        // The colour itself as the fill; a rim in the text colour outlines the circles whose
        // colour is close to the page's, and the check mark, bold, takes black or white, whichever
        // reads on the colour.
        circle->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 14px; "
                           "border: 2px solid palette(window-text); "
                           "color: %2; font-size: 16px; font-weight: bold; }")
                .arg(colors[index].name(), ColorUtils::textOn(colors[index]).name()));
        circle->setText(index == marked ? QStringLiteral("\u2713") : QString());
        const QString accent = QStringLiteral("accent colour %1").arg(index + 1);
        circle->setAccessibleName(index == marked ? accent + QStringLiteral(", chosen") : accent);
        circle->setAccessibleDescription(colors[index].name());
        connect(circle, &QToolButton::clicked, this, [this, index] {
            const AppTheme theme = ThemeSettings::pickAccent(index);
            if (ThemeSwitcher* switcher = ThemeSwitcher::of(this))
                switcher->switchTheme(theme);
            scheduleRebuild();
        });
        circles->addWidget(circle, index / perRow, index % perRow);
    }
    circles->setColumnStretch(perRow, 1);
    list->addWidget(new PreferenceTitle(QStringLiteral("Personalization :"), sectionFont(this)));
    list->addWidget(card({dark, light, picker}));
}

void PreferenceApplPage::addGeneral(QVBoxLayout* list) {
    auto link = [this](const char* title, const char* desc,
                       PreferenceDialog* (PreferenceApplPage::*factory)(QWidget*)) {
        return new PreferenceDialogLink(
            QString::fromLatin1(title), QString::fromLatin1(desc),
            [this, factory](QWidget* parent) { return (this->*factory)(parent); });
    };
    // The work folder in use stands beneath the row's description.
    QString workFolder = QStringLiteral("Select Work folder :");
    if (!_state.workPath().isEmpty())
        workFolder += u'\n' + QDir::toNativeSeparators(_state.workPath());
    list->addWidget(new PreferenceTitle(QStringLiteral("General :"), sectionFont(this)));
    list->addWidget(card({
        new PreferenceDialogLink(QStringLiteral("WorkPath"), workFolder,
                                 [this](QWidget* parent) { return workPathDialog(parent); }),
        link("VelmarBox IP", "Enter Valid IP Adress :", &PreferenceApplPage::boxIpDialog),
        link("Reset Application",
             "Reset All Configurations :", &PreferenceApplPage::resetApplicationDialog),
        link("Reset VelmarBox", "Reset All VelmarBox :", &PreferenceApplPage::resetBoxDialog),
    }));
}

void PreferenceApplPage::addCommunication(QVBoxLayout* list) {
    using Dropdown = DropdownPreference<QString>;
    auto dropdown = [](const char* title, const char* desc, const char* prefKey,
                       const QString& shown, const QStringList& values,
                       std::function<void(const QString&)> handler) {
        return new Dropdown(QString::fromLatin1(title), QString::fromLatin1(desc),
                            QString::fromLatin1(prefKey), shown, values, std::move(handler));
    };
    const QColor primary = palette().color(QPalette::Highlight);
    QList<QWidget*> controls{
        dropdown("CAN/LIN Variant", "select CAN or LIN Simulation", spk::CAN_LIN, _state.variant(),
                 cmd::busVariants(),
                 [this](const QString& entry) { _state.onVariantChosen(entry); }),
        dropdown("CAN0 baudrate", "select CAN0 baudrate", spk::CAN_BAUDRATE, _state.canBaud(),
                 cmd::canBaudRates(),
                 [this](const QString& entry) { _state.onCanBaudChosen(entry); }),
        dropdown("CAN1 FD Arbitration baudrate", "select CAN1 FD Arbitration baudrate",
                 spk::CAN_FD_NOMINAL_BAUDRATE, _state.canFdNominalBaud(),
                 cmd::arbitrationBaudRates(),
                 [this](const QString& entry) { _state.onCanFdNominalBaudChosen(entry); }),
        dropdown("CAN1 FD Data baudrate", "select CAN1 FD Data baudrate", spk::CAN_FD_BAUDRATE,
                 _state.canFdDataBaud(), cmd::dataBaudRates(),
                 [this](const QString& entry) { _state.onCanFdDataBaudChosen(entry); }),
        new SwitchPreference(
            QStringLiteral("bit rate switch enable"), key(spk::CANFD_PREF_TAG0),
            _state.bitRateSwitch(), QStringLiteral("Enable bit rate switch inside a CAN FD frame "),
            primary, {}, [this] { _state.onBitRateSwitch(true); },
            [this] { _state.onBitRateSwitch(false); }),
        dropdown("CAN1 FD payload", "select CAN1 FD payload", spk::CAN1_FD_PAYLOAD,
                 _state.canFdPayload(), cmd::payloadSizes(),
                 [this](const QString& entry) {
                     _state.onCanFdPayloadChosen(entry);
                     scheduleRebuild();
                 }),
        new PreferenceDialogLink(QStringLiteral("IsoTP CAN Ids"),
                                 QStringLiteral("Add channel 0 Ids :"),
                                 [this](QWidget* parent) { return isoTpDialog(parent); }),
        dropdown("Iso Tp payload", "select ISO TP payload", spk::ISOTP_PAYLOAD,
                 _state.isoTpPayload(), cmd::payloadSizes(),
                 [this](const QString& entry) {
                     if (!accepted(_state.onIsoTpPayloadChosen(entry)))
                         scheduleRebuild();
                 }),
        new PreferenceDialogLink(QStringLiteral("set LIN Baudrate"),
                                 QStringLiteral("set LIN Baudrate :"),
                                 [this](QWidget* parent) { return linBaudDialog(parent); }),
    };
    list->addWidget(
        new PreferenceTitle(QStringLiteral("Communication Setting :"), sectionFont(this)));
    list->addWidget(card(controls));
}

void PreferenceApplPage::addLocalServer(QVBoxLayout* list) {
    const QColor primary = palette().color(QPalette::Highlight);
    QList<QWidget*> controls{
        new SwitchPreference(QStringLiteral("Enable Local Server"), key(spk::LOCAL_SERVER_ENABLE),
                             _state.localServerEnabled(),
                             QStringLiteral("Enable/Disable Local Server"), primary, [this] {
                                 _state.onLocalServerSwitch();
                                 scheduleRebuild();
                             })};
    if (_state.localServerEnabled()) {
        controls.append(new DropdownPreference<QString>(
            QStringLiteral("local server variant"),
            QStringLiteral("select local Server connection Variant"),
            key(spk::LOCAL_SERVER_VARIANT), _state.serverVariant(), cmd::relayVariants(),
            [this](const QString& entry) { _state.onLocalServerVariantChosen(entry); }));
        controls.append(new PreferenceDialogLink(
            QStringLiteral("Local Server Data"), QStringLiteral("change Local Server Data:"),
            [this](QWidget* parent) { return localServerDialog(parent); }));
    }
    list->addWidget(
        new PreferenceTitle(QStringLiteral("Local Server Setting :"), sectionFont(this)));
    list->addWidget(card(controls));
}

void PreferenceApplPage::addMqttServer(QVBoxLayout* list) {
    const QColor primary = palette().color(QPalette::Highlight);
    QList<QWidget*> controls{new SwitchPreference(
        QStringLiteral("Enable mqtt Server"), key(spk::MQTT_SERVER_ENABLE), _state.mqttEnabled(),
        QStringLiteral("Enable/Disable mqtt Server"), primary, [this] {
            _state.onMqttSwitch();
            scheduleRebuild();
        })};
    if (_state.mqttEnabled()) {
        controls.append(new DropdownPreference<QString>(
            QStringLiteral("Mqtt server variant"),
            QStringLiteral("select mqtt Server connection Variant"), key(spk::MQTT_SERVER_VARIANT),
            QString::fromLatin1(spk::PUBLISH), cmd::relayVariants(),
            [this](const QString& entry) { _state.onMqttVariantChosen(entry); }));
        controls.append(new PreferenceDialogLink(
            QStringLiteral("MQTT Server Data"), QStringLiteral("Add MQTT Server Data:"),
            [this](QWidget* parent) { return mqttDialog(parent); }));
    }
    list->addWidget(
        new PreferenceTitle(QStringLiteral("MQTT Server Setting :"), sectionFont(this)));
    list->addWidget(card(controls));
}

void PreferenceApplPage::addUtilities(QVBoxLayout* list) {
    list->addWidget(new PreferenceTitle(QStringLiteral("Utilities :"), sectionFont(this)));
    const QString firmware = QStringLiteral("Allow VelmarBox Firmware Update automatically");
    list->addWidget(card({
        new CheckboxPreference(QStringLiteral("Save Messages in WorkPath"),
                               QStringLiteral("local Trace on/off"), key(spk::TRACE_ON_OFF), false,
                               [this] { _state.onTraceCheckbox(); }),
        new CheckboxPreference(firmware, firmware, key(spk::FIRMWARE_PREF_TAG), true, {}),
    }));
}

void PreferenceApplPage::addTraceMemory(QVBoxLayout* list) {
    auto* stepper = new BufferSizeStepper(_state.bufferStepCeilingMb());
    stepper->setObjectName(QStringLiteral("bufferSize"));
    stepper->setAccessibleName(QStringLiteral("Trace Memory Buffer Size"));
    // "1,024.0": the C locale would leave the thousands separator out.
    stepper->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    stepper->setGroupSeparatorShown(true);
    stepper->setDecimals(1);
    stepper->setSingleStep(100);
    stepper->setValue(_state.simpleIntInput());
    stepper->setSuffix(QStringLiteral(" MB"));
    // A value stepped with "-" or "+" (or the arrow keys) is stored at once, so that leaving the
    // page right after keeps it; a typed value only once it is confirmed (Enter, or the focus
    // moving on).
    stepper->setKeyboardTracking(false);
    connect(stepper, &QDoubleSpinBox::valueChanged, this, [this, stepper] {
        if (_state.applyMemoryBuffer(stepper->cleanText()))
            scheduleRebuild();
    });
    auto* available = new QLabel(QStringLiteral("%1 MB from %2 GB <b>Available RAM </b>")
                                     .arg(number_texts::decimal(_state.simpleIntInput(), 1),
                                          number_texts::decimal(_state.availableIntInput(), 2)));
    list->addWidget(
        new PreferenceTitle(QStringLiteral("Trace Memory Buffer Size :"), sectionFont(this)));
    // The stepper takes half of the width.
    auto* stepperRow = new QWidget;
    auto* halves = new QHBoxLayout(stepperRow);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->addWidget(stepper, 1);
    halves->addStretch(1);
    QList<QWidget*> rows{stepperRow, available};
    const auto addNote = [&rows](const std::optional<QString>& note, const QString& name) {
        if (!note)
            return;
        auto* label = new QLabel(*note);
        label->setObjectName(name);
        label->setWordWrap(true);
        rows.append(label);
    };
    addNote(_state.bufferAboveCapNote(), QStringLiteral("bufferAboveCap"));
    addNote(_state.bufferZeroNote(), QStringLiteral("bufferZero"));
    list->addWidget(card(rows));
}

QWidget* PreferenceApplPage::fileField(const QString& label, const QString& hint,
                                       const QString& text,
                                       std::function<void(const QString&)> typed,
                                       std::function<void()> select, bool obscured) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    auto* name = new QLabel(label);
    layout->addWidget(name);
    auto* field = new QLineEdit(text);
    name->setBuddy(field);
    field->setObjectName(label);
    field->setPlaceholderText(hint);
    if (obscured)
        field->setEchoMode(QLineEdit::Password);
    connect(field, &QLineEdit::textEdited, this, std::move(typed));
    layout->addWidget(field, 1);
    auto* button = new QPushButton(QStringLiteral("Select"));
    connect(button, &QPushButton::clicked, this, std::move(select));
    layout->addWidget(button);
    return row;
}

QString PreferenceApplPage::chooseFile(const QString& title, const QString& extension) {
    return _choosers.file ? _choosers.file(title, extension) : QString();
}

void PreferenceApplPage::addSeedKey(QVBoxLayout* list) {
    const QColor primary = palette().color(QPalette::Highlight);
    QList<QWidget*> controls{new SwitchPreference(
        QStringLiteral("Seed/Key"), key(spk::SEED_KEY_PREF_TAG), _state.seedKeyEnabled(),
        QStringLiteral("enable Seed and Key options"), primary, {},
        [this] {
            _state.onSeedKeySwitch(true);
            scheduleRebuild();
        },
        [this] {
            _state.onSeedKeySwitch(false);
            scheduleRebuild();
        })};
    if (_state.seedKeyEnabled()) {
        controls.append(fileField(
            QStringLiteral("Seed/Key DLL:"), QStringLiteral("Select Seed/Key DLL"),
            _state.seedKeyDll(),
            [this](const QString& path) { accepted(_state.typeSeedKeyDll(path)); },
            [this] {
                const QString path =
                    chooseFile(QStringLiteral("Select Seed/Key DLL"), key(LIBRARY_EXTENSION));
                if (!path.isEmpty() && accepted(_state.chooseSeedKeyDll(path)))
                    scheduleRebuild();
            }));
        controls.append(fileField(
            QStringLiteral("Options File:"), QStringLiteral("Select Options File"),
            _state.seedOptions(), [this](const QString& text) { _state.typeSeedOptions(text); },
            [this] {
                const QString path =
                    chooseFile(QStringLiteral("Select Options File"), QStringLiteral(".txt"));
                if (!path.isEmpty() && accepted(_state.chooseSeedOptionsFile(path)))
                    scheduleRebuild();
            },
            true));
        controls.append(new DropdownPreference<QString>(
            QStringLiteral("Security Level"), QStringLiteral("Select Security Level"),
            key(spk::SEED_SECURITY_LEVEL_TAG), _state.securityLevel(), cmd::securityLevels(),
            [this](const QString& entry) { _state.onSecurityLevelChosen(entry); }));
    }
    list->addWidget(new PreferenceTitle(QStringLiteral("Seed/Key :"), sectionFont(this)));
    list->addWidget(card(controls));
}

void PreferenceApplPage::addUdsCallbacks(QVBoxLayout* list) {
    const QColor primary = palette().color(QPalette::Highlight);
    QList<QWidget*> controls{new SwitchPreference(
        QStringLiteral("UDS Diagnose Service Callbacks"), key(spk::UDS_DIAG_SETT_TAG),
        _state.udsCallbacksEnabled(), QStringLiteral("Enable UDS Diagnose Service Callbacks"),
        primary, {},
        [this] {
            _state.onUdsCallbacksSwitch(true);
            scheduleRebuild();
        },
        [this] {
            _state.onUdsCallbacksSwitch(false);
            scheduleRebuild();
        })};
    if (_state.udsCallbacksEnabled()) {
        controls.append(fileField(
            QStringLiteral("UDS Callback DLL:"), QStringLiteral("Select UDS Callback DLL"),
            _state.udsDll(), [this](const QString& path) { accepted(_state.typeUdsDll(path)); },
            [this] {
                const QString path =
                    chooseFile(QStringLiteral("Select UDS Callback DLL"), key(LIBRARY_EXTENSION));
                if (!path.isEmpty() && accepted(_state.chooseUdsDll(path)))
                    scheduleRebuild();
            }));
        controls.append(fileField(
            QStringLiteral("UDS Config File:"), QStringLiteral("UDS Config File"),
            _state.udsConfig(), [this](const QString& path) { _state.typeUdsConfig(path); },
            [this] {
                const QString path =
                    chooseFile(QStringLiteral("Select UDS config File"), QStringLiteral(".json"));
                if (!path.isEmpty() && accepted(_state.chooseUdsConfig(path)))
                    scheduleRebuild();
            }));
    }
    list->addWidget(
        new PreferenceTitle(QStringLiteral("UDS Diagnose Service Callbacks:"), sectionFont(this)));
    list->addWidget(card(controls));
}

void PreferenceApplPage::addNotifications(QVBoxLayout* list) {
    const QColor primary = palette().color(QPalette::Highlight);
    list->addWidget(new PreferenceTitle(QStringLiteral("Notifications :"), sectionFont(this)));
    list->addWidget(card({new SwitchPreference(
        QStringLiteral("Notifications"), key(spk::NOTIFICATION_PREF_TAG), false,
        QStringLiteral("Get notifications when receives messages"), primary, {},
        [this] {
            _state.onNotificationsSwitch();
            openNotificationDialog();
        },
        [this] { _state.onNotificationsSwitch(); })}));
}

void PreferenceApplPage::addTools(QVBoxLayout* list) {
    auto link = [](const QString& title, const QString& desc,
                   PreferenceDialogLink::DialogFactory factory) {
        return new PreferenceDialogLink(title, desc, std::move(factory));
    };
    list->addWidget(new PreferenceTitle(QStringLiteral("Tools :"), sectionFont(this)));
    list->addWidget(card({
        link(QLatin1String(ToolSettings::CONVERTER_PROGRAM_TITLE),
             QStringLiteral("program that converts ARXML to DBC"),
             [this](QWidget* parent) {
                 return textSettingDialog(
                     parent, QLatin1String(ToolSettings::CONVERTER_PROGRAM_TITLE),
                     ToolSettings::converterProgram(), ToolSettings::applyConverterProgram);
             }),
        link(QLatin1String(ToolSettings::SIGNING_TOOL_TITLE),
             QStringLiteral("program that signs VelmarBox firmware"),
             [this](QWidget* parent) {
                 return textSettingDialog(parent, QLatin1String(ToolSettings::SIGNING_TOOL_TITLE),
                                          ToolSettings::signingTool(),
                                          ToolSettings::applySigningTool);
             }),
        link(QLatin1String(seed_key_program::SEED_KEY_PROGRAM_TITLE),
             QStringLiteral("program that computes the key from a seed"),
             [this](QWidget* parent) {
                 return textSettingDialog(
                     parent, QLatin1String(seed_key_program::SEED_KEY_PROGRAM_TITLE),
                     ToolSettings::seedKeyProgram(), ToolSettings::applySeedKeyProgram,
                     key(PROGRAM_EXTENSION));
             }),
        link(QStringLiteral("Firmware signing keys"),
             QStringLiteral("install your VelmarBox signing keys"),
             [this](QWidget* parent) { return signingKeyDialog(parent); }),
        link(QStringLiteral("Update document"), QStringLiteral("address of the update document"),
             [this](QWidget* parent) {
                 return textSettingDialog(parent, QStringLiteral("Update document"),
                                          ToolSettings::updateDocumentUrl(),
                                          ToolSettings::applyUpdateDocumentUrl);
             }),
    }));
}

PreferenceDialog*
PreferenceApplPage::textSettingDialog(QWidget* parent, const QString& title, const QString& text,
                                      std::function<std::optional<QString>(const QString&)> apply,
                                      std::optional<QString> pickExtension) {
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QList<QWidget*> content{heading(title), labelledField(title, text, &field)};
    auto* pick = pickExtension ? new QPushButton(QStringLiteral("Select")) : nullptr;
    if (pick)
        content.append(pick);
    content.append(buttonRow(&ok, true, &cancel));
    auto* dialog = new PreferenceDialog(content, parent);
    if (pick)
        connect(pick, &QPushButton::clicked, dialog, [this, title, field, pickExtension] {
            const QString path = chooseFile(title, *pickExtension);
            if (!path.isEmpty())
                field->setText(path);
        });
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, field, apply] {
        if (accepted(apply(field->text())))
            dialog->accept();
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::signingKeyDialog(QWidget* parent) {
    auto* first = new QPushButton(QStringLiteral("Key for hardware before 03.00"));
    auto* later = new QPushButton(QStringLiteral("Key for hardware 03.00 and later"));
    QPushButton* ok = nullptr;
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("Firmware signing keys")), first, later, buttonRow(&ok, false)},
        parent);
    auto install = [this](bool laterGenerations) {
        const QString path =
            chooseFile(QStringLiteral("Select signing key"), QStringLiteral(".pem"));
        if (!path.isEmpty() && accepted(ToolSettings::installSigningKey(path, laterGenerations)))
            toast(QStringLiteral("signing key installed"));
    };
    connect(first, &QPushButton::clicked, dialog, [install] { install(false); });
    connect(later, &QPushButton::clicked, dialog, [install] { install(true); });
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

void PreferenceApplPage::addLegacy(QVBoxLayout* list) {
    auto* info =
        new PreferenceRow(QStringLiteral("Application Info"), QStringLiteral("get more info"));
    connect(info, &PreferenceRow::tapped, this, [this] {
        auto* about = new ApplicationAboutDialog(QLatin1String(APPLICATION_VERSION), this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    auto* update = new PreferenceRow(QStringLiteral("Check for new version"),
                                     QStringLiteral("look for a newer Velmar"));
    connect(update, &PreferenceRow::tapped, this, &PreferenceApplPage::updateCheckRequested);
    list->addWidget(new PreferenceTitle(QStringLiteral("Legacy :"), sectionFont(this)));
    list->addWidget(card({info, update}));
}

PreferenceDialog* PreferenceApplPage::openDialog(const QString& linkTitle) {
    for (auto* link : findChildren<PreferenceDialogLink*>())
        if (link->title() == linkTitle)
            return link->openDialog();
    return nullptr;
}

PreferenceDialog* PreferenceApplPage::workPathDialog(QWidget* parent) {
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    auto* pick = new QPushButton(QStringLiteral("Select Work folder"));
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("Select Work folder")),
         labelledField(QStringLiteral("Select Work folder"), _state.workPath(), &field), pick,
         buttonRow(&ok, false)},
        parent);
    connect(pick, &QPushButton::clicked, dialog, [this, dialog] {
        _state.markChanged();
        const QString picked =
            _choosers.folder ? _choosers.folder(QStringLiteral("Select Work folder")) : QString();
        if (accepted(_state.choosePickedWorkFolder(picked))) {
            dialog->accept();
            scheduleRebuild();
        }
    });
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, field] {
        if (accepted(_state.applyWorkFolder(field->text()))) {
            dialog->accept();
            scheduleRebuild();
        }
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::boxIpDialog(QWidget* parent) {
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("Enter Valid IP Adress")),
         labelledField(QStringLiteral("Enter Valid Ip Adress"), _state.boxIp(), &field),
         buttonRow(&ok, false)},
        parent);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, field] {
        _state.applyBoxIp(field->text());
        dialog->accept();
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::resetApplicationDialog(QWidget* parent) {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog = new PreferenceDialog({heading(QStringLiteral("Reset All Configurations")),
                                         new QLabel(QStringLiteral("Click Ok to Reset Data")),
                                         buttonRow(&ok, true, &cancel)},
                                        parent);
    closeOnCancel(cancel, dialog);
    // The reset restarts on its own when it is done: leaving the page meanwhile asks for nothing.
    connect(ok, &QPushButton::clicked, dialog, [this, dialog] {
        dialog->accept();
        buildWaitResetDialog();
    });
    return dialog;
}

void PreferenceApplPage::buildWaitResetDialog() {
    // Once started the reset runs to its end, also when the page is left meanwhile: it belongs to
    // the window, and without the page the window's root restarts itself.
    QWidget* window = this->window();
    ResetWaitDialog::buildWaitResetDialog(
        window, _resetWaitMs,
        [page = QPointer(this), window,
         root = QPointer(RestartableRoot::of(this))](const ResetApplication::Outcome& outcome) {
            if (!outcome.completed) {
                const QString problem = QStringLiteral("%1 cannot be deleted").arg(outcome.error);
                if (page) {
                    page->_state.markChanged(); // part of the data may be gone: leaving restarts
                    page->toast(problem);
                } else {
                    ShowToast::showToast(problem, window);
                }
            } else if (page) {
                emit page->restartRequested();
            } else if (root) {
                root->restart();
            }
        });
}

PreferenceDialog* PreferenceApplPage::resetBoxDialog(QWidget* parent) {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog = new PreferenceDialog({heading(QStringLiteral("Reset All VelmarBox")),
                                         new QLabel(QStringLiteral("Click Ok to Reset VelmarBox")),
                                         buttonRow(&ok, true, &cancel)},
                                        parent);
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog] {
        _state.resetBox();
        dialog->accept();
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::isoTpDialog(QWidget* parent) {
    const StatePrefPages::IsoTpIds& ids = _state.isoTpIds();
    QLineEdit* tx0 = nullptr;
    QLineEdit* rx0 = nullptr;
    QLineEdit* tx1 = nullptr;
    QLineEdit* rx1 = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog =
        new PreferenceDialog({heading(QStringLiteral("Add channel 0 Ids :")),
                              labelledField(QStringLiteral("TX0 Diagnose Id :"), ids.tx0, &tx0),
                              labelledField(QStringLiteral("RX0 Diagnose Id :"), ids.rx0, &rx0),
                              heading(QStringLiteral("Add channel 1 Can Id :")),
                              labelledField(QStringLiteral("TX1 Diagnose  Id :"), ids.tx1, &tx1),
                              labelledField(QStringLiteral("RX1 Diagnose Id :"), ids.rx1, &rx1),
                              buttonRow(&ok, true, &cancel)},
                             parent);
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [=, this] {
        if (accepted(_state.applyIsoTpIds({tx0->text(), rx0->text(), tx1->text(), rx1->text()})))
            dialog->accept();
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::linBaudDialog(QWidget* parent) {
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("set LIN Baudrate")),
         labelledField(QStringLiteral("set LIN Baudrate"), _state.linBaud(), &field),
         buttonRow(&ok, true, &cancel)},
        parent);
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, field] {
        accepted(_state.applyLinBaudRate(field->text()));
        dialog->accept();
    });
    return dialog;
}

PreferenceDialog* PreferenceApplPage::localServerDialog(QWidget* parent) {
    QLineEdit* ip = nullptr;
    QLineEdit* port = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("Add Local Server Data :")),
         labelledField(QStringLiteral("Add Ip Adress :"), _state.localServerIp(), &ip),
         labelledField(QStringLiteral("Add Port :"), _state.localServerPort(), &port),
         buttonRow(&ok, true, &cancel)},
        parent);
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [=, this] {
        auto store = [=, this] {
            _state.applyLocalServer(ip->text(), port->text());
            dialog->accept();
        };
        if (StatePrefPages::reachableFromOtherComputers(ip->text()))
            askBeforeOpeningTheRelay(dialog, ip->text(), port->text(), std::move(store));
        else
            store();
    });
    return dialog;
}

void PreferenceApplPage::askBeforeOpeningTheRelay(QDialog* dialog, const QString& ip,
                                                  const QString& port,
                                                  std::function<void()> store) {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* question = new PreferenceDialog(
        {heading(QStringLiteral("Open the relay to the network?")),
         new QLabel(QStringLiteral("%1 is reachable from other computers. The relay asks no "
                                   "password: while this instance publishes, anyone who reaches "
                                   "%1:%2 can read the bus traffic.")
                        .arg(ip, port)),
         buttonRow(&ok, true, &cancel)},
        dialog);
    question->setObjectName(QStringLiteral("relayAddressQuestion"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    closeOnCancel(cancel, question);
    connect(ok, &QPushButton::clicked, question, [question, store = std::move(store)] {
        question->accept();
        store();
    });
    question->open();
}

PreferenceDialog* PreferenceApplPage::mqttDialog(QWidget* parent) {
    const StatePrefPages::MqttFields& mqtt = _state.mqtt();
    QLineEdit* host = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* topic = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* dialog = new PreferenceDialog(
        {heading(QStringLiteral("Add MQTT Server Data :")),
         labelledField(QStringLiteral("Add Ip Adress :"), mqtt.host, &host),
         labelledField(QStringLiteral("Add Port :"), mqtt.port, &port),
         labelledField(QStringLiteral("'Add Username :"), mqtt.user, &user),
         labelledField(QStringLiteral("Add User Password :"), mqtt.password, &password),
         labelledField(QStringLiteral("Add Topic :"), mqtt.topic, &topic),
         buttonRow(&ok, true, &cancel)},
        parent);
    password->setEchoMode(QLineEdit::Password);
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [=, this] {
        if (accepted(_state.applyMqtt(
                {host->text(), port->text(), user->text(), password->text(), topic->text()})))
            dialog->accept();
    });
    return dialog;
}

void PreferenceApplPage::openNotificationDialog() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("notificationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addWidget(heading(QStringLiteral("set message ID:")));
    layout->addWidget(labelledField(QStringLiteral("set message ID to be notified when received"),
                                    _state.notificationId(), &field));
    layout->addWidget(buttonRow(&ok, true, &cancel));
    closeOnCancel(cancel, dialog);
    connect(ok, &QPushButton::clicked, dialog, [this, dialog, field] {
        _state.applyNotificationId(field->text());
        dialog->accept();
    });
    dialog->open();
}

} // namespace velmar
