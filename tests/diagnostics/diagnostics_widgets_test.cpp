#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "diagnostics/ui/diagnose_window_host.h"

#include "shell/shell_keys.h"
#include "shell/ui/show_toast.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class DrawerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        QDir().mkpath(DiagnoseServiceFile::folder());
        window.resize(600, 800);
    }
    test::TemporarySettings settings;
    QWidget window;
};

TEST_F(DrawerViewTest, OpensReadableEntriesAndRefusesCorruptedFiles) {
    auto* view = new DiagnoseDrawerView(&window);
    QSignalSpy opened(view, &DiagnoseDrawerView::entryOpened);
    view->findChild<QPushButton*>(QStringLiteral("entry0"))->click();
    ASSERT_EQ(opened.size(), 1); // no file yet: the editor makes it
    EXPECT_EQ(opened.first().at(0).value<DiagnoseEntry>().name, QStringLiteral("default_diagnose"));

    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("default_diagnose"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{broken");
    file.close();
    view->openEntry(0);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(ShowToast::current(&window));
    EXPECT_EQ(ShowToast::current(&window)->text(),
              QStringLiteral("file  ") + path + QStringLiteral("   is corrupted"));
}

TEST_F(DrawerViewTest, EditModeTurnsThePenIntoDelete) {
    PrefService::setStringList(QStringLiteral("drawerName"), {"a", "b"});
    PrefService::setStringList(QStringLiteral("drawerType"), {"UDS", "RAW_BYTES"});
    auto* view = new DiagnoseDrawerView(&window);
    view->toggleEditMode();
    EXPECT_TRUE(view->drawerEditMode());
    view->editEntry(0);
    EXPECT_EQ(view->drawer().drawerName(), QStringList{"b"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old tiles go
    EXPECT_TRUE(view->findChild<QPushButton*>(QStringLiteral("entry0")));
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("entry1")));
}

// The window's host against a stand-in main window server.
TEST(DiagnoseWindowHostTest, TalksToTheMainWindow) {
    QLocalServer server;
    ASSERT_TRUE(server.listen(newWindowServerName()));
    qputenv(WINDOW_SERVER_ENVIRONMENT, server.fullServerName().toLocal8Bit());
    SecondaryWindowRole role;
    role.windowId = 4;
    role.args1 = QStringLiteral("engine");
    role.args2 = QStringLiteral("1");
    role.handler = 2;
    auto host = std::make_unique<DiagnoseWindowHost>(role);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* main = server.nextPendingConnection();

    host->findChild<QPushButton*>(QStringLiteral("makeActive"))->click();
    host->sendToBox(QStringLiteral("RAW_BYTES0102"));
    QByteArray input;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            input += main->readAll();
            return input.count('\n') == 3;
        },
        5000));
    const QList<QByteArray> lines = input.trimmed().split('\n');
    EXPECT_EQ(WindowMessage::decode(lines.at(0))->argument.toInt(), 4);
    EXPECT_EQ(WindowMessage::decode(lines.at(1))->argument, (QJsonArray{"1", "4"}));
    EXPECT_EQ(WindowMessage::decode(lines.at(2))->argument.toString(), "RAW_BYTES0102");

    QSignalSpy data(host.get(), &DiagnoseWindowHost::dataReceived);
    main->write(WindowMessage{QStringLiteral("Data"), QJsonArray{0x22, 0xF0}}.encode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.isEmpty(); }, 5000));
    EXPECT_EQ(host->findChild<QListWidget*>(QStringLiteral("receivedData"))->item(0)->text(),
              QStringLiteral("22 F0"));
    qunsetenv(WINDOW_SERVER_ENVIRONMENT);
}

} // namespace
} // namespace velmar
