/*
 * Decodes CAN signal bits into the text a card shows and checks that text against values worked
 * out by hand. A field comes either from cursorField, which gives it a start bit and width, or
 * from dbcSignals, which parses it from a DBC file; both then go through text, which chains
 * cardValue and toText. The bit extractors and sign extension are also tested directly, so a wrong
 * bit order can be told from a scaling or formatting error. The parameterised suite at the end
 * runs the whole chain on real signal definitions.
 */
#include "cards/signal_decoder.h"

#include "card_test_model.h"
#include "support/testdata.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace velmar;
using namespace velmar::signal_decoder;
using velmar::test::bytes;

namespace {

// The field has no position, so its bits are read from cursorBit upwards in little-endian order:
// 2C 01 over 16 bits is 0x012C, 300. Scaling stays unset unless the test assigns it.
CardField cursorField(int cursorBit, int width) {
    CardField field;
    field.cursorBit = cursorBit;
    field.width = width;
    return field;
}

// The field's width goes to toText as well, because it decides the zero padding: 15 in an 8-bit
// field is "0F" in hexadecimal.
QString text(const CardField& field, const QByteArray& data, Notation notation = Notation::Decimal,
             bool raw = false) {
    return cardValue(field, data, raw).toText(notation, field.width);
}

// The signals of a real DBC file with their start bit, length, byte order, sign, scaling and
// range, read from its " SG_" lines.
QHash<QString, CardField> dbcSignals(const QString& fileName) {
    QFile file(QStringLiteral(VELMAR_TESTDATA_DIR "/dbc/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    // The name must be followed directly by " : ", so lines with a multiplexer mark between the
    // two don't match and are skipped.
    static const QRegularExpression line(
        QStringLiteral(R"(SG_ (\w+) : (\d+)\|(\d+)@([01])([+-]) \(([^,]+),([^)]+)\) )"
                       R"(\[([^|]+)\|([^\]]+)\])"));
    QHash<QString, CardField> result;
    // Latin-1 maps every byte to a character, so a degree sign in a unit can't spoil the decoding
    // of the file.
    for (const QString& text : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        CardField field;
        field.name = match.captured(1);
        field.width = match.captured(3).toInt();
        // Byte order 0 means big-endian and a minus sign means signed: 7|12@0- gives start bit 7,
        // 12 bits, true, true.
        field.position = SignalPosition{match.captured(2).toInt(), field.width,
                                        match.captured(4) == QLatin1String("0"),
                                        match.captured(5) == QLatin1String("-")};
        // Minimum and maximum are both set here, so a DBC range of [0|0] arrives as two zeros and
        // not as absent limits.
        field.scaling = SignalScaling{match.captured(6).toDouble(), match.captured(7).toDouble(),
                                      match.captured(8).toDouble(), match.captured(9).toDouble()};
        result.insert(field.name, field);
    }
    return result;
}

} // namespace

TEST(SignalDecoder, ConsecutiveFieldsFromBitZero) {
    const QByteArray data = bytes({0x21, 0x43});
    EXPECT_EQ(littleEndianBits(data, 0, 4), 1u);
    EXPECT_EQ(littleEndianBits(data, 4, 4), 2u);
    EXPECT_EQ(littleEndianBits(data, 8, 8), 0x43u);
    // Little-endian, the two bytes form 0xBCA0; dropping the low four bits leaves 0xBCA, so a
    // field may cross a byte boundary.
    EXPECT_EQ(littleEndianBits(bytes({0xA0, 0xBC}), 4, 12), 0xBCAu);
    // Bits beyond the data read as 0.
    EXPECT_EQ(littleEndianBits(bytes({0xFF}), 4, 12), 0xFu);
}

TEST(SignalDecoder, ScalingKeepsTheFraction) {
    CardField field = cursorField(0, 8);
    field.scaling = SignalScaling{0.5, -40, std::nullopt, std::nullopt};
    // 100 * 0.5 - 40 = 10, shown without a decimal point because nothing is left after it.
    EXPECT_EQ(text(field, bytes({100})), "10");
    field.scaling = SignalScaling{0.1, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(text(field, bytes({25})), "2.5");
    // 3 * 0.1 in double arithmetic is slightly above 0.3, so the text has to be rounded to hide
    // the binary error.
    EXPECT_EQ(text(field, bytes({3})), "0.3");
    // RAW_SIGNAL shows the raw value unscaled.
    EXPECT_EQ(text(field, bytes({25}), Notation::Decimal, true), "25");
}

// A limit applies only where it is given, and a value outside it is shown as the limit itself. A
// minimum and maximum that are both 0 count as no range; otherwise every value of such a signal
// would show as 0.
TEST(SignalDecoder, RangeLimitsButZeroZeroIsNoRange) {
    CardField field = cursorField(0, 16);
    field.scaling = SignalScaling{1, 0, std::nullopt, 250.0};
    EXPECT_EQ(text(field, bytes({0x2C, 0x01})), "250"); // 300 above the maximum
    EXPECT_EQ(text(field, bytes({5, 0})), "5");         // no minimum: no lower limit
    field.scaling = SignalScaling{1, 0, 0.0, 0.0};
    EXPECT_EQ(text(field, bytes({0x2C, 0x01})), "300");
}

// An 8-bit field gets at least two digits in hexadecimal and in binary alike, so 1 is "01" in
// binary while 15 already needs four digits. A 3-bit field needs one hexadecimal digit. A value
// with a fraction stays decimal even in hexadecimal notation: 3 * 0.5 is "1.5".
TEST(SignalDecoder, Notations) {
    const CardField byteField = cursorField(0, 8);
    EXPECT_EQ(text(byteField, bytes({15}), Notation::Hex), "0F");
    EXPECT_EQ(text(byteField, bytes({15}), Notation::Binary), "1111");
    EXPECT_EQ(text(byteField, bytes({1}), Notation::Binary), "01");
    EXPECT_EQ(text(cursorField(0, 3), bytes({5}), Notation::Hex), "5");
    CardField scaled = byteField;
    scaled.scaling = SignalScaling{0.5, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(text(scaled, bytes({3}), Notation::Hex), "1.5");
}

// Byte 7 holds bits 56 to 63, so 0x80 there sets only bit 63, and the value is -2^63. Hexadecimal
// shows a sign and a magnitude, not the two's complement pattern; that magnitude, 2^63, doesn't
// fit a signed 64-bit integer.
TEST(SignalDecoder, SixtyFourBitFieldWithTopBitIsNegative) {
    const QByteArray data = bytes({0, 0, 0, 0, 0, 0, 0, 0x80});
    EXPECT_EQ(text(cursorField(0, 64), data), "-9223372036854775808");
    EXPECT_EQ(text(cursorField(0, 64), data, Notation::Hex), "-8000000000000000");
}

// The start bit names the most significant bit, and reading goes down to bit 0 and on to bit 7 of
// the next byte. In the first case the pieces 0, 00000110 and 111 join to 000000110111, which is
// 55.
TEST(SignalDecoder, BigEndianBits) {
    // Most significant bit at bit 0 of byte 0, then byte 1 from bit 7, then bits 7..5 of byte 2.
    EXPECT_EQ(bigEndianBits(bytes({0x00, 0x06, 0xE0}), 0, 12), 55u);
    EXPECT_EQ(bigEndianBits(bytes({0x80}), 7, 1), 1u);
    EXPECT_EQ(bigEndianBits(bytes({0x12, 0x34}), 7, 16), 0x1234u);
    // Bytes beyond the data read as 0.
    EXPECT_EQ(bigEndianBits(bytes({0x12}), 7, 16), 0x1200u);
    // Bit 11 is the sign of a 12-bit value: 0x800 has it set, so 2048 - 4096 = -2048, while 0x7FF
    // has it clear and stays 2047.
    EXPECT_EQ(signExtend(0x800, 12), -2048);
    EXPECT_EQ(signExtend(0x7FF, 12), 2047);
}

// Values of real DBC files worked out by hand from the bit layout.
struct DbcCase {
    const char* file;
    const char* signal;
    // Held as int because a braced 0xFF would be a narrowing error where char is signed; the test
    // casts each value when it builds the data.
    std::vector<int> data;
    const char* expected;
};

class RealDbcDecoding : public ::testing::TestWithParam<DbcCase> {};

TEST_P(RealDbcDecoding, MatchesHandWorkedValue) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc");
    const DbcCase& c = GetParam();
    const QHash<QString, CardField> fields = dbcSignals(QString::fromLatin1(c.file));
    // This must end the test on failure: looking up a missing name in the constant hash would give
    // a default field and a misleading mismatch.
    ASSERT_TRUE(fields.contains(QString::fromLatin1(c.signal)));
    const CardField& field = fields[QString::fromLatin1(c.signal)];
    QByteArray data;
    for (int byte : c.data)
        data.append(char(byte));
    EXPECT_EQ(text(field, data).toStdString(), c.expected) << c.signal;
}

// In C0 the top bit is Enable and the next six bits, 100000, are 32, hence 3.2 at factor 0.1.
// Temperature starts at bit 0 of the same byte; its raw 55 gives 250 + 0.55. For s33 only bit 32,
// the sign, is set, which gives -2^32. For s63big the sign is the first bit read, which gives
// -2^62.
INSTANTIATE_TEST_SUITE_P(
    MotohawkAndSigned, RealDbcDecoding,
    ::testing::Values(
        // motohawk.dbc: C0 06 E0 is Enable 1, AverageRadius 3.2 m, Temperature 250.55 degK.
        DbcCase{"motohawk.dbc", "Enable", {0xC0, 0x06, 0xE0, 0, 0, 0, 0, 0}, "1"},
        DbcCase{"motohawk.dbc", "AverageRadius", {0xC0, 0x06, 0xE0, 0, 0, 0, 0, 0}, "3.2"},
        DbcCase{"motohawk.dbc", "Temperature", {0xC0, 0x06, 0xE0, 0, 0, 0, 0, 0}, "250.55"},
        // Temperature raw -1 (signed 12 bits): 250 - 0.01.
        DbcCase{"motohawk.dbc", "Temperature", {0x01, 0xFF, 0xE0, 0, 0, 0, 0, 0}, "249.99"},
        // Raw -2048: exactly the minimum 229.52.
        DbcCase{"motohawk.dbc", "Temperature", {0x01, 0x00, 0x00, 0, 0, 0, 0, 0}, "229.52"},
        // AverageRadius raw 63 gives 6.3, limited to its maximum 5.
        DbcCase{"motohawk.dbc", "AverageRadius", {0x7E, 0, 0, 0, 0, 0, 0, 0}, "5"},
        // signed.dbc Message378910 with FF 00 00 16 D4 00 96 40.
        DbcCase{"signed.dbc", "s7", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-1"},
        DbcCase{"signed.dbc", "s8big", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-128"},
        DbcCase{"signed.dbc", "s9", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-256"},
        DbcCase{"signed.dbc", "s8", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "5"},
        DbcCase{"signed.dbc", "s3", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-3"},
        DbcCase{"signed.dbc", "s3big", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-2"},
        DbcCase{"signed.dbc", "s10big", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "300"},
        DbcCase{"signed.dbc", "s7big", {0xFF, 0x00, 0x00, 0x16, 0xD4, 0x00, 0x96, 0x40}, "-64"},
        // Message32: range [0|0] is no range, so -1 stays -1.
        DbcCase{"signed.dbc", "s32", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "-1"},
        DbcCase{"signed.dbc", "s33", {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0}, "-1"},
        DbcCase{"signed.dbc", "s33", {0x00, 0x00, 0x00, 0x00, 0x01, 0, 0, 0}, "-4294967296"},
        DbcCase{"signed.dbc", "s64", {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
        DbcCase{"signed.dbc", "s64big", {0x80, 0, 0, 0, 0, 0, 0, 0x01}, "-9223372036854775807"},
        // The last s63big and s63 of the file: 7|63@0- and 0|63@1-.
        DbcCase{"signed.dbc", "s63big", {0x80, 0, 0, 0, 0, 0, 0, 0}, "-4611686018427387904"},
        DbcCase{"signed.dbc", "s63", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-2"}));
