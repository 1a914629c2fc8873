/*
 * Checks how a data block's entries turn into bytes and back, and how the JSON file that holds
 * them is named, written, read and refused. The layout tests call free functions on entries built
 * by two small helpers and need neither a file nor a setting. The file tests share a fixture that
 * points the work folder at a temporary one and creates the subfolder before a test writes through
 * DiagnoseServiceFile or puts raw bytes there. Entry names tie both halves together: the number
 * after their last "_sig" is the size in bits that packing and the size checks rely on.
 */
#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/parameter_diagnose.h"

#include "shell/shell_keys.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velmar {
namespace {

using namespace DataBlockLayout;

// Pairs each layout name with the value at the same index, so values must be at least as long as
// layout. The colon is added because an entry's title carries it, as the file's data keys do,
// while a layout name does not.
QList<DiagnoseParamerClass> parameters(const QStringList& layout, const QList<qint64>& values) {
    QList<DiagnoseParamerClass> result;
    for (qsizetype i = 0; i < layout.size(); ++i)
        result.append({layout.at(i) + QLatin1Char(':'), values.at(i)});
    return result;
}

QStringList bytesLayout(int count) {
    QStringList layout;
    for (int i = 0; i < count; ++i)
        layout.append(QStringLiteral("Byte%1_sig8").arg(i));
    return layout;
}

// The last "_sig" counts, so "my_signal_sig4:" gives 4 although "_sig" also occurs inside the
// name. The trailing colon is optional, and a name without a readable number has size 0.
TEST(DataBlockLayoutTest, EntrySizeComesFromTheNameEnd) {
    EXPECT_EQ(entrySize(QStringLiteral("Speed_sig16:")), 16);
    EXPECT_EQ(entrySize(QStringLiteral("Mode_sig3")), 3);
    EXPECT_EQ(entrySize(QStringLiteral("my_signal_sig4:")), 4);
    EXPECT_EQ(entrySize(QStringLiteral("Speed:")), 0);
    EXPECT_EQ(entrySize(QStringLiteral("Byte_sigX:")), 0);
}

// Entries fill a byte from its lowest bit up: 1 in bit 0, 5 in bits 1 to 3 (0x0A) and 9 in bits 4
// to 7 (0x90) add up to 0x9B. The 16-bit 0x1234 follows with its low byte first, as 34 12.
TEST(DataBlockLayoutTest, PacksAndUnpacksBitsAndLittleEndianWords) {
    const QStringList layout{"Flag_sig1", "Mode_sig3", "Level_sig4", "Count_sig16"};
    const auto values = parameters(layout, {1, 5, 9, 0x1234});
    EXPECT_EQ(hexText(pack(layout, values)), QStringLiteral("9B3412"));

    QStringList unpackedLayout = layout;
    QList<DiagnoseParamerClass> unpacked;
    // unpack changes both lists it is given, hence the copy of the layout: the original is still
    // needed to show that a response of exactly the right length adds no names.
    unpack({0x9B, 0x34, 0x12}, unpackedLayout, unpacked);
    EXPECT_EQ(unpacked, values);
    EXPECT_EQ(unpackedLayout, layout);

    EXPECT_EQ(hexText(pack({"Word_sig32"}, parameters({"Word_sig32"}, {0x01020304}))),
              QStringLiteral("04030201"));
}

// The new names continue the numbering in hexadecimal: index 50 is 0x32 and index 51 is 0x33,
// hence Byte32 and Byte33 after a decimal Byte49. The layout gets the names without the colon, the
// entries with it.
TEST(DataBlockLayoutTest, SurplusBytesBecomeNewEntries) {
    QStringList layout = bytesLayout(50);
    QList<DiagnoseParamerClass> values;
    QList<int> response(52, 7);
    response[50] = 0xAB;
    response[51] = 0xCD;
    unpack(response, layout, values);
    ASSERT_EQ(values.size(), 52);
    EXPECT_EQ(values.at(50), (DiagnoseParamerClass{"Byte32_sig8:", 0xAB}));
    EXPECT_EQ(values.at(51), (DiagnoseParamerClass{"Byte33_sig8:", 0xCD}));
    EXPECT_EQ(layout.mid(50), (QStringList{"Byte32_sig8", "Byte33_sig8"}));
}

// The number of values already present marks where the next response goes on. After 40 bytes the
// second call starts at entry 40, takes its name from the layout and leaves the first 40 values
// alone; the layout does not grow, since 40 + 20 is just its 60 entries.
TEST(DataBlockLayoutTest, ABlockReadInTwoResponsesContinuesWhereTheFirstStopped) {
    QStringList layout = bytesLayout(60);
    QList<DiagnoseParamerClass> values;
    unpack(QList<int>(40, 1), layout, values);
    EXPECT_EQ(values.size(), 40);
    unpack(QList<int>(20, 2), layout, values);
    ASSERT_EQ(values.size(), 60);
    EXPECT_EQ(values.at(39).valueParameterDiagnose, 1);
    EXPECT_EQ(values.at(40), (DiagnoseParamerClass{"Byte40_sig8:", 2}));
    EXPECT_EQ(layout.size(), 60);
}

TEST(DataBlockLayoutTest, SizeCheckAndValueTexts) {
    EXPECT_FALSE(tooLongFor(bytesLayout(50), QStringLiteral("50")));
    EXPECT_TRUE(tooLongFor(bytesLayout(51), QStringLiteral("50")));
    // A length that is no number behaves like 0: one byte is already too long for it, while
    // "Speed", which has no size and so needs no bytes, still fits.
    EXPECT_TRUE(tooLongFor(bytesLayout(1), QStringLiteral("fifty")));
    EXPECT_FALSE(tooLongFor({"Speed"}, QStringLiteral("fifty")));

    EXPECT_EQ(fileValueText(500, true), QStringLiteral("1F4"));
    EXPECT_EQ(fileValueText(500, false), QStringLiteral("500"));
    // A hexadecimal field is padded to one digit per full four bits: 8 bits give two digits, 16
    // give four and 5 give one. The width is a minimum, so 26 with size 0 still shows as 1A.
    EXPECT_EQ(fieldValueText(3, 8, true), QStringLiteral("03"));
    EXPECT_EQ(fieldValueText(3, 16, true), QStringLiteral("0003"));
    EXPECT_EQ(fieldValueText(3, 5, true), QStringLiteral("3"));
    EXPECT_EQ(fieldValueText(26, 0, true), QStringLiteral("1A"));
}

// Sizes come from names the user edits: their sums must not wrap, nor a field grow with them.
TEST(DataBlockLayoutTest, SizesBeyondAnIntNeitherWrapNorGrowAField) {
    // (2 * 2147483647) / 8 = 536870911.75 bytes.
    EXPECT_EQ(byteCount({"A_sig2147483647", "B_sig2147483647"}), 536870911);
    // The sum is 4294967294 bits, which a 32-bit int would wrap to -2, and the block would then
    // seem to fit.
    EXPECT_TRUE(tooLongFor({"A_sig2147483647", "B_sig2147483647"}, QStringLiteral("4095")));
    // Padding stops at the 16 digits of a 64-bit value; without that limit this size would ask for
    // some 250 million digits.
    EXPECT_EQ(fieldValueText(0xAB, 999999999, true), QStringLiteral("00000000000000AB"));
    EXPECT_EQ(fieldValueText(0xAB, 64, true), QStringLiteral("00000000000000AB"));
}

class ServiceFileTest : public ::testing::Test {
protected:
    // The preference has to be set first because folder() is derived from it. The folder is
    // created here since opening a QFile for writing does not create missing directories.
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        QDir().mkpath(DiagnoseServiceFile::folder());
    }
    QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Puts bytes on disk without going through DiagnoseServiceFile, for content its writer would
    // not produce. The file is closed, and so flushed, when the helper returns, so a read right
    // after it sees everything.
    void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    test::TemporarySettings settings;
};

TEST_F(ServiceFileTest, EntryNamesNeverLeaveTheDiagnoseFolder) {
    EXPECT_EQ(DiagnoseServiceFile::pathFor(QStringLiteral("engine")),
              settings.folder() + QStringLiteral("/Diagnose_Files/engine.json"));
    // Blank names, both kinds of path separator and the two dot names yield no path at all, so a
    // caller has to check the result before using it.
    for (const char* name : {"", " ", "../escape", "a/b", "a\\b", ".", ".."})
        EXPECT_FALSE(DiagnoseServiceFile::pathFor(QString::fromLatin1(name))) << name;
}

TEST_F(ServiceFileTest, WritesTheKeysInTheirOrderAsLatin1) {
    DiagnoseServiceFileContent content = DiagnoseServiceFile::udsDefault(false);
    // The repeated key is written once, at the place of its first appearance but with its last
    // value: 201 stands before Mode_sig8. The accented letter becomes the single byte E9, where
    // UTF-8 would need two.
    content.data = {{QStringLiteral("Temp\u00E9_sig8:"), 200},
                    {QStringLiteral("Mode_sig8:"), 1},
                    {QStringLiteral("Temp\u00E9_sig8:"), 201}};
    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("engine"));
    ASSERT_TRUE(DiagnoseServiceFile::write(path, content));
    const QByteArray expected = "{\n"
                                "  \"PROTOCOL\": \"UDS\",\n"
                                "  \"ReadService\": \"22F010\",\n"
                                "  \"WriteService\": \"2EF010\",\n"
                                "  \"LengthInBytes\": \"50\",\n"
                                "  \"data_hex_format\": false,\n"
                                "  \"__NOTE__\": \"each data key must  be end with _sigx(x for "
                                "signal size) and last element must  not end with ,\",\n"
                                "  \"data\": {\n"
                                "    \"Temp\xE9_sig8:\": \"201\",\n"
                                "    \"Mode_sig8:\": \"1\"\n"
                                "  }\n"
                                "}";
    EXPECT_EQ(fileBytes(path), expected);

    const auto read = DiagnoseServiceFile::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->data.first(), (DiagnoseParamerClass{QStringLiteral("Temp\u00E9_sig8:"), 201}));
    EXPECT_EQ(read->layout(), (QStringList{QStringLiteral("Temp\u00E9_sig8"), "Mode_sig8"}));
}

TEST_F(ServiceFileTest, AFailedWriteKeepsTheOldContent) {
    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("engine"));
    // This content differs from what the writer would produce, so a write that truncated or
    // replaced the file before failing would show up in the comparison.
    writeBytes(path, "{\"data\": {}}");
    DiagnoseServiceFileContent content = DiagnoseServiceFile::udsDefault(true);
    content.data.append({QStringLiteral("\u4E2D_sig8:"), 1}); // not ISO-8859-1
    EXPECT_FALSE(DiagnoseServiceFile::write(path, content));
    EXPECT_EQ(fileBytes(path), QByteArray("{\"data\": {}}"));
}

TEST_F(ServiceFileTest, ReadingFollowsTheHexFlagAndRefusesBrokenFiles) {
    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("engine"));
    writeBytes(path, "{\"LengthInBytes\": 4, \"data\": {\"A_sig8:\": \"1F\"}}");
    auto content = DiagnoseServiceFile::read(path);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->data.first().valueParameterDiagnose, 0x1F); // no flag: hexadecimal
    EXPECT_EQ(content->lengthInBytes, QStringLiteral("4"));
    EXPECT_EQ(content->readService, QStringLiteral("null"));

    // In order: a hexadecimal digit in a file flagged decimal, a flag that is no boolean, a value
    // that is a number instead of a string, a root that is no object, and JSON that is cut off.
    for (const QByteArray& broken :
         {QByteArray("{\"data_hex_format\": false, \"data\": {\"A_sig8:\": \"1F\"}}"),
          QByteArray("{\"data_hex_format\": \"yes\", \"data\": {}}"),
          QByteArray("{\"data\": {\"A_sig8:\": 31}}"), QByteArray("[1, 2]"),
          QByteArray("{\"data\": ")}) {
        writeBytes(path, broken);
        EXPECT_FALSE(DiagnoseServiceFile::read(path)) << broken.constData();
    }
}

// An entry holds at most 64 bits and a block at most the 4095 bytes of one ISO-TP message.
TEST_F(ServiceFileTest, SizesAboveAnEntryOrABlockRefuseTheFileNamingTheEntry) {
    // Builds a file of count entries of 8 bytes each, followed by one entry named last, so that a
    // case can reach a block size exactly.
    const auto withEntries = [](const QByteArray& length, int count, const QByteArray& last) {
        QByteArray text = "{\"LengthInBytes\": \"" + length + "\", \"data\": {";
        for (int i = 0; i < count; ++i)
            text += "\"E" + QByteArray::number(i) + "_sig64:\": \"0\", ";
        return text + "\"" + last + "\": \"1\"}}";
    };
    // Reading checks the limits but does not compare the block with its stated length: one entry
    // of 8 bytes plus A_sig64 makes 16 bytes, and the file still reads with a length of 9. A
    // length of "null" is accepted too.
    const struct {
        QByteArray text;
        QString named; // empty: the file reads
    } cases[] = {
        {withEntries("1", 0, "A_sig999999999:"), QStringLiteral("A_sig999999999:")},
        {withEntries("9", 1, "A_sig65:"), QStringLiteral("A_sig65:")},
        {withEntries("9", 1, "A_sig64:"), QString()},
        // 511 * 8 + 7 = 4095 bytes; one more bit-group of 8 is 4096.
        {withEntries("4095", 511, "Last_sig56:"), QString()},
        {withEntries("4095", 511, "Last_sig64:"), QStringLiteral("Last_sig64:")},
        {withEntries("4096", 0, "A_sig8:"), QStringLiteral("LengthInBytes")},
        {withEntries("null", 0, "A_sig8:"), QString()},
    };
    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("engine"));
    for (const auto& [text, named] : cases) {
        SCOPED_TRACE(text.left(80).toStdString());
        writeBytes(path, text);
        QString problem;
        const auto content = DiagnoseServiceFile::read(path, &problem);
        EXPECT_EQ(content.has_value(), named.isEmpty());
        if (!named.isEmpty()) {
            EXPECT_TRUE(problem.contains(named)) << problem.toStdString();
        }
    }
}

// The flag changes the numbering in the names as well as the value texts: the last of the 50
// entries is Byte49 in decimal and Byte31 in hexadecimal (0x31 = 49), and its 255 is written as
// "FF".
TEST_F(ServiceFileTest, DefaultContentFollowsTheHexSetting) {
    const auto decimal = DiagnoseServiceFile::udsDefault(false);
    ASSERT_EQ(decimal.data.size(), 50);
    EXPECT_EQ(decimal.data.last(), (DiagnoseParamerClass{"Byte49_sig8:", 255}));
    const auto hex = DiagnoseServiceFile::udsDefault(true);
    EXPECT_EQ(hex.data.last().titelParameterDiagnose, QStringLiteral("Byte31_sig8:"));
    EXPECT_EQ(DiagnoseServiceFile::toObject(hex)["data"]["Byte31_sig8:"], "FF");
}

} // namespace
} // namespace velmar
