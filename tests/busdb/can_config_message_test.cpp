#include "busdb/can_config_message.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(CanConfigMessageTest, EmptyDatabaseHasOnlyTheFixedParts) {
    CanConfigMessage config{"channel1", "500000", "CAN", {}, {}, {}, "demo"};
    const QByteArray bytes = config.build();
    EXPECT_EQ(bytes.size(), 21 + 20 + 13);
    EXPECT_EQ(bytes.at(20), '1');
    EXPECT_EQ(bytes.mid(21, 4), QByteArray::fromHex("36000000"));
    EXPECT_EQ(bytes.mid(33, 8), QByteArray::fromHex("ffffffffffffffff"));
    EXPECT_EQ(bytes.mid(41), QByteArray("FILE_NAMEdemo"));
}

TEST(CanConfigMessageTest, NamesAreUtf8AndWideValuesKeepTheirLowBits) {
    CanIlMessageClass record;
    record.canIdIl = 0x1'2345'6789;
    record.genMsgCycleTime = -2;
    CanConfigMessage config{
        "channel0", " 250000", "CAN FD", {0x7E8}, {}, {record}, QString::fromLatin1("M\xF6tor")};
    const QByteArray bytes = config.build();
    const QByteArray name = QByteArray("FILE_NAMEM\xC3\xB6tor");
    EXPECT_TRUE(bytes.endsWith(name));
    EXPECT_EQ(bytes.size(), 21 + 4 + 20 + 100 + name.size());
    EXPECT_EQ(quint8(bytes.at(21)), bytes.size());
    EXPECT_EQ(bytes.mid(25, 4), QByteArray::fromHex("90d00300")) << "blanks around the rate";
    EXPECT_EQ(bytes.at(29), 1);
    EXPECT_EQ(bytes.mid(33, 4), QByteArray::fromHex("e8070000"));
    EXPECT_EQ(bytes.mid(45, 4), QByteArray::fromHex("89674523"));
    EXPECT_EQ(bytes.mid(49, 4), QByteArray::fromHex("feffffff"));
}

// Records go by identifier; those of one identifier keep their order, in a list given in order
// or not.
TEST(CanConfigMessageTest, RecordsGoByIdentifierKeepingTheOrderOfEqualOnes) {
    const auto record = [](qint64 id, qint64 cycleTime) {
        CanIlMessageClass out;
        out.canIdIl = id;
        out.genMsgCycleTime = cycleTime;
        return out;
    };
    struct Case {
        const char* name;
        QList<CanIlMessageClass> records;
    };
    const Case cases[] = {
        {"out of order", {record(3, 1), record(1, 2), record(3, 3), record(2, 4)}},
        {"in order", {record(1, 2), record(2, 4), record(3, 1), record(3, 3)}},
    };
    // Each record is nine 32-bit values and 64 data bytes, after the 21-byte tag, the size, the
    // rate, the bus kind and the two empty identifier lists (each its end mark only).
    constexpr qsizetype firstRecord = 21 + 4 + 4 + 4 + 4 + 4;
    const std::pair<int, int> expected[] = {{1, 2}, {2, 4}, {3, 1}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CanConfigMessage config{"channel0", "500000", "CAN", {}, {}, c.records, "db"};
        const QByteArray bytes = config.build();
        for (int i = 0; i < 4; ++i) {
            const qsizetype at = firstRecord + i * 100;
            EXPECT_EQ(bytes.at(at), expected[i].first) << i;
            EXPECT_EQ(bytes.at(at + 4), expected[i].second) << i;
        }
    }
}

} // namespace
} // namespace velmar
