#pragma once

#include "diagnostics/parameter_diagnose.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmar {

// The content of one diagnose service file: the layout and last values of one drawer entry's
// editor. Missing texts read as "null".
struct DiagnoseServiceFileContent {
    QString protocol;     // "UDS" or "RAW_BYTES"; readers ignore it
    QString readService;  // UDS only
    QString writeService; // UDS only
    QString handler;      // raw-bytes protocol only
    QString lengthInBytes;
    bool dataHexFormat = true;
    QList<DiagnoseParamerClass> data;

    // The layout names of the entries, in order.
    QStringList layout() const;
};

// The service files of the diagnose drawer's entries: "<work folder>/Diagnose_Files/<name>.json",
// one JSON object with a fixed key order, written with a two-blank indent as ISO-8859-1 text.
// Entry names come from the user and never lead outside that folder.
namespace DiagnoseServiceFile {

inline constexpr auto NOTE_TEXT = "each data key must  be end with _sigx(x for signal size) and "
                                  "last element must  not end with ,";

// Whether a name can be an entry's file name: not empty, no "/" or "\", not "." or "..".
bool isSafeEntryName(const QString& name);
// The work folder's diagnose folder ("<work folder>/Diagnose_Files/"), from the settings; empty
// while no work folder is set.
QString folder();
// The entry's file path, or nothing for a name that is not safe.
std::optional<QString> pathFor(const QString& entryName);

// Reads and decodes a file as ISO-8859-1 JSON; nothing when it is missing, unreadable or not an
// object.
std::optional<nlohmann::ordered_json> readObject(const QString& path);
// The bytes a file holds for the object: two-blank indent, ISO-8859-1; nothing when a text is not
// ISO-8859-1.
std::optional<QByteArray> encode(const nlohmann::ordered_json& object);
// Writes the encoded object through a temporary file that replaces the old one; false, with a
// console line, when it cannot be encoded or written (the old content stays). `problem`, when
// given, then tells why for the user, naming the file.
bool writeObject(const QString& path, const nlohmann::ordered_json& object,
                 QString* problem = nullptr);

// The content of a file; nothing when the file is unreadable (see DataBlockLayout for the rules)
// or describes an entry above DataBlockLayout::MAX_ENTRY_BITS or a block (the entries or
// "LengthInBytes") above DataBlockLayout::MAX_BLOCK_BYTES. `problem`, when given, then tells why,
// naming the entry.
std::optional<DiagnoseServiceFileContent> read(const QString& path, QString* problem = nullptr);
std::optional<DiagnoseServiceFileContent> fromObject(const nlohmann::ordered_json& object,
                                                     QString* problem = nullptr);
nlohmann::ordered_json toObject(const DiagnoseServiceFileContent& content);
bool write(const QString& path, const DiagnoseServiceFileContent& content);

// What a UDS editor writes when its file does not exist: 50 bytes of 255.
DiagnoseServiceFileContent udsDefault(bool hex);
// What a raw-bytes protocol editor writes when its file does not exist: 50 bytes of 255.
DiagnoseServiceFileContent rawBytesDefault(bool hex, int handler);

} // namespace DiagnoseServiceFile

} // namespace velmar
