#pragma once

#include <QString>

namespace velmar::card_settings {

// Settings as the cards read them: the default when the key is absent or holds another type.
QString text(const char* key, const QString& fallback = {});
QString text(const QString& key, const QString& fallback = {});
bool flag(const char* key, bool fallback);
// A text or a number setting read as a decimal integer; `fallback` when absent or not a number.
qint64 number(const char* key, qint64 fallback);

// The bus variant ("CAN Variant" when unset) and the channel ("channel0" when unset, and always
// for a variant other than "CAN Variant").
QString variant();
QString channel();

} // namespace velmar::card_settings
