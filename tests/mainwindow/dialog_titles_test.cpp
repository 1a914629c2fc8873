// Every dialog of the application, opened as the application opens it (with the program's window
// filters installed): its title is whole in the window manager's title bar.
#include "boxlink/ui/serial_port_dialog.h"
#include "boxlink/ui/wifi_setup_dialog.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "busdb/ui/multiple_dbc_dialog.h"
#include "busdb/ui/node_list_dialog.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "mainwindow/ui/box_setting_dialogs.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "settingspage/ui/reset_wait_dialog.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/dialog_title_room.h"
#include "shell/ui/splash_build.h"
#include "shell/ui/window_title_fallback.h"
#include "support/recording_wifi_notices.h"
#include "support/temporary_settings.h"
#include "trace/ui/my_filter_message_dialog.h"
#include "trace/ui/time_stamp_dialog.h"
#include "trace/ui/trace_sheet_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmar {
namespace {

// A title bar gives its text the window's width less its icon and buttons: about 80 px on the
// desktops the application runs on (openbox: an icon and three buttons of 16 px with padding;
// Windows: the icon and a 46 px close button). The title is drawn in bold.
constexpr int TITLE_BAR_FURNITURE = 100;

int titleBarNeed(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TITLE_BAR_FURNITURE;
}

struct Opened {
    QString title;
    int width = 0;
};

class DialogTitlesTest : public ::testing::Test {
protected:
    DialogTitlesTest() {
        // As the program does: untitled windows are named, then every window gets room for its
        // title.
        qApp->installEventFilter(&titles);
        qApp->installEventFilter(&titleRoom);
        host.resize(1280, 800);
        host.show();
    }

    // Opens a dialog that does not block, and closes it again.
    static Opened shown(QWidget* dialog) {
        dialog->show();
        QCoreApplication::processEvents();
        const Opened opened{dialog->windowTitle(), dialog->width()};
        dialog->close();
        return opened;
    }

    // Runs `open`, which blocks in a modal dialog, and closes that dialog once it is shown.
    static Opened modal(const std::function<void()>& open) {
        Opened opened;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            opened = {dialog->windowTitle(), dialog->width()};
            dialog->reject();
        });
        closer.start();
        open();
        return opened;
    }

    test::TemporarySettings settings;
    WindowTitleFallback titles;
    DialogTitleRoom titleRoom;
    QWidget host;
};

TEST_F(DialogTitlesTest, EveryDialogIsWideEnoughForItsWholeTitle) {
    QList<Opened> dialogs;
    dialogs << shown(openLinCanVariant(&host, [](std::optional<QString>) {}));
    dialogs << shown(openDialogFlash(&host, [](bool) {}));
    dialogs << shown(openDialogDownload(&host,
                                        QStringLiteral("New velmar Version 1.4.24 is available !!"),
                                        {QStringLiteral("faster trace")}, [](bool) {}));

    BoxSettingServices services;
    services.port = [] { return nullptr; };
    services.restartHard = [] {};
    services.boxModeIndex = [] { return 0; };
    BoxSettingDialogs box(services, &host);
    dialogs << shown(box.buildMode()) << shown(box.buildConnectionMode())
            << shown(box.buildCanChannel()) << shown(box.buildLinScheduler())
            << shown(box.buildLinNad()) << shown(box.buildActions())
            << shown(box.buildeditList(QStringLiteral("actions1"), [](std::optional<QString>) {}));

    dialogs << shown(new TimeStampDialog({QStringLiteral("00:00:01.000")}, &host));
    dialogs << shown(
        new MyFilterMessageDialog(nullptr, {QStringLiteral("1A0")}, {true}, {}, &host));
    dialogs << shown(new SerialPortDialog({QStringLiteral("/dev/ttyUSB0")}, {}, &host));
    test::RecordingWifiNotices notices;
    dialogs << shown(new WifiSetupDialog(nullptr, notices, &host));
    dialogs << shown(
        new MultipleDbcDialog({QStringLiteral("a.dbc"), QStringLiteral("b.dbc")}, &host));
    dialogs << shown(new NodeListDialog({QStringLiteral("Engine")}, {}, true, &host));
    dialogs << shown(new ApplicationAboutDialog(QStringLiteral("1.4.23"), &host));
    dialogs << shown(ApplicationAboutDialog::licencePage(&host));

    TraceSheetDialogs trace(&host);
    dialogs << modal([&] { trace.getAllToBeSave(); });
    dialogs << modal([&] { trace.confirmReplaceUnsavedRecords(); });
    ImportDialogsWidgets imports(&host, [](const QString&) {});
    dialogs << modal([&] { imports.openOldFile(QStringLiteral("demo_can.dbc"), false); });
    dialogs << modal([&] { confirmClose(&host); });
    dialogs << modal([&] { ResetWaitDialog::confirmReset(&host); });

    ASSERT_EQ(dialogs.size(), 23);
    for (const Opened& dialog : dialogs) {
        EXPECT_FALSE(dialog.title.isEmpty());
        EXPECT_GE(dialog.width, titleBarNeed(dialog.title)) << dialog.title.toStdString();
    }
}

TEST_F(DialogTitlesTest, AWidenedDialogStaysCentredOverItsWindow) {
    LinCanVariantDialog* dialog = openLinCanVariant(&host, [](std::optional<QString>) {});
    QCoreApplication::processEvents();
    EXPECT_GE(dialog->width(), titleBarNeed(dialog->windowTitle()));
    EXPECT_LE(std::abs(dialog->geometry().center().x() - host.geometry().center().x()), 1);
    dialog->close();
}

} // namespace
} // namespace velmar
