#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace velmar {

// Where an LDF import puts the stored LIN database it made. The import only switches the
// settings to the new database after storeLinDatabase() returned.
class LdfDatabaseWriter {
public:
    virtual ~LdfDatabaseWriter() = default;
    // Writes the database under `name` and registers the name as the selected LIN database.
    // Throws (leaving what was stored before) when the file cannot be written.
    virtual void storeLinDatabase(const QString& name, const nlohmann::ordered_json& database) = 0;
};

} // namespace velmar
