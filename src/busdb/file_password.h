#pragma once

#include <QString>

namespace velmar {

// The password of every enciphered file of the system: the setting APPL_FILE_PASSWORD, or the
// built-in default of 39 characters when the setting is absent. Read at every use.
QString filePassword();

} // namespace velmar
