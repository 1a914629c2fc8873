#pragma once

#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QString>
#include <QTextStream>

namespace velmar::home_prefs {

// Short forms for the main page's reads of the settings store.
using velmar::key;

inline bool flag(const char* name, bool fallback) {
    return PrefService::getBool(key(name)).value_or(fallback);
}

inline QString text(const char* name, const QString& fallback) {
    return PrefService::getString(key(name)).value_or(fallback);
}

// A line on the console for what the page cannot show (a failed start of a background part).
inline void console(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace velmar::home_prefs
