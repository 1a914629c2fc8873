#include "diagnostics/uds_callback_library.h"

#include "support/temporary_settings.h"

#include <QLibrary>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(UdsServiceMatchTest, TheWholeServiceMustMatchFromTheSecondByte) {
    const QList<int> response{0x62, 0xF0, 0x10, 0x41, 0x42};
    EXPECT_TRUE(udsServiceMatches({"F010"}, response));
    EXPECT_TRUE(udsServiceMatches({"22F010", "f0"}, response));
    EXPECT_FALSE(udsServiceMatches({"22F010"}, response));
    EXPECT_FALSE(udsServiceMatches({"F011"}, response));         // one equal byte is not enough
    EXPECT_FALSE(udsServiceMatches({"F01041424344"}, response)); // beyond the response
    EXPECT_FALSE(udsServiceMatches({"F0G0", "F01", ""}, response));
}

class UdsCallbackLibraryTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
    UdsCallbackLibrary library;
};

TEST_F(UdsCallbackLibraryTest, HandsTheResponseToTheUserLibrary) {
    PrefService::setString(QStringLiteral("UDS_APPL_DLL_LOCAL_PATH"),
                           QStringLiteral(FAKE_UDS_CALLBACK_LIBRARY));
    library.getddl({0x62, 0xF0, 0x10, 0x141, 0x42}, 5);
    library.getddl({0x62, 0xF0, 0x10, 0x41, 0x42}, 5);

    QLibrary user(QStringLiteral(FAKE_UDS_CALLBACK_LIBRARY));
    using LastCall = int (*)(quint8*, quint32*);
    const auto lastCall = reinterpret_cast<LastCall>(user.resolve("fake_last_call"));
    ASSERT_TRUE(lastCall) << user.errorString().toStdString();
    quint8 bytes[16] = {};
    quint32 count = 0;
    EXPECT_EQ(lastCall(bytes, &count), 2); // the same loaded library both times
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), 5), QByteArray::fromHex("62F0104142"));
}

TEST_F(UdsCallbackLibraryTest, MissingOrUnusableLibrariesAreSkipped) {
    library.getddl({1, 2}, 2); // no setting
    PrefService::setString(QStringLiteral("UDS_APPL_DLL_LOCAL_PATH"),
                           QStringLiteral("/nowhere.so"));
    library.getddl({1, 2}, 2);
    PrefService::setString(QStringLiteral("UDS_APPL_DLL_LOCAL_PATH"),
                           QStringLiteral(FAKE_SEED_KEY_PROGRAM)); // a file, but no library
    library.getddl({1, 2}, 2);
    SUCCEED();
}

} // namespace
} // namespace velmar
