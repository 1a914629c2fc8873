/*
 * Writes the stored settings to a JSON file, passes chosen files to the import jobs and reports
 * how those ended. An ended import comes in through tellEndedImports, which takes the ones this
 * page may tell; tell or tellEarlierRun then words the summary, and sendBusParameters sends the
 * box one command text. That text is read from the settings store, so it carries what the store
 * holds at that moment. What needs the box waits until boxGreeted, and after leavePage this object
 * tells nothing more.
 */
#include "firmware/settings_transfer.h"

#include "boxlink/box_command_sink.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/box_settings_commands.h"
#include "busdb/busdb_keys.h"
#include "busdb/import_dialogs.h"
#include "firmware/settings_file_keys.h"
#include "firmware/settings_import_summary.h"
#include "platform/file_replace.h"
#include "platform/secret_store.h"
#include "shell/application_version.h"
#include "shell/number_texts.h"
#include "shell/pref_service.h"
#include "shell/setting_names.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <array>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;
namespace sk = settings_file_keys;

constexpr auto NO_FILE_SELECTED = "no file is selected";

// The marker is looked for anywhere in the text, so a protected value inside a longer text counts
// too. One such item marks a whole list, and exportText then leaves out the setting, not just the
// item.
bool holdsProtectedText(const QVariant& value) {
    const auto isProtected = [](const QString& text) {
        return SecretStore::isProtected(text) || text.contains(QLatin1String("vsec1:"));
    };
    if (value.typeId() == QMetaType::QStringList)
        return std::ranges::any_of(value.toStringList(), isProtected);
    return value.typeId() == QMetaType::QString && isProtected(value.toString());
}

// JSON text as ISO-8859-1, one byte per character. A character beyond ISO-8859-1 is written as a
// \u escape of its UTF-16 code unit (one outside the BMP as its surrogate pair), which every JSON
// reader reads back unchanged. JSON's own syntax is ASCII, so such a character only occurs inside
// a string, where an escape may stand for any character.
QByteArray latin1Json(const QString& json) {
    QByteArray bytes;
    bytes.reserve(json.size());
    // U+00E9 becomes the single byte E9, while U+0416 gives the hex digits 416, padded to the four
    // that JSON demands. Going by QChar yields each surrogate on its own, and both lie above 0xFF.
    for (const QChar c : json) {
        if (c.unicode() <= 0xFF)
            bytes.append(char(c.unicode()));
        else
            bytes.append("\\u").append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    }
    return bytes;
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The JSON value of a stored setting; nullopt for a type the file does not carry.
std::optional<Json> jsonOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Json(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Json(value.toLongLong());
    case QMetaType::Double:
        return Json(value.toDouble());
    case QMetaType::QString:
        return Json(utf8(value.toString()));
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QString& item : value.toStringList())
            list.push_back(utf8(item));
        return list;
    }
    default:
        return std::nullopt;
    }
}

// The settings the page applies with the bus parameters it sends the box: those of
// "WRITE_ALL_PARAMETERS" (which the settings page reads when it opens) and the connection type.
const QSet<QString>& appliedWithTheBusParameters() {
    // Built once, on first use. afterRestart keeps these names out of the restart sentence, so the
    // set must not name a setting that writeAllParameters does not send: its pending change would
    // go unmentioned.
    static const QSet<QString> settings = [] {
        QSet<QString> applied;
        for (const char* key :
             {keys::CONNECTION_TYPE, sk::ISOTP_TAG, sk::CAN_FD_BAUDRATE, sk::CAN_BAUDRATE,
              sk::LIN_BAUDRATE, sk::CANFD_PREF_TAG, sk::CAN1_FD_PAYLOAD, sk::ISOTP_PAYLOAD,
              sk::CAN_FD_NOMINAL_BAUDRATE})
            applied.insert(QString::fromLatin1(key));
        return applied;
    }();
    return settings;
}

// The fallback stands in only for a setting without a valid value; a stored empty text is returned
// as it is.
QString text(const char* key, const char* fallback) {
    const QVariant value = PrefService::get(QString::fromLatin1(key));
    return value.isValid() ? value.toString() : QString::fromLatin1(fallback);
}

// The decimal position of the setting among `names`, -1 when absent.
template <std::size_t N>
QString position(const char* key, const char* fallback, const std::array<const char*, N>& names) {
    // A stored text that matches no name gives -1, not the fallback's position. For CAN_BAUDRATE
    // an absent setting falls back to "500KBITS" and gives 5.
    const QString value = text(key, fallback);
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i]))
            return QString::number(i);
    return QStringLiteral("-1");
}

// The command carries the index, not the name, so the order matters: "CAN_PLSIZE_20" goes out as
// 3. An inserted entry would shift every later one.
constexpr std::array<const char*, 8> payloadNames{"CAN_PLSIZE_8",  "CAN_PLSIZE_12", "CAN_PLSIZE_16",
                                                  "CAN_PLSIZE_20", "CAN_PLSIZE_24", "CAN_PLSIZE_32",
                                                  "CAN_PLSIZE_48", "CAN_PLSIZE_64"};

} // namespace

SettingsTransfer::SettingsTransfer(BoxCommandSink* box, std::shared_ptr<SettingsImports> imports,
                                   QObject* parent)
    : QObject(parent), _box(box),
      _imports(imports ? std::move(imports) : std::make_shared<SettingsImports>()) {
    connect(_imports.get(), &SettingsImports::ended, this, &SettingsTransfer::tellEndedImports);
    // An import chosen on the page before this one that ended meanwhile: told once this page has
    // its place in the window.
    QTimer::singleShot(0, this, &SettingsTransfer::tellEndedImports);
}

// tellEndedImports compares an import's starter with this, so the pointer must not stay behind
// once the page has gone; an import without a starter is one the next page may tell. Callbacks
// still in _done are dropped uncalled.
SettingsTransfer::~SettingsTransfer() {
    _imports->disown(this);
}

void SettingsTransfer::leavePage() {
    // Never set back: from here tellEndedImports returns at once, also for the call the
    // constructor queued, so callbacks still in _done stay uncalled even while this object lives.
    _leaving = true;
    _imports->disown(this);
}

QString SettingsTransfer::defaultFileName() {
    return QStringLiteral("preferences_v%1.json").arg(QLatin1String(APPLICATION_VERSION));
}

QByteArray SettingsTransfer::exportText() {
    Json object = Json::object();
    // The store's keys are distinct: each member is appended, where a lookup by key would search
    // every member before it.
    auto& members = object.get_ref<Json::object_t&>();
    for (const QString& key : PrefService::getKeys()) {
        const QVariant value = PrefService::get(key);
        // A setting skipped here, or below because jsonOf has no form for its type, is missing
        // from the file without any message to the user.
        if (!settings_import::isExported(key) || holdsProtectedText(value))
            continue;
        if (std::optional<Json> json = jsonOf(value))
            members.emplace_back(utf8(key), std::move(*json));
    }
    return latin1Json(QString::fromStdString(object.dump()));
}

bool SettingsTransfer::exportsetting(const QString& path) {
    if (path.isEmpty()) {
        emit toastRequested(QString::fromLatin1(NO_FILE_SELECTED), MESSAGE_MS);
        return false;
    }
    const FileReplaceResult written = replaceFileContent(path, exportText());
    if (!written.written) {
        emit messageRequested(QStringLiteral("Settings export"),
                              QStringLiteral("The settings file %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(path), written.error));
        return false;
    }
    return true;
}

void SettingsTransfer::importsetting(ImportDialogs& dialogs) {
    const QString path = dialogs.getFilePathAppl(QStringLiteral("select a preference json File"),
                                                 {QStringLiteral(".json")});
    if (path.isEmpty())
        emit toastRequested(QString::fromLatin1(NO_FILE_SELECTED), MESSAGE_MS);
    else
        importFile(path, Origin::Menu);
}

void SettingsTransfer::importFile(const QString& path, Origin origin,
                                  std::function<void(bool)> done) {
    const quint64 id = _imports->start(path, origin, this);
    if (done)
        _done.insert(id, std::move(done));
}

void SettingsTransfer::boxGreeted() {
    _boxGreeted = true;
    tellEndedImports();
}

void SettingsTransfer::tellEndedImports() {
    if (_leaving)
        return;
    // The bus parameters go to this page's box once the box can take them.
    const bool boxTakes = !_box || _boxGreeted;
    // Before the greeting an earlier run may be told only if it brings nothing for the box: no
    // import left out and every listed one unread. This mirrors the condition under which
    // tellEarlierRun sends, so the two must change together, or a box that has not greeted gets
    // the command.
    const auto tellsEarlierRun = [boxTakes](const SettingsImports::EarlierRun& earlier) {
        return boxTakes || (earlier.leftOut == 0 &&
                            std::ranges::all_of(earlier.imports, &SettingsImports::Ended::notRead));
    };
    if (const std::optional<SettingsImports::EarlierRun> earlier =
            _imports->takeOfEarlierRun(tellsEarlierRun))
        tellEarlierRun(*earlier);
    // An import chosen here is told without waiting for the greeting; one that another page still
    // owns is left to that page.
    const auto tellsHere = [this, boxTakes](const SettingsImports::Ended& ended) {
        if (ended.starter)
            return ended.starter == this;
        // Chosen on a page that has gone; a refusal has nothing for the box.
        return !ended.reading.refusal.isEmpty() || boxTakes;
    };
    while (std::optional<SettingsImports::Ended> ended = _imports->takeEnded(tellsHere)) {
        const bool whole = tell(*ended);
        // QHash::take removes the entry it returns, so a callback runs at most once, after the
        // summary was emitted. For an id without one it returns an empty function, which the test
        // skips.
        if (std::function<void(bool)> done = _done.take(ended->id))
            done(whole);
    }
}

bool SettingsTransfer::tell(const SettingsImports::Ended& ended) {
    const QString fileName = QFileInfo(ended.path).fileName();
    const SettingsImportReading& reading = ended.reading;
    if (!reading.refusal.isEmpty()) {
        const QString refusal =
            QStringLiteral("%1 was not imported: %2").arg(fileName, reading.refusal);
        // Chosen on a page that has gone: the new page's own toasts would hide a toast before it
        // is read.
        if (ended.starter == this)
            emit toastRequested(refusal, REFUSAL_MS);
        else
            emit messageRequested(QStringLiteral("Settings import"), refusal);
        return false;
    }
    // The summary goes out before the restart request, because the restart rebuilds the page that
    // has to receive it.
    if (!_box) {
        emit imported(ended.cameBack + QStringLiteral("\n\nThe page is built again with them."),
                      {ended.id});
        emit softRestartRequested();
        return true;
    }
    const Sent sent = sendBusParameters(ended.origin, ended.changed);
    emit imported(ended.cameBack + sent.text, {ended.id});
    return sent.reached;
}

void SettingsTransfer::tellEarlierRun(const SettingsImports::EarlierRun& earlier) {
    QList<quint64> ids;
    QStringList told;
    const SettingsImports::Ended* latestStored = nullptr;
    qsizetype stored = 0;
    for (const SettingsImports::Ended& import : earlier.imports) {
        ids.append(import.id);
        if (import.notRead) {
            told << QStringLiteral("%1 was not imported: the program ended before it had read "
                                   "the file.")
                        .arg(QFileInfo(import.path).fileName());
            continue;
        }
        told << import.cameBack;
        latestStored = &import;
        ++stored;
    }
    // Prepended here because the number is known only after the loop. Unread imports do not count:
    // two listed imports, one of them unread, get the singular text.
    if (stored > 0)
        told.prepend(stored == 1 ? QStringLiteral("This settings file was imported when the "
                                                  "program last ran, and the program ended "
                                                  "before it could say so:")
                                 : QStringLiteral("These settings files were imported when the "
                                                  "program last ran, and the program ended "
                                                  "before it could say so:"));
    if (earlier.leftOut > 0)
        told << (earlier.leftOut == 1
                     ? QStringLiteral("1 earlier import is not listed: the program keeps the "
                                      "latest %1.")
                           .arg(SettingsImports::MAX_UNTOLD)
                     : QStringLiteral("%1 earlier imports are not listed: the program keeps the "
                                      "latest %2.")
                           .arg(number_texts::count(earlier.leftOut))
                           .arg(SettingsImports::MAX_UNTOLD));
    // Imports left out of the list also make the box get the parameters, even when no listed one
    // was stored; Origin::Menu then stands in. The empty list of changes keeps the restart
    // sentence out.
    QString summary = told.join(QStringLiteral("\n\n"));
    // The page was built with the settings they stored: the box gets them once.
    if (stored > 0 || earlier.leftOut > 0)
        summary +=
            _box ? sendBusParameters(latestStored ? latestStored->origin : Origin::Menu, {}).text
                 : QStringLiteral("\n\nThe box did not get the bus parameters: this page "
                                  "has no link to a box.");
    emit imported(summary, ids);
}

// Needs a non-null _box, which both callers test first. The command covers the stored settings as
// a whole, so values the import did not change are sent as well.
SettingsTransfer::Sent SettingsTransfer::sendBusParameters(Origin origin,
                                                           const QStringList& changed) {
    const std::optional<QString> command = writeAllParameters(origin);
    // Nothing is sent in this case, and the empty set makes afterRestart count every change. Both
    // texts go into one arg call, so a "%2" inside the stored tag is not taken for a placeholder.
    if (!command)
        return {QStringLiteral("\n\nThe box did not get the bus parameters: \"%1\" under %2 holds "
                               "fewer than four identifiers.")
                        .arg(text(sk::ISOTP_TAG, ""),
                             setting_names::of(QString::fromLatin1(sk::ISOTP_TAG))) +
                    afterRestart(changed, {}),
                false};
    emit connectionTypeChanged(
        PrefService::get(QString::fromLatin1(keys::CONNECTION_TYPE)).toLongLong());
    const bool sent = _box->sendList(command->toLatin1());
    // Only a command that was sent takes the bus settings off the restart list; after a failed
    // send they count with the rest.
    return {(sent ? QStringLiteral("\n\nThe box got the bus parameters.")
                  : QStringLiteral("\n\nThe bus parameters did not reach the box: its link "
                                   "is closed.")) +
                afterRestart(changed, sent ? appliedWithTheBusParameters() : QSet<QString>()),
            sent};
}

QString SettingsTransfer::afterRestart(const QStringList& changed,
                                       const QSet<QString>& applied) const {
    // The first ones named and the rest counted, not copied: an import may change tens of
    // thousands of layout slots.
    QStringList later;
    qsizetype count = 0;
    for (const QString& key : changed) {
        if (applied.contains(key))
            continue;
        // Names stop at LISTED_NAMES while the count goes on, so listedByName gets the full
        // number. Three changes, one of them applied, give a count of 2.
        if (later.size() < settings_import_summary::LISTED_NAMES)
            later.append(key);
        ++count;
    }
    if (count == 0)
        return {};
    // The settings page lies over the app bar.
    const QString where =
        _appBarCovered && _appBarCovered()
            ? QStringLiteral("leave the settings page, then \"restart application\" in the app bar")
            : QStringLiteral("\"restart application\" in the app bar");
    return QStringLiteral(" These take effect after a restart (%1): %2.")
        .arg(where, settings_import_summary::listedByName(later, count));
}

// Fields follow each other in a fixed order without a separator, each as its name and then its
// value: "CAN DATA 2M" is sent as CAN_FD_BAUDRATE4.
std::optional<QString> SettingsTransfer::writeAllParameters(Origin origin) {
    QString command = QStringLiteral("WRITE_ALL_PARAMETERS");

    const QString variant = text(CAN_LIN, CAN_VARIANT);
    const QByteArray variantCommand =
        QByteArray("SET_VARIANT") + (variant == QLatin1String(CAN_VARIANT) ? "C" : "L");
    QStringList codes;
    // The variant goes out as the decimal codes of its characters: "SET_VARIANTC" becomes [83, 69,
    // 84, 95, 86, 65, 82, 73, 65, 78, 84, 67].
    for (const char c : variantCommand)
        codes.append(QString::number(int(c)));
    command += u'[' + codes.join(QStringLiteral(", ")) + u']';

    // Upper-case hexadecimal without a prefix, so 10 is sent as CONNECTION_TYPEA. An absent
    // setting reads as 0.
    command += QStringLiteral("CONNECTION_TYPE") +
               QString::number(
                   PrefService::get(QString::fromLatin1(keys::CONNECTION_TYPE)).toLongLong(), 16)
                   .toUpper();

    const QString isoTpTag = text(sk::ISOTP_TAG, "0x500/0x501/0x500/0x501");
    if (isoTpTag.contains(u'/')) {
        // Empty parts are kept, so "a//b/c" has four and goes on to isoTpCommand, while "a/b/c"
        // has three and stops the whole command. Parts after the fourth are ignored.
        const QStringList parts = isoTpTag.split(u'/');
        if (parts.size() < 4)
            return std::nullopt;
        // Identifiers the box could not read leave the field out, as a tag without "/" does.
        command += BoxSettingsCommands::isoTpCommand(parts.mid(0, 4)).value_or(QString());
    }

    command += QStringLiteral("CAN_FD_BAUDRATE") +
               position<11>(sk::CAN_FD_BAUDRATE, "CAN DATA 500K",
                            {"CAN DATA 500K", "CAN DATA 833K", "CAN DATA 1M", "CAN DATA 1M5",
                             "CAN DATA 2M", "CAN DATA 3M", "CAN DATA 4M", "CAN DATA 5M",
                             "CAN DATA 6M7", "CAN DATA 8M", "CAN DATA 10M"});
    command += QStringLiteral("CAN_BAUDRATE") +
               position<8>(sk::CAN_BAUDRATE, "500KBITS",
                           {"25KBITS", "50KBITS ", "100KBITS", "125KBITS", "250KBITS", "500KBITS",
                            "800KBITS", "1MBITS"});

    // A rate that does not read or lies out of range leaves the field out.
    command +=
        BoxSettingsCommands::linBaudCommand(text(sk::LIN_BAUDRATE, "19200")).value_or(QString());

    command += QStringLiteral("CANFD_PREF_TAG") + text(sk::CANFD_PREF_TAG, "0");

    // An unknown name gives -1. For an import from the menu that becomes 0, the position of
    // CAN_PLSIZE_8; other origins send -1, as the isoTp_payload field does for every origin.
    QString payload = position<8>(sk::CAN1_FD_PAYLOAD, "CAN_PLSIZE_8", payloadNames);
    if (payload == QLatin1String("-1") && origin == Origin::Menu)
        payload = QStringLiteral("0");
    command += QStringLiteral("CAN1_FD_payload") + payload;
    command += QStringLiteral("isoTp_payload") +
               position<8>(sk::ISOTP_PAYLOAD, "CAN_PLSIZE_8", payloadNames);
    command += QStringLiteral("CAN_FD_Nominal_BAUDRATE") +
               position<4>(sk::CAN_FD_NOMINAL_BAUDRATE, "CAN 125K",
                           {"CAN 125K", "CAN 250K", "CAN 500K", "CAN 1000K"});
    return command;
}

} // namespace velmar
