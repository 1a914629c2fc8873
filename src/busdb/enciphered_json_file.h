#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <span>
#include <stdexcept>
#include <string_view>

namespace velmar {

// Raised when an enciphered JSON file cannot be read or written; what() is meant for the user.
class StoredFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON text kept in an AES Crypt container under the system's file password (filePassword()).
// Keys keep their order; the text is written with two blanks of indentation per level, UTF-8.
class EncipheredJsonFile {
public:
    // Deciphers and parses the file. Throws StoredFileError for a missing or unreadable file, a
    // wrong password, a damaged container or text that is not JSON.
    static nlohmann::ordered_json read(const QString& path);
    // The same, but of the stored object only the top-level members named are kept: the whole
    // text is still deciphered and checked, without building the parts the caller does not need.
    static nlohmann::ordered_json readMembers(const QString& path,
                                              std::span<const std::string_view> members);

    // Writes the file through a temporary file renamed over the old one; the old file stays
    // intact when writing fails. createdBy names the writing component ("CREATED_BY").
    // Throws StoredFileError.
    static void write(const QString& path, const nlohmann::ordered_json& value,
                      const QString& createdBy);
    // The same with the password given, for workers, which must not read the settings store.
    static void write(const QString& path, const nlohmann::ordered_json& value,
                      const QString& createdBy, const QString& password);

    // Writes JSON text already laid out as toText lays it out, the same way as write.
    static void writeText(const QString& path, const QByteArray& text, const QString& createdBy);
    static void writeText(const QString& path, const QByteArray& text, const QString& createdBy,
                          const QString& password);

    // The deciphered bytes of the file, for a caller with its own reader of the text. Throws
    // StoredFileError for a missing or unreadable file, a wrong password or a damaged container.
    static QByteArray readPlain(const QString& path);
    // The same with the password given.
    static QByteArray readPlain(const QString& path, const QString& password);

    // Parses deciphered bytes (see utf8Text) as JSON; throws StoredFileError.
    static nlohmann::ordered_json parse(const QByteArray& plain);

    // Deciphered bytes as UTF-8 text: UTF-16 (big- or little-endian) when they start with the
    // byte-order mark FE FF or FF FE, UTF-8 otherwise, a UTF-8 byte-order mark left out. The view
    // is of plain itself, or of converted for UTF-16 text.
    static std::string_view utf8Text(const QByteArray& plain, std::string& converted);

    // The JSON text as written: two-blank indentation, UTF-8.
    static std::string toText(const nlohmann::ordered_json& value);
};

} // namespace velmar
