/*
 * Builds the configuration message for the box from the stored file of the selected database and
 * brings the settings in line with that file. The path runs from the selection settings through
 * the deciphered JSON to a checked byte list, and settings are written only after that check. A
 * refused request therefore leaves them as they were.
 */
#include "mainwindow/configuration_resender.h"

#include "busdb/busdb_keys.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/layout_file_sync.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "mainwindow/mainwindow_keys.h"
#include "shell/pref_service.h"

#include <QDebug>
#include <QFileInfo>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;
namespace window_keys = mainwindow_keys;

// The byte list under "VelmarBoxData": every entry an integer 0..255.
std::optional<QByteArray> configurationMessage(const Json& file) {
    // A missing key and a value that is not an array are treated alike: there is no message.
    const auto found = file.find(window_keys::VELMAR_BOX_DATA);
    if (found == file.end() || !found->is_array())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(found->size()));
    for (const Json& value : *found) {
        // One bad entry rejects the whole list, since skipping it would shift the bytes behind it
        // and move the channel position. 256, -1 and 1.0 are all refused.
        if (!value.is_number_integer() || value.get<qint64>() < 0 || value.get<qint64>() > 255)
            return std::nullopt;
        bytes.append(char(value.get<qint64>()));
    }
    return bytes;
}

// Entries that are not strings are skipped, so the result can be shorter than the array; a missing
// key gives an empty list.
QStringList texts(const Json& file, const char* key) {
    QStringList list;
    const auto found = file.find(key);
    if (found != file.end() && found->is_array())
        for (const Json& value : *found)
            if (value.is_string())
                list << QString::fromStdString(value.get<std::string>());
    return list;
}

qsizetype entryCount(const Json& file, const char* key) {
    const auto found = file.find(key);
    return found != file.end() && found->is_array() ? qsizetype(found->size()) : 0;
}

// Replaces the settings of one bus variant only. The CAN branch returns early and leaves the node
// and schedule settings alone.
void storeSettings(const Json& file, bool lin) {
    if (!lin) {
        const qsizetype messages = entryCount(file, window_keys::OBJ_DLC);
        PrefService::setString(QString::fromLatin1(cards_keys::PREF_CAN_NUMBER),
                               QString::number(messages));
        // One "1" per message, so the filter list always has as many entries as the count stored
        // above: 3 messages give three.
        PrefService::setStringList(QString::fromLatin1(window_keys::FILTER_PREF),
                                   QStringList(messages, QStringLiteral("1")));
        return;
    }
    const QStringList nodes = texts(file, window_keys::NAD_LIST_FILE);
    PrefService::setStringList(QString::fromLatin1(window_keys::NAD_LIST), nodes);
    const auto position = file.find(window_keys::NAD_DATA_POS_FILE);
    // Without an integer position in the file, the node selected earlier stays selected.
    if (position != file.end() && position->is_number_integer())
        PrefService::setInt(QString::fromLatin1(window_keys::NAD_SELECTED),
                            position->get<qint64>());
    PrefService::setStringList(QString::fromLatin1(window_keys::SCHEDULER_LIST),
                               texts(file, window_keys::SCHEDULER_LIST_FILE));
    // Sized by the list as stored, not by the raw array, so filter and nodes keep equal lengths
    // even when entries were skipped.
    PrefService::setStringList(QString::fromLatin1(window_keys::FILTER_PREF),
                               QStringList(nodes.size(), QStringLiteral("1")));
}

} // namespace

std::optional<QByteArray> ConfigurationResender::prepare(bool hasBoxPort) {
    const bool lin = card_settings::text(CAN_LIN) == QLatin1String(LIN_VARIANT);
    const QString name = card_settings::text(lin ? LIN_DATABASES_SELECTED : CAN_DATABASES_SELECTED);
    const QString folder = card_settings::text(APPL_LOCALPATH);
    if (name.isEmpty() || folder.isEmpty())
        return std::nullopt;
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".json");
    // The port is checked before the file is read, so without one no setting changes.
    if (!QFileInfo::exists(path) || !hasBoxPort)
        return std::nullopt;

    Json file;
    try {
        file = EncipheredJsonFile::read(path);
    } catch (const StoredFileError& error) {
        qWarning() << "configuration request: the stored database cannot be read:" << error.what();
        return std::nullopt;
    }
    // The size must exceed CHANNEL_BYTE because index 20 is overwritten below: 20 bytes are
    // refused, 21 are enough. The byte written is the character '0' or '1', not the number.
    std::optional<QByteArray> message = configurationMessage(file);
    if (!message || message->size() <= CHANNEL_BYTE) {
        qWarning() << "configuration request: the stored database" << name
                   << "holds no configuration message long enough to carry the channel";
        return std::nullopt;
    }
    (*message)[CHANNEL_BYTE] =
        card_settings::text(CAN_CHANNEL, QLatin1String(CHANNEL0)) == QLatin1String(CHANNEL0) ? '0'
                                                                                             : '1';
    storeSettings(file, lin);
    PrefService::setBool(QString::fromLatin1(window_keys::CONFIG_CHANGER), true);
    try {
        // A failure here is only logged. The message is already complete and is still returned.
        LayoutFileSync::initSettingTofile();
    } catch (const StoredFileError& error) {
        qWarning() << "configuration request: layout lists not copied:" << error.what();
    }
    return message;
}

} // namespace velmar
