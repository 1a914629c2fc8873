/*
 * Turns JSON values into enciphered files and back. Reading goes from readPlain, which deciphers
 * the file, through utf8Text, which settles the encoding, to one of two parsers; writing lays the
 * value out with toText and enciphers it in writeText. The overloads without a password fetch
 * filePassword() and pass it on. An AesCryptError or an exception of the JSON library leaves here
 * as StoredFileError.
 */
#include "busdb/enciphered_json_file.h"

#include "busdb/file_password.h"
#include "busdb/json_text_reader.h"
#include "platform/aes_crypt.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmar {

std::string_view EncipheredJsonFile::utf8Text(const QByteArray& plain, std::string& converted) {
    if (plain.size() >= 2) {
        const auto first = static_cast<unsigned char>(plain.at(0));
        const auto second = static_cast<unsigned char>(plain.at(1));
        const bool bigEndian = first == 0xFE && second == 0xFF;
        const bool littleEndian = first == 0xFF && second == 0xFE;
        if (bigEndian || littleEndian) {
            QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE
                                             : QStringConverter::Utf16LE,
                                   QStringConverter::Flag::Default);
            // The mark is cut off before decoding: FF FE 7B 00 7D 00 is little-endian, mid(2)
            // leaves 7B 00 7D 00, and converted receives the two bytes "{}". The view returned
            // points into converted, so the caller must keep that string alive and unchanged while
            // it uses the view.
            const QString text = decoder.decode(plain.mid(2));
            converted = text.toStdString();
            return converted;
        }
    }
    const std::string_view text(plain.constData(), size_t(plain.size()));
    // A UTF-8 byte-order mark is not JSON; leave it out.
    if (text.starts_with("\xEF\xBB\xBF"))
        return text.substr(3);
    return text;
}

std::string EncipheredJsonFile::toText(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Runs the JSON parser `parseText` over deciphered bytes; text that is not JSON is a
// StoredFileError.
template <class Parser>
nlohmann::ordered_json parseWith(const QByteArray& plain, Parser parseText) {
    try {
        // Declared outside the call because the view may point into it while the parser runs.
        std::string converted;
        return parseText(EncipheredJsonFile::utf8Text(plain, converted));
    } catch (const nlohmann::json::exception& error) {
        throw StoredFileError(
            QStringLiteral("the text is not valid JSON (%1).").arg(error.what()).toStdString());
    }
}

// Deciphers the file at `path` and parses it with `parseText`, naming the file in a parse error.
template <class Parser> nlohmann::ordered_json readWith(const QString& path, Parser parseText) {
    // Outside the try block: the errors of readPlain already name the file and would otherwise
    // carry its name twice.
    const QByteArray plain = EncipheredJsonFile::readPlain(path);
    try {
        return parseWith(plain, parseText);
    } catch (const StoredFileError& error) {
        throw StoredFileError(
            QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.what()).toStdString());
    }
}

} // namespace

QByteArray EncipheredJsonFile::readPlain(const QString& path) {
    return readPlain(path, filePassword());
}

// Read, not mapped: a mapped file that shrinks while it is deciphered (one replaced by another
// program, one on a network share) ends the process with a bus error. It is deciphered as it is
// read, so that the container is never held beside the plain text.
QByteArray EncipheredJsonFile::readPlain(const QString& path, const QString& password) {
    if (!QFileInfo::exists(path))
        throw StoredFileError(
            QStringLiteral("The file %1 does not exist.").arg(path).toStdString());
    QFile file(path);
    // Builds the error only when called, so that errorString() describes the failure that has just
    // happened.
    const auto unreadable = [&] {
        return StoredFileError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    };
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    try {
        return AesCrypt::decrypt(file, password);
    } catch (const AesCryptError& error) {
        // Deciphering reads from the file as it goes, so a failed read can surface as an
        // AesCryptError. The file's own error state tells the two apart: when it is set, the read
        // is reported, else the cipher's message.
        if (file.error() != QFileDevice::NoError)
            throw unreadable();
        throw StoredFileError(QStringLiteral("%1: %2")
                                  .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()))
                                  .toStdString());
    }
}

nlohmann::ordered_json EncipheredJsonFile::parse(const QByteArray& plain) {
    return parseWith(plain, [](std::string_view text) { return parseOrderedJson(text); });
}

nlohmann::ordered_json EncipheredJsonFile::read(const QString& path) {
    return readWith(path, [](std::string_view text) { return parseOrderedJson(text); });
}

nlohmann::ordered_json EncipheredJsonFile::readMembers(const QString& path,
                                                       std::span<const std::string_view> members) {
    // The lambda copies the span, not the names. That is enough because the parser runs before
    // readWith returns, so the caller's array need only last for this call.
    return readWith(
        path, [members](std::string_view text) { return parseOrderedJsonMembers(text, members); });
}

void EncipheredJsonFile::write(const QString& path, const nlohmann::ordered_json& value,
                               const QString& createdBy) {
    write(path, value, createdBy, filePassword());
}

void EncipheredJsonFile::write(const QString& path, const nlohmann::ordered_json& value,
                               const QString& createdBy, const QString& password) {
    writeText(path, QByteArray::fromStdString(toText(value)), createdBy, password);
}

void EncipheredJsonFile::writeText(const QString& path, const QByteArray& text,
                                   const QString& createdBy) {
    writeText(path, text, createdBy, filePassword());
}

void EncipheredJsonFile::writeText(const QString& path, const QByteArray& text,
                                   const QString& createdBy, const QString& password) {
    try {
        AesCrypt::writeFile(path, text, password, createdBy);
    } catch (const AesCryptError& error) {
        throw StoredFileError(error.what());
    }
}

} // namespace velmar
