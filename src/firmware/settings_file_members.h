#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace velmar::settings_file {

// An exported settings file is a few kilobytes, up to about 2 MiB with the layouts of the largest
// databases in all three variant and channel pairs; a larger file is no settings file.
inline constexpr qint64 MAX_BYTES = 4 * 1024 * 1024;

struct Member {
    QString key;
    // A scalar or a list of texts as the file holds it. A list that holds anything else, or an
    // object, stands for its kind: a list holding one null, an empty object.
    nlohmann::ordered_json value;
};

// The members of a settings file, or why the file is none.
struct Members {
    // In file order; a repeated key once, at its first place, with its last value.
    std::vector<Member> members;
    // Why the file was not read, for the user ("it is not a JSON object"); empty when it was.
    QString refusal;
};

// Reads the JSON object of a settings file (ISO-8859-1 text) member by member, building only what
// a setting can hold, so that the time and memory it takes grow with the file's size alone,
// whatever the file holds; nested deeper than the settings store's own file may be, larger than
// MAX_BYTES, or no regular file (a named pipe, a device), it is refused. Touches no shared state:
// runs on any thread.
Members readMembers(const QString& path);
Members parseMembers(const QByteArray& latin1Text);

} // namespace velmar::settings_file
