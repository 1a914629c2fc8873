/*
 * Turns what the settings page holds, a dropdown entry, a switch state or typed text, into the
 * command text for the box. Dropdown entries are looked up in the fixed lists here, while typed
 * numbers pass through identifierField(), which both isoTpCommand() and linBaudCommand() use for
 * their fixed-width fields. Input that fails a check yields nullopt instead of a partial command.
 * The functions keep no state beyond the lists, which are built on first use and then stay
 * unchanged.
 */
#include "boxlink/box_settings_commands.h"

#include <algorithm>

namespace velmar::BoxSettingsCommands {

namespace {

constexpr int IDENTIFIER_FIELD_WIDTH = 8;

// "Security 1" stands at position 0 and "Security 20" at position 19, so a position sent is one
// less than the level shown.
QStringList securityLevelList() {
    QStringList levels;
    for (int level = 1; level <= 20; ++level)
        levels.append(QStringLiteral("Security %1").arg(level));
    return levels;
}

// The digits after an optional "0x"/"0X".
QString withoutHexPrefix(const QString& text) {
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return text.mid(2);
    return text;
}

bool isHexDigits(const QString& text) {
    // An empty text is refused here, which also turns away a bare "0x" once its prefix is gone.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    return true;
}

} // namespace

const QStringList& busVariants() {
    static const QStringList list{QStringLiteral("CAN Variant"), QStringLiteral("LIN Variant")};
    return list;
}

const QStringList& canBaudRates() {
    // The blank at the end of "50KBITS " belongs to the entry: looking up "50KBITS" without it
    // finds no position and gives no command.
    static const QStringList list{QStringLiteral("25KBITS"),  QStringLiteral("50KBITS "),
                                  QStringLiteral("100KBITS"), QStringLiteral("125KBITS"),
                                  QStringLiteral("250KBITS"), QStringLiteral("500KBITS"),
                                  QStringLiteral("800KBITS"), QStringLiteral("1MBITS")};
    return list;
}

const QStringList& arbitrationBaudRates() {
    static const QStringList list{QStringLiteral("CAN 125K"), QStringLiteral("CAN 250K"),
                                  QStringLiteral("CAN 500K"), QStringLiteral("CAN 1000K")};
    return list;
}

const QStringList& dataBaudRates() {
    // The order is part of what is sent: "CAN DATA 2M" goes out as 4, and an entry inserted before
    // it would shift that number and those after it.
    static const QStringList list{QStringLiteral("CAN DATA 500K"), QStringLiteral("CAN DATA 833K"),
                                  QStringLiteral("CAN DATA 1M"),   QStringLiteral("CAN DATA 1M5"),
                                  QStringLiteral("CAN DATA 2M"),   QStringLiteral("CAN DATA 3M"),
                                  QStringLiteral("CAN DATA 4M"),   QStringLiteral("CAN DATA 5M"),
                                  QStringLiteral("CAN DATA 6M7"),  QStringLiteral("CAN DATA 8M"),
                                  QStringLiteral("CAN DATA 10M")};
    return list;
}

const QStringList& payloadSizes() {
    static const QStringList list{QStringLiteral("CAN_PLSIZE_8"),  QStringLiteral("CAN_PLSIZE_12"),
                                  QStringLiteral("CAN_PLSIZE_16"), QStringLiteral("CAN_PLSIZE_20"),
                                  QStringLiteral("CAN_PLSIZE_24"), QStringLiteral("CAN_PLSIZE_32"),
                                  QStringLiteral("CAN_PLSIZE_48"), QStringLiteral("CAN_PLSIZE_64")};
    return list;
}

const QStringList& relayVariants() {
    static const QStringList list{QStringLiteral("Publish"), QStringLiteral("Subscribe ")};
    return list;
}

const QStringList& securityLevels() {
    static const QStringList list = securityLevelList();
    return list;
}

QString variantCommand(const QString& entry) {
    // The letter depends on the CAN entry standing first in busVariants(); reordering that list
    // would swap the meaning of the two commands.
    return QLatin1String(SET_VARIANT) +
           (entry == busVariants().first() ? QLatin1Char('C') : QLatin1Char('L'));
}

std::optional<QString> positionCommand(const char* word, const QStringList& list,
                                       const QString& entry) {
    // Positions count from 0 and are written without padding: "500KBITS" in canBaudRates() with
    // the word CAN_BAUDRATE gives "CAN_BAUDRATE5".
    const qsizetype position = list.indexOf(entry);
    if (position < 0)
        return std::nullopt;
    return QLatin1String(word) + QString::number(position);
}

QString switchCommand(const char* word, bool on) {
    return QLatin1String(word) + (on ? QLatin1Char('1') : QLatin1Char('0'));
}

std::optional<QString> identifierField(const QString& typed) {
    const QString digits = withoutHexPrefix(typed);
    // The prefix is gone before the length is checked, so "0x" with eight digits still fits, while
    // nine digits are refused even when the first are zeros. "0x7E0" ends up as "000007E0".
    if (!isHexDigits(digits) || digits.size() > IDENTIFIER_FIELD_WIDTH)
        return std::nullopt;
    return digits.rightJustified(IDENTIFIER_FIELD_WIDTH, u'0');
}

std::optional<QString> isoTpCommand(const QStringList& ids) {
    // The fields carry no names or separators, so their number and order alone tell them apart. A
    // complete command is 9 + 4 * 8 = 41 characters.
    if (ids.size() != 4)
        return std::nullopt;
    QString command = QLatin1String(ISOTP_TAG);
    for (const QString& id : ids) {
        const auto field = identifierField(id);
        // One bad identifier drops the whole command, including the fields already appended.
        if (!field)
            return std::nullopt;
        command += *field;
    }
    return command;
}

std::optional<qint64> linBaudRate(const QString& typed) {
    const bool hex = typed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? typed.mid(2) : typed;
    // The characters are checked before the conversion because toLongLong() by itself would also
    // accept a sign or surrounding blanks.
    const bool readable =
        hex ? isHexDigits(digits)
            : !digits.isEmpty() &&
                  std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    if (!readable)
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, hex ? 16 : 10);
    // ok is false when the digits exceed 64 bits, so an overlong number gives nullopt rather than
    // a wrong value.
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> linBaudCommand(const QString& typed) {
    const auto rate = linBaudRate(typed);
    if (!rate || *rate < LIN_BAUD_MIN || *rate > LIN_BAUD_MAX)
        return std::nullopt;
    // The range test uses the number, but the text sent keeps the typed digits and base. The field
    // can still fail after a valid rate: "000019200" reads as 19200 yet has nine digits.
    const auto field = identifierField(typed);
    if (!field)
        return std::nullopt;
    return QLatin1String(LIN_BAUDRATE) + *field;
}

} // namespace velmar::BoxSettingsCommands
