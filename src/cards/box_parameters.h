#pragma once

#include <QByteArray>

namespace velmar::box_parameters {

// Writes the box's current bus settings of a box-parameter record (its data bytes 0-31) to the
// settings store; entries holding the keep value (255, or 0xFFFFFFFF for a word) and codes that
// name no entry of their table are left alone. True when byte 0 switched the bus variant, which
// needs a box reset and a restart of the interface.
bool buildVelmarboxPref(const QByteArray& data);

} // namespace velmar::box_parameters
