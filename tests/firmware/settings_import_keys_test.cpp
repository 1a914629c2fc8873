// Every key the application stores is either taken by a settings import or refused with a
// reason, so that a setting added later cannot be dropped by the import without a word. The keys
// come from the sources: every constant of a key header (a file named *_keys.h), and every
// constant or literal that a PrefService call names as its key.
#include "busdb/dbc_import_flow.h"
#include "firmware/settings_import_reading.h"
#include "firmware/settings_transfer.h"
#include "import_to_its_end.h"

#include "recording_box_sink.h"
#include "shell/pref_service.h"
#include "shell/setting_types.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace velmar;
using namespace velmar::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Constants of the key headers that are no stored setting: box commands and texts, values and
// defaults of settings, members of stored files, and the names the signal chooser is handed.
const QSet<QString> NOT_SETTINGS{
    // Box commands and the texts of the box link.
    "ACTIONS_TASKS",
    "APPL_GREETING",
    "BIG_SEND_MESSAGE",
    "BOX_GREETING",
    "CONFIG_START_SCHEDULER",
    "CONFIG_STATION",
    "INIT_NAD_CHAR",
    "KEY_SEED_COMMAND",
    "LISTEN_ONLY_BUS",
    "MQTT_GREETING",
    "RESET_BOX_VARIANT",
    "RESET_COMMAND",
    "SEND_LIN_MESSAGE",
    "SEND_MESSAGE",
    "SEND_VELMAR_CONFIG",
    "SET_CHANNEL",
    "SLEEP_MESSAGE",
    "SOCKET_SEND_BIG_LIN_MESSAGE",
    "START_SENDING",
    "STOP_ALL_TASKS",
    "WIFI_FIELD_SEPARATOR",
    // Values and defaults.
    "ARXML_CONVERTER_DEFAULT",
    "BOX_AP_DEFAULT_PASSWORD_VALUE",
    "BOX_DEFAULT_ADDRESS_VALUE",
    "BOX_DEFAULT_SSID",
    "CAN_VARIANT",
    "CHANNEL0",
    "CHANNEL1",
    "CHANNEL_CHOICE_DEFAULT",
    "HW_VERSION_DEFAULT",
    "LIGHT_THEME",
    "LIN_VARIANT",
    "LOCAL_SERVER_DEFAULT_IP",
    "LOCAL_SERVER_DEFAULT_PORT",
    "MQTT_DEFAULT_BROKER_ADDRESS",
    "MQTT_DEFAULT_TOPIC",
    "MQTT_VARIANT_PUBLISH",
    "PUBLISH",
    "SECOND_GENERATION_HW_VERSION",
    "SUBSCRIBE",
    "UPDATE_PUBLIC_KEY_DEFAULT",
    "WAS_NOT_OK",
    "WAS_OK",
    // Files, their members and the service protocols.
    "DEMO_CAN_ASSET",
    "DEMO_LIN_ASSET",
    "NAD_DATA_POS_FILE",
    "NAD_LIST_FILE",
    "OBJ_DLC",
    "RAW_BYTES_PROTOCOL",
    "SCHEDULER_LIST_FILE",
    "UDS_PROTOCOL",
    "UDS_SERVICES", // the user library's configuration file's list
    "UDS_SERVICES_FILE",
    "VELMAR_BOX_DATA",
    // The signal chooser's names.
    "SET_GAUGE_ELEMENTS_NAME",
    "SET_PLOT_ELEMENTS_NAME",
};

// Constants that are parts of keys built at run time: the layout keys (variant, channel, element,
// slot) and the UDS service groups ("DIAG_LIST" and the group's number), checked below.
const QSet<QString> KEY_PARTS{"BOTTOM_NAVIGATION_BAR",  "DIAG_LIST",
                              "GAUGE_ELEMENTS",         "ICON_ELEMENTS",
                              "SET_GRID_STAT_ELEMENTS", "SET_PLOT_ELEMENTS"};

struct Constant {
    QString name;
    QString value;
    QString file;
};

QString readSource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The C++ sources under src/, relative path to text.
const std::map<QString, QString>& sources() {
    static const std::map<QString, QString> files = [] {
        std::map<QString, QString> read;
        const QDir root(QStringLiteral(VELMAR_SOURCE_DIR "/src"));
        QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            read[root.relativeFilePath(path)] = readSource(path);
        }
        return read;
    }();
    return files;
}

// The text of a run of adjacent string literals ("a" "b"), escapes read.
QString literalText(const QString& literals) {
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (const QRegularExpressionMatch& match : piece.globalMatch(literals))
        text += match.captured(1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

// Every string constant defined in `text`: `constexpr auto NAME = "..."` or
// `constexpr char NAME[] = "..."`.
QList<Constant> stringConstants(const QString& text, const QString& file) {
    static const QRegularExpression definition(QStringLiteral(
        R"re(constexpr\s+(?:auto|char)\s+(\w+)\s*(?:\[\s*\])?\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re"));
    QList<Constant> constants;
    for (const QRegularExpressionMatch& match : definition.globalMatch(text))
        constants.append({match.captured(1), literalText(match.captured(2)), file});
    return constants;
}

// The first argument of the call whose "(" is at `open`.
QString firstArgument(const QString& text, qsizetype open) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'(' || c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (depth-- == 0)
                return text.mid(open + 1, i - open - 1);
        } else if (c == u',' && depth == 0) {
            return text.mid(open + 1, i - open - 1);
        }
    }
    return {};
}

// Key -> where it was found, for the failure messages.
using Keys = std::map<QString, QString>;

// The constants of the key headers, but those that are no setting or a part of a built key.
Keys keyHeaderConstants() {
    Keys keys;
    for (const auto& [file, text] : sources()) {
        if (!file.endsWith(QLatin1String("_keys.h")))
            continue;
        for (const Constant& constant : stringConstants(text, file))
            if (!NOT_SETTINGS.contains(constant.name) && !KEY_PARTS.contains(constant.name))
                keys.emplace(constant.value, constant.file + u' ' + constant.name);
    }
    return keys;
}

// The keys that a PrefService call names as its first argument: the string literals in it and
// the string constants (of any source) it names. A key built with "+" is one of the families
// checked on their own.
Keys keysNamedAtPrefServiceCalls() {
    std::multimap<QString, QString> constants;
    for (const auto& [file, text] : sources())
        for (const Constant& constant : stringConstants(text, file))
            constants.emplace(constant.name, constant.value);
    static const QRegularExpression call(QStringLiteral(
        R"re(PrefService::(?:get\w*|setString|setBool|setInt|setDouble|setStringList|remove)\s*\()re"));
    static const QRegularExpression token(QStringLiteral(R"re("(?:[^"\\]|\\.)*"|[A-Za-z_]\w*)re"));
    Keys keys;
    for (const auto& [file, text] : sources()) {
        for (const QRegularExpressionMatch& match : call.globalMatch(text)) {
            const QString argument = firstArgument(text, match.capturedEnd() - 1);
            if (argument.contains(u'+'))
                continue;
            const QString where = file + QStringLiteral(": ") + argument.simplified();
            for (const QRegularExpressionMatch& word : token.globalMatch(argument)) {
                const QString found = word.captured();
                if (found.startsWith(u'"')) {
                    keys.emplace(literalText(found), where);
                    continue;
                }
                if (NOT_SETTINGS.contains(found) || KEY_PARTS.contains(found))
                    continue;
                const auto [first, last] = constants.equal_range(found);
                for (auto it = first; it != last; ++it)
                    keys.emplace(it->second, where);
            }
        }
    }
    return keys;
}

Keys storedKeys() {
    Keys keys = keyHeaderConstants();
    keys.merge(keysNamedAtPrefServiceCalls());
    return keys;
}

} // namespace

// A key that is neither taken nor refused is lost by an export and import without a word; one
// that is both is a contradiction in the import's lists.
TEST(SettingsImportKeys, EveryStoredKeyIsImportedOrRefusedWithAReason) {
    const Keys keys = storedKeys();
    // The scan reads the sources: a few keys of every kind show that it found them.
    for (const char* known : {"MEMORY_PREF_TAG", "CAN_BAUDRATE", "SEED_KEY_PROGRAM",
                              "VISUALIZER_PROGRAM", "CAN_DATABASES_SELECTED ", "swVersionStr"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(known))) << known;
    for (const auto& [key, where] : keys) {
        const bool imported = settings_import::isImportable(key);
        const std::optional<QString> refused = settings_import::refusalReason(key);
        EXPECT_TRUE(imported != refused.has_value())
            << "\"" << key.toStdString() << "\" (" << where.toStdString() << ") is "
            << (imported ? "both imported and refused" : "neither imported nor refused")
            << " by the settings import. Take it in the import's known keys, refuse it with a "
               "reason, or, when it is no setting, name it in NOT_SETTINGS here.";
        if (refused)
            EXPECT_FALSE(refused->isEmpty()) << key.toStdString();
    }
}

// The settings table gives every stored key the type its readers take, so that a value of another
// type reads as unset, is set aside at the start and left out of an import.
TEST(SettingsImportKeys, EveryStoredKeyHasItsTypeInTheSettingsTable) {
    for (const auto& [key, where] : storedKeys())
        EXPECT_TRUE(setting_types::of(key).has_value())
            << "\"" << key.toStdString() << "\" (" << where.toStdString()
            << ") has no type in the settings table (src/shell/setting_types.cpp)";
}

// Every slot a layout has, of the variant and channel pairs the application stores layouts under,
// and every group of a services tree are imported; slots and groups beyond what a database and a
// tree hold are left out with their reason, and keys the application never builds are no setting.
TEST(SettingsImportKeys, TheBuiltLayoutAndServiceKeysAreImportedWithinWhatADatabaseHolds) {
    struct Slots {
        const char* element;
        int first;
        int last;
    };
    const Slots layoutSlots[] = {{"ICON_ELEMENTS", 0, 29},
                                 {"GAUGE_ELEMENTS", 0, 5},
                                 {"SET_GRID_STAT_ELEMENTS", 0, 5},
                                 {"BottomNavigationBar", 1, 4},
                                 {"SET_PLOT_ELEMENTS", 0, 8191}};
    for (const char* prefix : {"CAN Variantchannel0", "CAN Variantchannel1", "LIN Variantchannel0"})
        for (const Slots& range : layoutSlots) {
            const auto key = [&](int slot) {
                return QLatin1String(prefix) + QLatin1String(range.element) + QString::number(slot);
            };
            for (const int slot : {range.first, (range.first + range.last) / 2, range.last})
                EXPECT_TRUE(settings_import::isImportable(key(slot))) << key(slot).toStdString();
            EXPECT_FALSE(settings_import::isImportable(key(range.last + 1)));
            EXPECT_FALSE(settings_import::isImportable(key(range.first - 1)));
        }
    EXPECT_EQ(settings_import::refusalReason(u"CAN Variantchannel1SET_PLOT_ELEMENTS8192"_s),
              u"it is a plot slot beyond the 8192 messages of the largest database"_s);
    EXPECT_EQ(settings_import::refusalReason(u"CAN Variantchannel0SET_PLOT_ELEMENTS100000"_s),
              u"it is a plot slot beyond the 8192 messages of the largest database"_s);
    for (const char* never : {"CAN VariantICON_ELEMENTS3", "LIN Variantchannel1ICON_ELEMENTS3",
                              "CAN Variantchannel0ICON_ELEMENTS30",
                              "CAN Variantchannel0SET_PLOT_ELEMENTS01", "DIAG_LIST04"}) {
        EXPECT_FALSE(settings_import::isImportable(QLatin1String(never))) << never;
        EXPECT_EQ(settings_import::refusalReason(QLatin1String(never)), std::nullopt) << never;
    }

    for (const int group : {0, 3, 4, 17, 255})
        EXPECT_TRUE(settings_import::isImportable(QStringLiteral("DIAG_LIST%1").arg(group)));
    EXPECT_EQ(settings_import::refusalReason(u"DIAG_LIST256"_s),
              u"it is a services group beyond the 256 a services tree holds"_s);
}

// The layouts of the largest databases an import takes, in every variant and channel, each plot
// showing sixteen signals: the export, larger than 2 MiB, comes back whole.
TEST(SettingsImportKeys, AnExportOfTheLargestLayoutsComesBackWhole) {
    TemporarySettings settings;
    QTemporaryDir folder;
    const std::pair<const char*, int> elements[] = {{"ICON_ELEMENTS", 30},
                                                    {"GAUGE_ELEMENTS", 6},
                                                    {"SET_GRID_STAT_ELEMENTS", 6},
                                                    {"SET_PLOT_ELEMENTS", 8192}};
    SettingsTransfer::Entries layouts;
    for (const char* prefix : {"CAN Variantchannel0", "CAN Variantchannel1", "LIN Variantchannel0"})
        for (const auto& [element, count] : elements)
            for (int slot = 0; slot < count; ++slot)
                layouts.append({QLatin1String(prefix) + QLatin1String(element) +
                                    QString::number(slot),
                                QString::number(slot) + u"/0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15"_s});
    PrefService::setDefaultValues(layouts);
    RecordingBoxSink box;
    SettingsTransfer transfer(&box);
    const QString path = folder.filePath(QStringLiteral("out.json"));
    ASSERT_TRUE(transfer.exportsetting(path));
    EXPECT_GT(QFileInfo(path).size(), 2 * 1024 * 1024);
    PrefService::clear();
    ASSERT_EQ(importToItsEnd(transfer, path, SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(PrefService::getKeys().size(), layouts.size());
    for (const auto& [key, value] : layouts)
        ASSERT_EQ(PrefService::get(key), value) << key.toStdString();
}

// Exported and imported on the same machine, every setting but the refused ones comes back as it
// was.
TEST(SettingsImportKeys, EverySettingNotRefusedComesBackFromAnExport) {
    TemporarySettings settings;
    QTemporaryDir folder;
    QStringList imported;
    for (const auto& [key, where] : storedKeys())
        if (!settings_import::refusalReason(key))
            imported.append(key);
    ASSERT_FALSE(imported.isEmpty());
    // Each a value of its own, of the type it is read as.
    const auto valueFor = [](const QString& key, qsizetype i) {
        // The bus variant and the channel take their own few texts.
        if (key == u"CAN/LIN"_s)
            return QVariant(u"LIN Variant"_s);
        if (key == u"CAN_CHANNEL"_s)
            return QVariant(u"channel1"_s);
        const std::optional<SettingType> type = setting_types::of(key);
        if (!type)
            return QVariant();
        if (type->includes(SettingKind::Bool))
            return QVariant(i % 2 == 0);
        if (type->includes(SettingKind::Int))
            return QVariant(qlonglong(i));
        if (type->includes(SettingKind::Real))
            return QVariant(i + 0.5);
        if (type->includes(SettingKind::Text))
            return QVariant(QStringLiteral("value%1").arg(i));
        return QVariant(QStringList{QStringLiteral("value%1").arg(i), QStringLiteral("b")});
    };
    for (qsizetype i = 0; i < imported.size(); ++i)
        PrefService::setDefaultValues({{imported[i], valueFor(imported[i], i)}});
    RecordingBoxSink box;
    SettingsTransfer transfer(&box);
    const QString path = folder.filePath(QStringLiteral("out.json"));
    ASSERT_TRUE(transfer.exportsetting(path));
    PrefService::clear();
    ASSERT_EQ(importToItsEnd(transfer, path, SettingsTransfer::Origin::Menu), true);
    for (qsizetype i = 0; i < imported.size(); ++i)
        EXPECT_EQ(PrefService::get(imported[i]), valueFor(imported[i], i))
            << imported[i].toStdString();
}

// A database of more than a hundred messages gives plot slots of three digits: every key the
// application writes at its import is imported, and an export of them comes back whole.
TEST(SettingsImportKeys, EveryKeyWrittenForADatabaseOf120MessagesComesBackFromAnExport) {
    TemporarySettings settings;
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("db")));
    PrefService::setString(QLatin1String(APPL_LOCALPATH), folder.filePath(QStringLiteral("db")));
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), folder.path());
    QByteArray dbc = "VERSION \"\"\n\nBS_:\n\nBU_: Gateway\n\n";
    for (int m = 0; m < 120; ++m)
        dbc += "BO_ " + QByteArray::number(0x100 + m) + " Message_" + QByteArray::number(m) +
               ": 8 Gateway\n SG_ Signal_" + QByteArray::number(m) +
               " : 0|8@1+ (1,0) [0|255] \"\" Gateway\n\n";
    const QString dbcPath = folder.filePath(QStringLiteral("Wide.dbc"));
    QFile file(dbcPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dbc);
    file.close();
    // Imported while the page shows that database: its layout gets a plot slot per message.
    ScriptedImportDialogs dialogs;
    ImportEnvironment env;
    env.dialogs = &dialogs;
    env.writeCommand = [](const QString&) { return false; };
    env.sendList = [](const QByteArray&) { return false; };
    env.loadedMessageCount = 120;
    DbcImportFlow flow(env);
    QSignalSpy finished(&flow, &DbcImportFlow::finished);
    flow.parse_dbc(dbcPath);
    ASSERT_TRUE(waitUntil([&finished] { return !finished.isEmpty(); }));
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    const QStringList written = PrefService::getKeys();
    ASSERT_TRUE(written.contains(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS119")))
        << written.join(QStringLiteral(", ")).toStdString();

    std::map<QString, QVariant> exported;
    for (const QString& key : written) {
        if (settings_import::refusalReason(key))
            continue;
        EXPECT_TRUE(settings_import::isImportable(key)) << key.toStdString();
        exported[key] = PrefService::get(key);
    }
    RecordingBoxSink box;
    SettingsTransfer transfer(&box);
    const QString path = folder.filePath(QStringLiteral("out.json"));
    ASSERT_TRUE(transfer.exportsetting(path));
    const SettingsImportReading reading = settings_import::read(path);
    for (const auto& [why, keys] : reading.leftOut)
        for (const QString& key : keys)
            EXPECT_TRUE(settings_import::refusalReason(key).has_value())
                << key.toStdString() << ": " << why.toStdString();
    PrefService::clear();
    ASSERT_EQ(importToItsEnd(transfer, path, SettingsTransfer::Origin::Menu), true);
    for (const auto& [key, value] : exported)
        EXPECT_EQ(PrefService::get(key), value) << key.toStdString();
}
