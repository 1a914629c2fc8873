// The transmit editor's frame from DBC messages read as the application reads them: the values a
// card shows turned back into the frame's bytes. Every expected byte is worked out by hand from
// the signal's start bit, length, byte order, sign, factor and offset.
#include "cards/field_encoding.h"
#include "cards/transmit_frame.h"
#include "dbc_card_model.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// The demo network's engine message: Intel and Motorola, signed, scaled and offset signals.
constexpr auto ENGINE_DBC = "BU_: ECM\n"
                            "BO_ 256 EngineData: 8 ECM\n"
                            " SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383.75] \"rpm\" X\n"
                            " SG_ CoolantTemp : 16|8@1+ (1,-40) [-40|215] \"degC\" X\n"
                            " SG_ ThrottlePosition : 24|8@1+ (0.4,0) [0|100] \"%\" X\n"
                            " SG_ EngineTorque : 39|16@0- (0.5,0) [-1000|1000] \"Nm\" X\n"
                            " SG_ EngineAliveCounter : 48|4@1+ (1,0) [0|15] \"\" X\n";

// A multiplexed message: TempA (signed, scaled, offset) while Selector is 1, VoltB while it is 2.
constexpr auto MUX_DBC = "BU_: ECM\n"
                         "BO_ 512 Mux: 8 ECM\n"
                         " SG_ Selector M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                         " SG_ TempA m1 : 8|16@1- (0.1,-20) [0|0] \"\" X\n"
                         " SG_ VoltB m2 : 8|8@1+ (0.5,0) [0|0] \"\" X\n"
                         " SG_ Level : 24|8@1+ (1,0) [0|0] \"\" X\n";

// Wide, unsigned and signed 64-bit and IEEE signals.
constexpr auto WIDE_DBC = "BU_: ECM\n"
                          "BO_ 1 Unsigned64: 8 ECM\n SG_ U : 0|64@1+ (1,0) [0|0] \"\" X\n"
                          "BO_ 2 Signed64: 8 ECM\n SG_ S : 0|64@1- (1,0) [0|0] \"\" X\n"
                          "BO_ 3 Float: 8 ECM\n SG_ F : 0|32@1- (2,1) [0|0] \"\" X\n"
                          "BO_ 4 Double: 8 ECM\n SG_ D : 0|64@1- (1,0) [0|0] \"\" X\n"
                          "BO_ 5 Motorola12: 8 ECM\n SG_ M : 7|12@0- (1,0) [0|0] \"\" X\n"
                          "SIG_VALTYPE_ 3 F : 1;\n"
                          "SIG_VALTYPE_ 4 D : 2;\n";

const CardMessage& messageOf(const std::shared_ptr<const CardModel>& model, qint64 id) {
    const int index = model->indexOf(id);
    EXPECT_GE(index, 0) << id;
    return model->message(std::max(index, 0));
}

int fieldNamed(const CardMessage& message, const QString& name) {
    for (int r = 0; r < message.fields.size(); ++r)
        if (message.fields[r].name == name)
            return r;
    ADD_FAILURE() << "no field " << name.toStdString();
    return 0;
}

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace

TEST(TransmitFrame, UneditedCardsGiveTheReceivedFrameBack) {
    struct Case {
        const char* dbc;
        qint64 id;
        const char* frame;
    };
    const Case cases[] = {
        {ENGINE_DBC, 0x100, "10275a80ff380500"},
        // Range ends, and filler bits set in byte 4 (below the Motorola signal) and in bits 3 to
        // 7 of byte 7 (the last field line).
        {ENGINE_DBC, 0x100, "000000faf8300f58"},
        {MUX_DBC, 0x200, "01d2040700000000"},
        {MUX_DBC, 0x200, "0219000700000000"},
        {WIDE_DBC, 1, "ffffffffffffffff"},
        {WIDE_DBC, 1, "0000000000000080"},
        {WIDE_DBC, 2, "ffffffffffffffff"},
        {WIDE_DBC, 3, "0000c03f00000000"}, // 1.5 as an IEEE float: 4 on the card
        {WIDE_DBC, 4, "9a9999999999b93f"}, // 0.1 as an IEEE double
        {WIDE_DBC, 5, "8f30000000000000"}, // Motorola 12 bits from bit 7: 0x8F3, -1805
    };
    for (const Case& c : cases) {
        const auto model = test::cardModelOfDbc(QString::fromLatin1(c.dbc), false);
        const CardMessage& message = messageOf(model, c.id);
        const QByteArray frame = hex(c.frame);
        for (const Notation notation : {Notation::Decimal, Notation::Hex, Notation::Binary})
            for (const bool raw : {false, true}) {
                const QStringList shown = transmit_frame::fieldTexts(message, frame, notation, raw);
                EXPECT_EQ(transmit_frame::buildData(message, shown, notation, raw).toHex(),
                          frame.toHex())
                    << c.id << " " << c.frame << " " << shown.join('|').toStdString()
                    << " notation " << int(notation) << " raw " << raw;
            }
    }
}

TEST(TransmitFrame, BitsNoFieldLineCoversKeepTheReceivedValue) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    // The field lines run Speed 16, Coolant 8, Throttle 8, a 7-bit filler (bits 32 to 38), Torque
    // 16, AliveCounter 4 and a filler of 12 bits (from AliveCounter's end at bit 52 to 64) that
    // lies from bit 59 among the lines, so only its bits 59 to 63 are in the frame. Torque really
    // lies in bytes 4 and 5 and AliveCounter in bits 48 to 51, so bits 52 to 58 (the top half of
    // byte 6 and the low three bits of byte 7) belong to no line.
    const CardField& tail = engine.fields.back();
    ASSERT_EQ(tail.cursorBit, 59);
    ASSERT_EQ(tail.width, 12);
    const int alive = fieldNamed(engine, "EngineAliveCounter");
    const int tailRow = int(engine.fields.size()) - 1;
    struct Case {
        const char* shown;    // the frame the card shows
        const char* received; // the frame the send is built over
        int row;              // the edited field; -1 for none
        const char* text;
        const char* frame;
    };
    const Case cases[] = {
        // Byte 6 F5: AliveCounter 5 under set gap bits; byte 7 07: the three gap bits.
        {"10275a80ff38f507", "10275a80ff38f507", -1, "", "10275a80ff38f507"},
        // Byte 7 FF: the filler line's bits 59 to 63 over the gap bits.
        {"10275a80ff38f5ff", "10275a80ff38f5ff", -1, "", "10275a80ff38f5ff"},
        // AliveCounter 15 fills the low half of byte 6; the gap bits stay.
        {"10275a80ff38f507", "10275a80ff38f507", alive, "15", "10275a80ff38ff07"},
        // The filler line cleared to 0 clears bits 59 to 63 only: FF becomes 07.
        {"10275a80ff38f5ff", "10275a80ff38f5ff", tailRow, "0", "10275a80ff38f507"},
        // Nothing received: the gap bits are 0, AliveCounter 5 and the filler's F8 stay.
        {"10275a80ff38f5ff", "", -1, "", "10275a80ff3805f8"},
    };
    for (const Case& c : cases) {
        QStringList texts =
            transmit_frame::fieldTexts(engine, hex(c.shown), Notation::Decimal, false);
        if (c.row >= 0)
            texts[c.row] = QString::fromLatin1(c.text);
        EXPECT_EQ(
            transmit_frame::buildData(engine, texts, Notation::Decimal, false, hex(c.received))
                .toHex(),
            QByteArray(c.frame))
            << c.shown << " over " << c.received << " row " << c.row << " " << c.text;
    }
    // The command carries the same data.
    const QByteArray received = hex("10275a80ff38f507");
    const QStringList unedited = transmit_frame::fieldTexts(engine, received, Notation::Hex, false);
    EXPECT_EQ(transmit_frame::buildCommand(engine, unedited, Notation::Hex, false, false,
                                           "channel0", received),
              "SEND_MESSAGEchannel0"
              "0008"
              "00000100"
              "10275A80FF38F507");
}

TEST(TransmitFrame, TypedPhysicalValuesBecomeRawBits) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    const QByteArray received = hex("10275a80ff380500");
    struct Case {
        const char* field;
        const char* text;
        const char* frame;
    };
    const Case cases[] = {
        // 3000.5 / 0.25 = 12002 = 0x2EE2, Intel: E2 2E.
        {"EngineSpeed", "3000.5", "e22e5a80ff380500"},
        // (-40 + 40) / 1 = 0; (215 + 40) = 255.
        {"CoolantTemp", "-40", "10270080ff380500"},
        {"CoolantTemp", "215", "1027ff80ff380500"},
        // 100 / 0.4 = 250 = 0xFA; 51.3 / 0.4 = 128.25 rounds to 128.
        {"ThrottlePosition", "100", "10275afaff380500"},
        {"ThrottlePosition", "51.3", "10275a80ff380500"},
        // -1000 / 0.5 = -2000 = 0xF830 in 16 bits, Motorola from bit 39: byte 4 F8, byte 5 30.
        {"EngineTorque", "-1000", "10275a80f8300500"},
        // 0.3 / 0.5 = 0.6 rounds to 1: 00 01; the filler bits below it in byte 4 are its own.
        {"EngineTorque", "0.3", "10275a8000010500"},
        {"EngineAliveCounter", "15", "10275a80ff380f00"},
        // Beyond the range: the nearest end, 16383.75 = 0xFFFF raw and 215 = 0xFF raw.
        {"EngineSpeed", "20000", "ffff5a80ff380500"},
        {"CoolantTemp", "-50", "10270080ff380500"},
        {"CoolantTemp", "1000", "1027ff80ff380500"},
        // No number: 0 (CoolantTemp 0 is raw 40 = 0x28).
        {"CoolantTemp", "x", "10272880ff380500"},
    };
    for (const Case& c : cases) {
        QStringList texts = transmit_frame::fieldTexts(engine, received, Notation::Decimal, false);
        texts[fieldNamed(engine, QString::fromLatin1(c.field))] = QString::fromLatin1(c.text);
        EXPECT_EQ(transmit_frame::buildData(engine, texts, Notation::Decimal, false).toHex(),
                  QByteArray(c.frame))
            << c.field << " " << c.text;
    }
}

TEST(TransmitFrame, HexadecimalFieldsHoldPhysicalValues) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    QStringList texts =
        transmit_frame::fieldTexts(engine, hex("10275a80ff380500"), Notation::Hex, false);
    // The card shows CoolantTemp 50 as 32 and a fraction in decimal.
    EXPECT_EQ(texts[fieldNamed(engine, "CoolantTemp")], "32");
    EXPECT_EQ(texts[fieldNamed(engine, "ThrottlePosition")], "51.2");
    EXPECT_EQ(texts[fieldNamed(engine, "EngineTorque")], "-0064");
    // 0x64 = 100 degC: raw 140 = 0x8C; -0x3E8 = -1000 Nm: raw -2000 = 0xF830.
    texts[fieldNamed(engine, "CoolantTemp")] = "64";
    texts[fieldNamed(engine, "EngineTorque")] = "-3e8";
    EXPECT_EQ(transmit_frame::buildData(engine, texts, Notation::Hex, false).toHex(),
              "10278c80f8300500");
}

TEST(TransmitFrame, OnlyTheSelectedMultiplexedSignalIsPlaced) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(MUX_DBC), false);
    const CardMessage& mux = messageOf(model, 0x200);
    QStringList texts =
        transmit_frame::fieldTexts(mux, hex("01d2040700000000"), Notation::Decimal, false);
    // TempA 0x04D2 = 1234: 123.4 - 20; VoltB is not carried and shows nothing.
    EXPECT_EQ(texts[fieldNamed(mux, "TempA")], "103.4");
    EXPECT_EQ(texts[fieldNamed(mux, "VoltB")], "");
    // -20.3 + 20 = -0.3, / 0.1 = -3 = 0xFFFD in 16 bits.
    texts[fieldNamed(mux, "TempA")] = "-20.3";
    EXPECT_EQ(transmit_frame::buildData(mux, texts, Notation::Decimal, false).toHex(),
              "01fdff0700000000");
    // Selector 2 carries VoltB: 12.5 / 0.5 = 25 = 0x19; TempA's bits stay out.
    texts[fieldNamed(mux, "Selector")] = "2";
    texts[fieldNamed(mux, "VoltB")] = "12.5";
    EXPECT_EQ(transmit_frame::buildData(mux, texts, Notation::Decimal, false).toHex(),
              "0219000700000000");
}

TEST(TransmitFrame, UneditedFieldsSendTheReceivedBits) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    // ThrottlePosition raw 0xFF is 102 %, above the range's 100: the card shows 100, which sends
    // as raw 250 when it is typed.
    const QByteArray received = hex("1027ffff00010500");
    QStringList texts = transmit_frame::fieldTexts(engine, received, Notation::Decimal, false);
    EXPECT_EQ(texts[fieldNamed(engine, "ThrottlePosition")], "100");
    EXPECT_EQ(transmit_frame::buildData(engine, texts, Notation::Decimal, false, received).toHex(),
              received.toHex());
    texts[fieldNamed(engine, "CoolantTemp")] = "0"; // raw 40 = 0x28; the rest stays
    EXPECT_EQ(transmit_frame::buildData(engine, texts, Notation::Decimal, false, received).toHex(),
              "102728ff00010500");
    texts[fieldNamed(engine, "ThrottlePosition")] = "100.0";
    EXPECT_EQ(transmit_frame::buildData(engine, texts, Notation::Decimal, false, received).toHex(),
              "102728fa00010500");
}

TEST(TransmitFrame, FloatSignalsKeepAndTakeNotANumberAndInfinity) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(WIDE_DBC), false);
    const CardMessage& floating = messageOf(model, 3);
    const int f = fieldNamed(floating, "F");
    // A quiet NaN (0x7FC00001) with a payload: shown "nan", sent back bit for bit.
    const QByteArray received = hex("0100c07f00000000");
    QStringList texts = transmit_frame::fieldTexts(floating, received, Notation::Decimal, false);
    EXPECT_EQ(texts[f], "nan");
    EXPECT_EQ(
        transmit_frame::buildData(floating, texts, Notation::Decimal, false, received).toHex(),
        received.toHex());
    // Typed: (inf - 1) / 2 is inf, 0x7F800000; -inf is 0xFF800000; NaN is the quiet 0x7FC00000.
    const auto sent = [&](const char* text) {
        texts[f] = QString::fromLatin1(text);
        return transmit_frame::buildData(floating, texts, Notation::Decimal, false).toHex();
    };
    EXPECT_EQ(sent("inf"), "0000807f00000000");
    EXPECT_EQ(sent("-Infinity"), "000080ff00000000");
    EXPECT_EQ(sent("NaN"), "0000c07f00000000");
}

TEST(TransmitFrame, NoFillerFieldCoversASignalsBits) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    // The stored lines put a 7-bit filler before EngineTorque (start bit 39, the most significant
    // of bits 32-47) at bits 32-38: the card leaves it out.
    for (const CardField& field : engine.fields)
        EXPECT_NE(field.name, QStringLiteral("Reserved_bits_0"));
    for (const CardField& filler : engine.fields) {
        if (filler.position)
            continue;
        QByteArray ones(64, '\0');
        for (int bit = filler.cursorBit; bit < std::min(filler.cursorBit + filler.width, 512);
             ++bit)
            ones[bit / 8] = char(ones[bit / 8] | (1 << (bit % 8)));
        for (const CardField& field : engine.fields) {
            if (field.position) {
                EXPECT_EQ(signal_decoder::rawInteger(field, ones), 0)
                    << filler.name.toStdString() << " covers " << field.name.toStdString();
            }
        }
    }
}

TEST(TransmitFrame, FieldChecksNameTheShownRange) {
    const auto model = test::cardModelOfDbc(QString::fromLatin1(ENGINE_DBC), false);
    const CardMessage& engine = messageOf(model, 0x100);
    const CardField& coolant = engine.fields[fieldNamed(engine, "CoolantTemp")];
    const auto above = transmit_frame::checkField(coolant, 8, "216", Notation::Decimal, false);
    EXPECT_EQ(above.text, "215");
    EXPECT_EQ(above.toast, "maximum value is   215 (start index 16 ,length 8bits)");
    const auto below = transmit_frame::checkField(coolant, 8, "-41", Notation::Decimal, false);
    EXPECT_EQ(below.text, "-40");
    EXPECT_EQ(below.toast, "minimum value is   -40 (start index 16 ,length 8bits)");
    const auto fine = transmit_frame::checkField(coolant, 8, "-39.6", Notation::Decimal, false);
    EXPECT_EQ(fine.text, "-39.6");
    EXPECT_TRUE(fine.toast.isEmpty());
    // Raw values: the raw range of 8 unsigned bits.
    const auto raw = transmit_frame::checkField(coolant, 8, "256", Notation::Decimal, true);
    EXPECT_EQ(raw.text, "255");
    const CardField& torque = engine.fields[fieldNamed(engine, "EngineTorque")];
    EXPECT_EQ(transmit_frame::maximumText(torque, Notation::Decimal, false), "16383.5");
    EXPECT_EQ(transmit_frame::checkField(torque, 8, "-16385", Notation::Decimal, false).text,
              "-16384");
    EXPECT_EQ(transmit_frame::checkField(torque, 8, "-7FFF", Notation::Hex, true).text, "-7FFF");
    EXPECT_EQ(transmit_frame::checkField(torque, 8, "-8001", Notation::Hex, true).text, "-8000");
}

TEST(FieldEncoding, ReadAndRewriteNumbers) {
    using field_encoding::readNumber;
    using field_encoding::writeNumber;
    const auto text = [](const QString& in, Notation from, Notation to) {
        const auto number = readNumber(in, from);
        return number ? writeNumber(*number, to) : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("ff", Notation::Hex, Notation::Decimal), "255");
    EXPECT_EQ(text("FF", Notation::Hex, Notation::Decimal), "255");
    EXPECT_EQ(text("255", Notation::Decimal, Notation::Hex), "ff");
    EXPECT_EQ(text("101", Notation::Binary, Notation::Decimal), "5");
    EXPECT_EQ(text("5", Notation::Decimal, Notation::Binary), "101");
    EXPECT_EQ(text("-100", Notation::Decimal, Notation::Hex), "-64");
    EXPECT_EQ(text("-64", Notation::Hex, Notation::Binary), "-1100100");
    EXPECT_EQ(text("51.2", Notation::Hex, Notation::Binary), "51.2");
    EXPECT_EQ(text("2.5e+3", Notation::Hex, Notation::Decimal), "2500");
    EXPECT_EQ(text("12x", Notation::Decimal, Notation::Decimal), "<none>");
    EXPECT_EQ(text("12", Notation::Binary, Notation::Decimal), "<none>");
    EXPECT_EQ(text("", Notation::Decimal, Notation::Decimal), "<none>");
    EXPECT_EQ(text("-", Notation::Decimal, Notation::Decimal), "<none>");
    EXPECT_EQ(text("99999999999999999999999", Notation::Decimal, Notation::Decimal),
              "18446744073709551615");
}

TEST(FieldEncoding, FieldLinesWithoutSignalTakeEvery64BitPattern) {
    CardField line;
    line.width = 64;
    const auto encoding = field_encoding::FieldEncoding::of(line, false);
    const auto bits = [&](const char* text) {
        return field_encoding::encode(*field_encoding::readNumber(text, Notation::Decimal),
                                      encoding);
    };
    EXPECT_EQ(bits("-1").bits, ~quint64(0));
    EXPECT_EQ(bits("18446744073709551615").bits, ~quint64(0));
    EXPECT_EQ(bits("-9223372036854775808").bits, quint64(1) << 63);
    EXPECT_EQ(bits("-9223372036854775809").limit, field_encoding::Encoded::Limit::Minimum);
    EXPECT_EQ(bits("-9223372036854775809").bits, quint64(1) << 63);
}
