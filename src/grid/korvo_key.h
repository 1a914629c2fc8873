#pragma once

#include <QtGlobal>

namespace velmar {

// A fresh identity for a grid column, row or cell: unique within the process, never reused.
qint64 newKorvoKey();

} // namespace velmar
