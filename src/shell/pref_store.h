#pragma once

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmar {

// The key-value store beneath PrefService: values in memory, mirrored in one JSON object file.
//
// Several program instances (the main window and secondary windows) share the file. Each keeps
// its own values in memory, but a write never drops what another instance wrote in between: it
// re-reads the file under a lock file and applies only the keys this instance changed.
class PrefStore {
public:
    using Json = nlohmann::ordered_json;

    explicit PrefStore(QString filePath);

    // Reads the file. A file that cannot be parsed is renamed to "<name>.corrupt" and the store
    // starts empty; the returned text then tells the user what happened.
    std::optional<QString> load();

    const Json* find(const QString& key) const;
    QStringList keys() const;

    void set(const QString& key, Json value);
    void remove(const QString& key);
    void clear();

    // Writes the changes since the last flush; false when the file could not be written (the
    // values stay in memory and the next flush tries again).
    bool flush();

    const QString& filePath() const { return _filePath; }

private:
    std::optional<Json> readFile(QString* error) const;

    QString _filePath;
    Json _values = Json::object();
    QSet<QString> _changedKeys;
    bool _cleared = false;
};

} // namespace velmar
