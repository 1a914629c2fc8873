#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace velmar {

// The forced dialog "Set Work Directory": explains why a work folder is needed and opens the
// folder picker on "OK". It returns the picked folder, or nothing when the user closed the
// dialog itself; a cancelled picker brings the dialog back.
std::optional<QString> askForWorkFolder(QWidget* parent);

} // namespace velmar
