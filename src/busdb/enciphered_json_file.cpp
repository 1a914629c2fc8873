#include "busdb/enciphered_json_file.h"

#include "busdb/file_password.h"
#include "busdb/json_text_reader.h"
#include "platform/aes_crypt.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace velmar {

std::string EncipheredJsonFile::plainTextToUtf8(const QByteArray& plain) {
    if (plain.size() >= 2) {
        const auto first = static_cast<unsigned char>(plain.at(0));
        const auto second = static_cast<unsigned char>(plain.at(1));
        const bool bigEndian = first == 0xFE && second == 0xFF;
        const bool littleEndian = first == 0xFF && second == 0xFE;
        if (bigEndian || littleEndian) {
            QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE
                                             : QStringConverter::Utf16LE,
                                   QStringConverter::Flag::Default);
            const QString text = decoder.decode(plain.mid(2));
            return text.toStdString();
        }
    }
    // A UTF-8 byte-order mark is not JSON; leave it out.
    if (plain.startsWith("\xEF\xBB\xBF"))
        return plain.mid(3).toStdString();
    return plain.toStdString();
}

std::string EncipheredJsonFile::toText(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json EncipheredJsonFile::parse(const QByteArray& plain) {
    try {
        return parseOrderedJson(plainTextToUtf8(plain));
    } catch (const nlohmann::json::exception& error) {
        throw StoredFileError(
            QStringLiteral("the text is not valid JSON (%1).").arg(error.what()).toStdString());
    }
}

nlohmann::ordered_json EncipheredJsonFile::read(const QString& path) {
    if (!QFileInfo::exists(path))
        throw StoredFileError(
            QStringLiteral("The file %1 does not exist.").arg(path).toStdString());
    QByteArray plain;
    try {
        plain = AesCrypt::readFile(path, filePassword());
    } catch (const AesCryptError& error) {
        throw StoredFileError(error.what());
    }
    try {
        return parse(plain);
    } catch (const StoredFileError& error) {
        throw StoredFileError(
            QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.what()).toStdString());
    }
}

void EncipheredJsonFile::write(const QString& path, const nlohmann::ordered_json& value,
                               const QString& createdBy) {
    try {
        AesCrypt::writeFile(path, QByteArray::fromStdString(toText(value)), filePassword(),
                            createdBy);
    } catch (const AesCryptError& error) {
        throw StoredFileError(error.what());
    }
}

} // namespace velmar
