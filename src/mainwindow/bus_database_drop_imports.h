#pragma once

#include "busdb/import_environment.h"
#include "mainwindow/file_drop_handler.h"

class QObject;

namespace velmar {

// Fills the bus-database members of `actions` (parse_ldf, parse_dbc, buildWaitDialog2,
// openMultipledbc) with the imports of the bus databases: one import flow per dropped file, owned
// by `owner` until it has ended. The other members are left as they are.
void useBusDatabaseImports(DropActions& actions, const ImportEnvironment& environment,
                           QObject* owner);

} // namespace velmar
