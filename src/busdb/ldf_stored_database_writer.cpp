/*
 * Writes an imported LIN database to its enciphered file and then has the LIN registry take up its
 * name. An empty name, like a missing folder, ends the call without an error.
 */
#include "busdb/ldf_stored_database_writer.h"

#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"

namespace velmar {

void LdfStoredDatabaseWriter::storeLinDatabase(const QString& name,
                                               const nlohmann::ordered_json& database) {
    if (DatabaseRegistry::folder().isEmpty() || name.isEmpty())
        return;
    EncipheredJsonFile::write(DatabaseRegistry::filePath(name), database,
                              QStringLiteral("Velmar LDF import"));
    DatabaseRegistry(BusVariant::Lin).registerImport(name);
}

} // namespace velmar
