/*
 * Checks how a 64-byte record of box parameters becomes stored preferences. A record starts with
 * every byte at 0xFF, which leaves the settings alone; a test overwrites single entries, passes
 * the record on and reads the preferences back. Each test has its own temporary settings, on which
 * the checks for an empty key list depend. The return value is true only when the CAN/LIN variant
 * changes.
 */
#include "cards/box_parameters.h"

#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// A box-parameter record's data with every entry holding its keep value.
QByteArray keepAll() {
    QByteArray data(64, char(0xFF));
    return data;
}

} // namespace

TEST(BoxParameters, KeepValuesChangeNothing) {
    test::TemporarySettings settings;
    EXPECT_FALSE(box_parameters::buildVelmarboxPref(keepAll()));
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST(BoxParameters, WritesEveryEntry) {
    test::TemporarySettings settings;
    QByteArray data = keepAll();
    data[1] = 1;
    data[2] = 10;
    data[3] = 0;
    data[4] = 7;
    const quint32 words[] = {0x7E0, 0x7E8, 0x7E1, 0x7E9, 19200, 0xAB};
    // The six words fill bytes 5 to 28, lowest byte first: 0x7E8 is word 1 and is stored as E8 07
    // 00 00 from byte 9.
    for (int w = 0; w < 6; ++w)
        for (int b = 0; b < 4; ++b)
            data[5 + 4 * w + b] = char(words[w] >> (8 * b));
    data[29] = 3;
    data[30] = 0;
    data[31] = 3;
    EXPECT_FALSE(box_parameters::buildVelmarboxPref(data));
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "50KBITS ");
    EXPECT_EQ(PrefService::getString("CAN_FD_BAUDRATE"), "CAN DATA 10M");
    EXPECT_EQ(PrefService::getBool("CANFD_PREF_TAG0"), false);
    EXPECT_EQ(PrefService::getString("CAN1_FD_payload"), "CAN_PLSIZE_64");
    EXPECT_EQ(PrefService::getString("ISOTP_TAG"), "0x7E0/0x7E8/0x7E1/0x7E9");
    EXPECT_EQ(PrefService::getString("LIN_BAUDRATE"), "19200");
    EXPECT_EQ(PrefService::getString("CONFIGURE_UART_TAG"), "0xAB");
    EXPECT_EQ(PrefService::getInt("SCHEDULER_ACTIVE"), 1);
    EXPECT_EQ(PrefService::getString("isoTp_payload"), "CAN_PLSIZE_8");
    EXPECT_EQ(PrefService::getString("CAN_FD_Nominal_BAUDRATE"), "CAN 1000K");
}

TEST(BoxParameters, CodesOutsideTheirTablesWriteNothing) {
    test::TemporarySettings settings;
    QByteArray data = keepAll();
    // Codes 8, 11 and 4 lie one past the end of their ranges, where an off-by-one in a range check
    // would show.
    data[1] = 8;   // baud rates 0..7
    data[2] = 11;  // data baud rates 0..10
    data[4] = 100; // payloads 0..7
    data[31] = 4;  // nominal rates 0..3
    box_parameters::buildVelmarboxPref(data);
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST(BoxParameters, VariantSwitchAsksForARestart) {
    test::TemporarySettings settings;
    QByteArray data = keepAll();
    // With no variant stored yet, choosing LIN already counts as a change.
    data[0] = 1;
    EXPECT_TRUE(box_parameters::buildVelmarboxPref(data));
    EXPECT_EQ(PrefService::getString("CAN/LIN"), "LIN Variant");
    EXPECT_FALSE(box_parameters::buildVelmarboxPref(data)); // already LIN
    data[0] = 0;
    EXPECT_TRUE(box_parameters::buildVelmarboxPref(data));
    EXPECT_EQ(PrefService::getString("CAN/LIN"), "CAN Variant");
}
