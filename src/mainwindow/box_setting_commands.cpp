/*
 * Builds the command texts for the box and checks the user input that goes into them. Each builder
 * puts a key before its argument, and numbers pass through hex(). parseNad() and
 * isValidActionName() have to be called before the matching builders, which do not check their
 * arguments.
 */
#include "mainwindow/box_setting_commands.h"

#include "mainwindow/box_setting_keys.h"

namespace velmar::box_setting_commands {

namespace {

namespace command_keys = box_setting_keys;

// Pads with zeros up to `digits` but never cuts: hex(10, 2) gives "0A", while hex(256, 2) gives
// "100".
QString hex(qint64 value, int digits = 0) {
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString listenOnlyBus(int modeIndex, bool standalone) {
    return QLatin1String(command_keys::LISTEN_ONLY_BUS) + hex(modeIndex) +
           (standalone ? QLatin1Char('1') : QLatin1Char('0'));
}

QString connectionType(int connectionIndex) {
    return QLatin1String(command_keys::CONNECTION_TYPE) + hex(connectionIndex);
}

QString setChannel(const QString& channel) {
    return QLatin1String(command_keys::SET_CHANNEL) + channel;
}

QString startScheduler(int table) {
    // Table 0 is sent as "02" and table 3 as "05", so no table from 0 up can produce the "00" that
    // stops the scheduler.
    return QLatin1String(command_keys::CONFIG_START_SCHEDULER) + hex(table + 2, 2);
}

QString stopScheduler() {
    return QLatin1String(command_keys::CONFIG_START_SCHEDULER) + QLatin1String("00");
}

QString initNadChar(int nad) {
    return QLatin1String(command_keys::INIT_NAD_CHAR) + hex(nad, 2);
}

QString actionsTasks(const QStringList& names) {
    // The names "a" and "b" give "a", a line break and "b0" after the key.
    return QLatin1String(command_keys::ACTIONS_TASKS) + names.join(QLatin1Char('\n')) +
           QLatin1Char('0');
}

QString actionsSelected(int position) {
    // Positions are sent counted from 1: position 0 becomes "0001" and position 9 becomes "000A".
    return QLatin1String(command_keys::ACTIONS_SELECTED) + hex(position + 1, 4);
}

std::optional<int> parseNad(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Eight hexadecimal digits fit easily into 64 bits, so the conversion below cannot overflow.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    // toLongLong() alone would also take a sign or a second "0x", so each character is checked
    // first.
    for (const QChar c : digits) {
        const bool hexDigit =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hexDigit)
            return std::nullopt;
    }
    const qint64 value = digits.toLongLong(nullptr, 16);
    return value <= 0xFF ? std::optional<int>(int(value)) : std::nullopt;
}

std::optional<int> nadOfEntry(const QString& entry) {
    // The first ": " separates label and number: "Door: 0x2A" gives 42, and a plain "0x2A" gives
    // the same.
    const qsizetype separator = entry.indexOf(QLatin1String(": "));
    return parseNad(separator < 0 ? entry : entry.mid(separator + 2));
}

bool isValidActionName(const QString& name) {
    // actionsTasks() separates names by line breaks, so a break inside a name would turn it into
    // two. Blanks around a name are accepted and kept.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

} // namespace velmar::box_setting_commands
