/*
 * Decodes a fixed-layout record into entries of the settings store, one field after another. A
 * single byte holds a number, a switch or a position in one of the text tables; the words start at
 * offsets 5 to 25, four bytes apart, and are read through box_record. The variant is compared with
 * the stored one before it is written, because the caller has to learn whether it changed.
 */
#include "cards/box_parameters.h"

#include "boxlink/box_record.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "shell/pref_service.h"

#include <QStringList>

#include <array>

namespace velmar::box_parameters {

namespace {

constexpr int KEEP_BYTE = 255;
constexpr quint32 KEEP_WORD = 0xFFFFFFFF;

// The position in a table is the box's code: 3 stores "125KBITS" here. Reordering a table would
// change what the codes mean.
const QStringList CAN_BAUDRATES{"25KBITS",  "50KBITS ", "100KBITS", "125KBITS",
                                "250KBITS", "500KBITS", "800KBITS", "1MBITS"};
const QStringList CAN_FD_BAUDRATES{"CAN DATA 500K", "CAN DATA 833K", "CAN DATA 1M", "CAN DATA 1M5",
                                   "CAN DATA 2M",   "CAN DATA 3M",   "CAN DATA 4M", "CAN DATA 5M",
                                   "CAN DATA 6M7",  "CAN DATA 8M",   "CAN DATA 10M"};
const QStringList PAYLOADS{"CAN_PLSIZE_8",  "CAN_PLSIZE_12", "CAN_PLSIZE_16", "CAN_PLSIZE_20",
                           "CAN_PLSIZE_24", "CAN_PLSIZE_32", "CAN_PLSIZE_48", "CAN_PLSIZE_64"};
const QStringList NOMINAL_BAUDRATES{"CAN 125K", "CAN 250K", "CAN 500K", "CAN 1000K"};

// Expects a code that is not negative, as the lower end is not tested; the caller passes bytes
// widened to 0..255.
void writeTableEntry(const char* key, const QStringList& table, int code) {
    if (code != KEEP_BYTE && code < table.size())
        PrefService::setString(QString::fromLatin1(key), table[code]);
}

// Upper-cases the digits alone, so 0x7e0 becomes "0x7E0"; no zeros are padded in front.
QString hexWord(quint32 word) {
    return QStringLiteral("0x") + QString::number(word, 16).toUpper();
}

// Writes on a real change only: code 1 while on CAN, or code 0 while not on CAN. Any other code,
// 255 included, matches neither case and returns false.
bool applyVariant(int code) {
    const bool isCan = card_settings::variant() == QLatin1String(cards_keys::CAN_VARIANT);
    const char* wanted = nullptr;
    if (code == 1 && isCan)
        wanted = cards_keys::LIN_VARIANT;
    else if (code == 0 && !isCan)
        wanted = cards_keys::CAN_VARIANT;
    if (!wanted)
        return false;
    PrefService::setString(QString::fromLatin1(cards_keys::CAN_LIN), QString::fromLatin1(wanted));
    return true;
}

} // namespace

bool buildVelmarboxPref(const QByteArray& data) {
    if (data.size() < 32)
        return false;
    // Goes through uchar, since a signed char would turn 255 into -1 and miss the keep value.
    const auto byte = [&](int i) { return int(uchar(data[i])); };
    const auto word = [&](int i) { return box_record::readU32(data.constData() + i); };

    const bool restart = applyVariant(byte(0));
    writeTableEntry(cards_keys::CAN_BAUDRATE, CAN_BAUDRATES, byte(1));
    writeTableEntry(cards_keys::CAN_FD_BAUDRATE, CAN_FD_BAUDRATES, byte(2));
    if (byte(3) != KEEP_BYTE)
        PrefService::setBool(QString::fromLatin1(cards_keys::CANFD_PREF_TAG0), byte(3) != 0);
    writeTableEntry(cards_keys::CAN1_FD_PAYLOAD, PAYLOADS, byte(4));
    // The first word decides for all four identifiers. They are stored as one text, such as
    // "0x500/0x501/0x600/0x601", which CardLayoutLoader::getdiagnoseid splits at the slashes
    // again.
    if (word(5) != KEEP_WORD) {
        const QStringList ids{hexWord(word(5)), hexWord(word(9)), hexWord(word(13)),
                              hexWord(word(17))};
        PrefService::setString(QString::fromLatin1(cards_keys::ISOTP_TAG),
                               ids.join(QLatin1Char('/')));
    }
    if (word(21) != KEEP_WORD)
        PrefService::setString(QString::fromLatin1(cards_keys::LIN_BAUDRATE),
                               QString::number(word(21)));
    if (word(25) != KEEP_WORD)
        PrefService::setString(QString::fromLatin1(cards_keys::CONFIGURE_UART_TAG),
                               hexWord(word(25)));
    // The stored number is the byte less 2: byte 2 gives 0, byte 0 gives -2.
    if (byte(29) != KEEP_BYTE)
        PrefService::setInt(QString::fromLatin1(cards_keys::SCHEDULER_ACTIVE), byte(29) - 2);
    writeTableEntry(cards_keys::ISOTP_PAYLOAD, PAYLOADS, byte(30));
    writeTableEntry(cards_keys::CAN_FD_NOMINAL_BAUDRATE, NOMINAL_BAUDRATES, byte(31));
    return restart;
}

} // namespace velmar::box_parameters
