/*
 * Converts one diagnose editor's content between a JSON file and DiagnoseServiceFileContent.
 * Reading runs from readObject, which yields a JSON object, to fromObject, which checks the sizes
 * and decodes the values; writing runs from toObject through encode to writeObject, which replaces
 * the file. The file holds ISO-8859-1 while the JSON library works in UTF-8, so both directions
 * convert through QString. Failures come back as an empty optional or false, and the two default
 * builders supply content where no file exists yet.
 */
#include "diagnostics/diagnose_service_file.h"

#include "diagnostics/diagnostics_keys.h"
#include "platform/file_replace.h"
#include "shell/pref_service.h"
#include "shell/work_folders.h"

#include <QDebug>
#include <QFile>

namespace velmar {

QStringList DiagnoseServiceFileContent::layout() const {
    QStringList names;
    for (const DiagnoseParamerClass& entry : data)
        names.append(DataBlockLayout::layoutName(entry.titelParameterDiagnose));
    return names;
}

namespace DiagnoseServiceFile {

namespace {

using nlohmann::ordered_json;

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

// A key's text form; "null" when absent.
QString textOf(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return QStringLiteral("null");
    // A value that is not a string keeps its JSON spelling, so the number 50 and the string "50"
    // both read as "50".
    return toQString(it->is_string() ? it->get<std::string>() : it->dump());
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

bool isSafeEntryName(const QString& name) {
    // Trimming serves only the emptiness test: a name with blanks around it passes and keeps them
    // in the file name.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

QString folder() {
    // Without a work folder there is no diagnose folder: never fall back to the filesystem root.
    const QString workFolder =
        PrefService::getString(QLatin1String(APPL_WORK_LOCAL_PATH)).value_or(QString());
    return workFolder.isEmpty() ? QString() : WorkFolders::diagnoseFolder(workFolder);
}

std::optional<QString> pathFor(const QString& entryName) {
    if (!isSafeEntryName(entryName) || folder().isEmpty())
        return std::nullopt;
    // No separator is added here, so the folder text has to end with its own slash.
    return folder() + entryName + QStringLiteral(".json");
}

std::optional<ordered_json> readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Each byte maps to exactly one character, so this step cannot fail; toStdString then gives
    // the parser the UTF-8 it needs. The byte 0xFC becomes "ü" and reaches the parser as two
    // bytes.
    const QString text = QString::fromLatin1(file.readAll());
    // The last argument turns exceptions off: a syntax error gives a discarded value, which the
    // next test catches.
    ordered_json object = ordered_json::parse(text.toStdString(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

std::optional<QByteArray> encode(const ordered_json& object) {
    const QString text = QString::fromStdString(object.dump(2));
    for (const QChar c : text) {
        // toLatin1 would lose such a character without reporting it, so one of them rejects the
        // whole object. "ü" (U+00FC) passes, the euro sign (U+20AC) does not.
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

bool writeObject(const QString& path, const ordered_json& object, QString* problem) {
    const auto refuse = [&](const QString& reason) {
        qWarning() << "service file" << path << "not saved:" << reason;
        if (problem)
            *problem = QStringLiteral("The service file %1 cannot be saved: %2").arg(path, reason);
        return false;
    };
    // Encoding is finished before the file is touched, so a text that cannot be encoded leaves the
    // old file in place.
    const auto bytes = encode(object);
    if (!bytes)
        return refuse(QStringLiteral("a text is not ISO-8859-1"));
    const FileReplaceResult written = replaceFileContent(path, *bytes);
    if (!written.written)
        return refuse(written.error);
    return true;
}

std::optional<DiagnoseServiceFileContent> fromObject(const ordered_json& object, QString* problem) {
    const auto refuse = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    DiagnoseServiceFileContent content;
    content.protocol = textOf(object, "PROTOCOL");
    content.readService = textOf(object, "ReadService");
    content.writeService = textOf(object, "WriteService");
    content.handler = textOf(object, "Handler");
    content.lengthInBytes = textOf(object, "LengthInBytes");
    bool numeric = false;
    // Only a decimal number above the limit is refused here. A text such as "null" is not numeric
    // and passes on unchanged.
    if (const qint64 length = content.lengthInBytes.toLongLong(&numeric, 10);
        numeric && length > DataBlockLayout::MAX_BLOCK_BYTES)
        return refuse(QStringLiteral("\"LengthInBytes\" is %1; a block has at most %2 bytes.")
                          .arg(length)
                          .arg(DataBlockLayout::MAX_BLOCK_BYTES));
    // Without this key the default of true stays, and the entry values below are read as
    // hexadecimal.
    if (const auto hex = object.find("data_hex_format"); hex != object.end()) {
        // A wrong type returns without setting `problem`; in this function only the size limits
        // give the user a text.
        if (!hex->is_boolean())
            return std::nullopt;
        content.dataHexFormat = hex->get<bool>();
    }
    const auto data = object.find("data");
    if (data == object.end() || !data->is_object())
        return std::nullopt;
    qint64 bits = 0;
    for (const auto& [key, value] : data->items()) {
        if (!value.is_string())
            return std::nullopt;
        const QString title = toQString(key);
        const int size = DataBlockLayout::entrySize(title);
        if (size > DataBlockLayout::MAX_ENTRY_BITS)
            return refuse(QStringLiteral("The entry \"%1\" has %2 bits; an entry has at most %3.")
                              .arg(title)
                              .arg(size)
                              .arg(DataBlockLayout::MAX_ENTRY_BITS));
        bits += size;
        // Tested after each addition, so the message can name the entry that crosses the limit.
        if (bits / 8 > DataBlockLayout::MAX_BLOCK_BYTES)
            return refuse(QStringLiteral("The block is longer than %1 bytes from the entry \"%2\" "
                                         "on.")
                              .arg(DataBlockLayout::MAX_BLOCK_BYTES)
                              .arg(title));
        bool ok = false;
        // The base comes from data_hex_format, which is why that key is read before the loop. "10"
        // gives 16 in hexadecimal and 10 in decimal; "FF" gives 255 or, in decimal, rejects the
        // file, as does a number beyond 64 bits.
        const qint64 number =
            toQString(value.get<std::string>()).toLongLong(&ok, content.dataHexFormat ? 16 : 10);
        if (!ok)
            return std::nullopt;
        content.data.append({title, number});
    }
    return content;
}

std::optional<DiagnoseServiceFileContent> read(const QString& path, QString* problem) {
    const auto object = readObject(path);
    return object ? fromObject(*object, problem) : std::nullopt;
}

ordered_json toObject(const DiagnoseServiceFileContent& content) {
    const bool uds = content.protocol == QLatin1String(diagnostics_keys::UDS_PROTOCOL);
    // An ordered_json keeps the order of insertion, so the order of the assignments below is the
    // key order in the file.
    ordered_json object = ordered_json::object();
    object["PROTOCOL"] = utf8(content.protocol);
    // The protocol decides which keys are written: UDS gets the two services, any other text gets
    // the handler, and the fields of the other kind are left out even when filled.
    if (uds) {
        object["ReadService"] = utf8(content.readService);
        object["WriteService"] = utf8(content.writeService);
    } else {
        object["Handler"] = utf8(content.handler);
    }
    object["LengthInBytes"] = utf8(content.lengthInBytes);
    object["data_hex_format"] = content.dataHexFormat;
    object["__NOTE__"] = NOTE_TEXT;
    ordered_json data = ordered_json::object();
    // A repeated title keeps the place of its first entry and the value of its last.
    for (const DiagnoseParamerClass& entry : content.data)
        data[utf8(entry.titelParameterDiagnose)] = utf8(
            DataBlockLayout::fileValueText(entry.valueParameterDiagnose, content.dataHexFormat));
    object["data"] = std::move(data);
    return object;
}

bool write(const QString& path, const DiagnoseServiceFileContent& content) {
    // No `problem` is passed on, so the reason for a failure appears only on the console.
    return writeObject(path, toObject(content));
}

namespace {

QList<DiagnoseParamerClass> defaultBytes(bool hex) {
    QList<DiagnoseParamerClass> data;
    for (int i = 0; i < 50; ++i) {
        // The title's number follows the value format: entry 10 is "Byte0A_sig8:" in hexadecimal
        // and "Byte10_sig8:" in decimal. The loop count has to match the "50" that both default
        // builders store as lengthInBytes.
        const QString number =
            hex ? QString::number(i, 16).toUpper().rightJustified(2, QLatin1Char('0'))
                : QString::number(i);
        data.append({QStringLiteral("Byte%1_sig8:").arg(number), 255});
    }
    return data;
}

} // namespace

DiagnoseServiceFileContent udsDefault(bool hex) {
    DiagnoseServiceFileContent content;
    content.protocol = QLatin1String(diagnostics_keys::UDS_PROTOCOL);
    content.readService = QStringLiteral("22F010");
    content.writeService = QStringLiteral("2EF010");
    content.lengthInBytes = QStringLiteral("50");
    content.dataHexFormat = hex;
    content.data = defaultBytes(hex);
    return content;
}

// The service texts stay empty here, which does not reach the file because toObject writes them
// for UDS only.
DiagnoseServiceFileContent rawBytesDefault(bool hex, int handler) {
    DiagnoseServiceFileContent content;
    content.protocol = QLatin1String(diagnostics_keys::RAW_BYTES_PROTOCOL);
    content.handler = QString::number(handler);
    content.lengthInBytes = QStringLiteral("50");
    content.dataHexFormat = hex;
    content.data = defaultBytes(hex);
    return content;
}

} // namespace DiagnoseServiceFile

} // namespace velmar
