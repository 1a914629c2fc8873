#include "busdb/file_password.h"

#include "busdb/busdb_keys.h"
#include "shell/pref_service.h"

namespace velmar {

namespace {
// The built-in default, chosen once here; installations may set APPL_FILE_PASSWORD instead.
// Files written under one password open only under the same one.
constexpr auto defaultFilePassword = "Velmar-enciphered-files-9Qz4Lt7Wm2Xk5Rb"; // 39 characters
} // namespace

QString filePassword() {
    const std::optional<QString> stored = PrefService::getString(APPL_FILE_PASSWORD);
    return stored && !stored->isEmpty() ? *stored : QString::fromLatin1(defaultFilePassword);
}

} // namespace velmar
