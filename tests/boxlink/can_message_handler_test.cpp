/*
 * Checks the scan that finds fixed-size records in a byte buffer and reports where an unfinished
 * tail begins, and also the enciphering of stored texts and a bit mask helper. The caller of the
 * scan keeps the tail and puts the next chunk behind it, so a record split between chunks is still
 * found. Unusable stored text is reported by an AesCbcError, a negative mask width by
 * std::invalid_argument.
 */
#include "boxlink/can_message_handler.h"
#include "platform/aes_cbc.h"
#include "support/fake_box.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace velmar {
namespace {

using test::FakeBox;

// Puts the records back to back with no gap. Each takes 84 bytes, which is where the offsets 84,
// 85 and 168 in the cases come from.
QByteArray records(std::initializer_list<quint32> ids) {
    QByteArray bytes;
    for (quint32 id : ids)
        bytes.append(FakeBox::record(id, 1000, QByteArray(8, '\x55')));
    return bytes;
}

struct ScanCase {
    const char* name;
    QByteArray buffer;
    QList<qsizetype> positions;
    bool hasRest;
    // Index in the buffer at which the tail starts, not its length; compared just when hasRest is
    // set.
    qsizetype restOffset;
};

TEST(CheckPatternInArray, FindsRecordsAndTheTailToCarryOver) {
    const QByteArray two = records({0x100, 0x200});
    const ScanCase cases[] = {
        {"83 bytes", two.left(83), {}, true, 0},
        {"two records", two, {0, 84}, false, 168},
        {"two records and 32 bytes", two + records({0x300}).left(32), {0, 84}, true, 168},
        // One junk byte must not cost the record that follows the found one.
        {"junk, record, 83 bytes",
         "\x77" + records({0x100}) + records({0x200}).left(83),
         {1},
         true,
         85},
        {"junk, record, record", "\x77" + two, {1, 85}, false, 169},
        {"empty", {}, {}, true, 0},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = CanMessageHandler::checkPatternInArray(c.buffer, {0x100});
        EXPECT_EQ(result.findedPosInBuffer, c.positions);
        EXPECT_EQ(result.bo_hasRestData, c.hasRest);
        if (c.hasRest) {
            EXPECT_EQ(result.int_RestDataLenght, c.restOffset);
        }
    }
}

TEST(CheckPatternInArray, TheCarriedTailCompletesTheRecordWithTheNextChunk) {
    const QByteArray stream = "\x77" + records({1, 2, 3, 4});
    QByteArray buffer;
    QList<quint32> seen;
    // The stream is 1 + 4 * 84 = 337 bytes, so it arrives as 100, 100, 100 and 37. The tails
    // carried over are 15, 31 and 47 bytes, and 47 + 37 make exactly the last record.
    for (qsizetype at = 0; at < stream.size(); at += 100) {
        buffer.append(stream.mid(at, 100));
        const auto result = CanMessageHandler::checkPatternInArray(buffer, {});
        seen.append(result.int_ExternalMessagId);
        // Despite its name the field is an offset, so mid() keeps the tail. Without a tail the
        // buffer must be emptied, or its records would be reported again.
        buffer = result.bo_hasRestData ? buffer.mid(result.int_RestDataLenght) : QByteArray();
    }
    EXPECT_EQ(seen, (QList<quint32>{1, 2, 3, 4}));
}

TEST(CheckPatternInArray, JunkAloneNeverGrowsTheCarriedTail) {
    const QByteArray junk(10'000, '\x0a');
    const auto result = CanMessageHandler::checkPatternInArray(junk, {});
    EXPECT_TRUE(result.findedPosInBuffer.isEmpty());
    EXPECT_TRUE(result.bo_hasRestData);
    // 83 is one byte less than a record, the longest tail that can still be an unfinished one.
    EXPECT_EQ(junk.size() - result.int_RestDataLenght, 83);
}

TEST(CheckPatternInArray, MapsIdentifiersToTheFirstMatchingMessageIndex) {
    const auto result = CanMessageHandler::checkPatternInArray(records({0x200, 0xFFFFFFF0, 0x100}),
                                                               {0x100, 0x200, 0x200});
    // 0x200 stands at indices 1 and 2 and the first wins. An identifier not in the list gives -1,
    // but its record is still reported.
    EXPECT_EQ(result.findedIdPos, (QList<qsizetype>{1, -1, 0}));
    EXPECT_EQ(result.int_ExternalMessagId, (QList<quint32>{0x200, 0xFFFFFFF0, 0x100}));
}

TEST(CheckPatternInArray, ADamagedRecordIsSkippedAndTheScanFindsARecordInsideIt) {
    QByteArray damaged = records({0x100});
    damaged[83] = 0x00;
    // The damaged record's start is tried and dropped; a good record beginning inside it is found.
    const QByteArray buffer = damaged.left(20) + records({0x300}) + damaged.mid(20);
    const auto result = CanMessageHandler::checkPatternInArray(buffer, {});
    // The good record takes bytes 20 to 103. After the failed start at 0 the scan must go on
    // inside those first 84 bytes; a jump past them would miss it.
    EXPECT_EQ(result.findedPosInBuffer, (QList<qsizetype>{20}));
    EXPECT_EQ(result.int_ExternalMessagId, (QList<quint32>{0x300}));
}

TEST(EncipheredSetting, RoundTripsTextsBeyondLatin1) {
    test::TemporarySettings settings;
    for (const QString& text :
         {QStringLiteral("option"), QString::fromUtf8("Grüße €, 漢字 🚗"), QString()}) {
        const QString stored = CanMessageHandler::getEncryptedStringCBC(text);
        // Holds for the empty text too, so its stored form is not empty.
        EXPECT_NE(stored, text);
        EXPECT_EQ(CanMessageHandler::getdecryptedString(stored), text);
    }
}

TEST(EncipheredSetting, RefusesWhatIsNotItsForm) {
    test::TemporarySettings settings;
    EXPECT_THROW(CanMessageHandler::getdecryptedString(QString()), AesCbcError);
    EXPECT_THROW(CanMessageHandler::getdecryptedString(QStringLiteral("not*base64")), AesCbcError);
    // Base64, but not whole blocks.
    EXPECT_THROW(CanMessageHandler::getdecryptedString(QStringLiteral("AAAA")), AesCbcError);
    // Whole blocks whose fill is wrong, once deciphered.
    const QString noFill =
        QString::fromLatin1(CanMessageHandler::getEncryptedBuffer(QByteArray(16, 'x')).toBase64());
    EXPECT_THROW(CanMessageHandler::getdecryptedString(noFill), AesCbcError);
}

TEST(Buildmask, MasksTheLowBits) {
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(CanMessageHandler::buildmask(0), 0);
    EXPECT_EQ(CanMessageHandler::buildmask(1), 1);
    EXPECT_EQ(CanMessageHandler::buildmask(12), 4095);
    EXPECT_EQ(CanMessageHandler::buildmask(62), (qint64(1) << 62) - 1);
    // 63 ones fill the positive range of qint64; wider masks stay at that value instead of
    // reaching the sign bit.
    EXPECT_EQ(CanMessageHandler::buildmask(63), max);
    EXPECT_EQ(CanMessageHandler::buildmask(64), max);
    EXPECT_EQ(CanMessageHandler::buildmask(100), max);
    EXPECT_THROW(CanMessageHandler::buildmask(-1), std::invalid_argument);
}

} // namespace
} // namespace velmar
