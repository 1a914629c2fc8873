#pragma once

#include "busdb/ldf_database_writer.h"

namespace velmar {

// Stores an imported LIN database as an enciphered file in the database folder and registers it
// as the selected LIN database. Without a database folder nothing is stored or registered. The
// name is registered only after the file was written, so a failed write changes nothing.
class LdfStoredDatabaseWriter : public LdfDatabaseWriter {
public:
    // Throws StoredFileError when the file cannot be written.
    void storeLinDatabase(const QString& name, const nlohmann::ordered_json& database) override;
};

} // namespace velmar
