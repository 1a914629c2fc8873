#pragma once

#include <QList>
#include <QString>

namespace velmar {

// The text of a HEX/ASCII snack bar: "HEX : 41-42-0A\nASCII: AB\n" (control characters kept).
QString hexAsciiText(const QList<qint64>& bytes);

} // namespace velmar
