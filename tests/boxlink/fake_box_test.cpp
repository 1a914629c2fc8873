// The stand-in box that the tests and the restart soak stream from, on a link the application
// closes while the box runs on, as at every restart of the page.
#include "boxlink/box_link_cipher.h"
#include "support/fake_box.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "support/warning_collector.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

namespace velmar {
namespace {

TEST(FakeBoxOverTcp, SendsNothingAndWarnsNothingOnceTheApplicationClosedItsLink) {
    test::TemporarySettings settings; // the box-link cipher reads its key setting
    const QByteArray record = test::FakeBox::record(0x100, 1, QByteArray::fromHex("1027"));
    // A link closed with the box's bytes unread is reset, one closed with all read is ended.
    for (const bool unreadBytes : {true, false}) {
        SCOPED_TRACE(unreadBytes ? "closed with bytes unread" : "closed with all read");
        test::FakeBox box(boxLinkCipher());
        const quint16 port = box.listenTcp();
        ASSERT_NE(port, 0);
        QTcpSocket application;
        application.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(test::waitUntil([&] { return box.hasPeer(); }));
        box.send(record);
        if (!unreadBytes)
            ASSERT_TRUE(test::waitUntil([&] { return application.bytesAvailable() > 0; }));
        const test::WarningCollector warnings;
        application.close();
        // The box streams on: its next write meets the closed link, and it learns of the close.
        for (int i = 0; i < 100; ++i)
            box.send(record);
        ASSERT_TRUE(test::waitUntil([&] { return !box.hasPeer(); }));
        for (int i = 0; i < 100; ++i)
            box.send(record);
        EXPECT_EQ(warnings.warnings().size(), 0) << warnings.warnings().value(0).toStdString();
    }
}

} // namespace
} // namespace velmar
