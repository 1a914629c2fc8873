// Draws the main page on a real X display and saves the window as a PNG:
//   main_page_screenshot <width> <height> <light|dark> <file.png>
// The page has the demo database and a fake box on TCP that greets it, so the message cards,
// the trace pane and the app bar with a connected box are all on the picture.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "busdb/busdb_keys.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/theme_switcher.h"
#include "support/address_sanitizer.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace velmar;

namespace {

int fail(const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
    return 1;
}

} // namespace

#ifdef VELMAR_TEST_ASAN
// The system's D-Bus library keeps a buffer until the process ends: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5)
        return fail(
            QStringLiteral("usage: main_page_screenshot <width> <height> <light|dark> <png>"));
    const int width = args.at(1).toInt();
    const int height = args.at(2).toInt();
    const bool dark = args.at(3) == u"dark";

    test::TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString(key(APPL_THEME),
                           dark ? key(ThemeSettings::darkTheme) : key(ThemeSettings::lightTheme));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    test::ScriptedImportDialogs dialogs;
    if (const QString problem = test::importDemoDatabase(work, dialogs); !problem.isEmpty())
        return fail(problem);
    test::FakeBox box{boxLinkCipher()};
    const quint16 boxPort = box.listenTcp();
    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setInt(keys::CONNECTION_TYPE, 1);
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));

    SharedFilterText filter;
    test::FakeBoxLinkContext context;
    HomePageSetup setup;
    setup.dialogs = &dialogs;
    setup.boxLink = &context;
    setup.preparePort = [boxPort](ApplPort& port) { port.setBoxTcpPort(boxPort); };
    setup.cardArea = [&filter](MyHomePageState& state, QWidget* parent) {
        return makeApplicationCardArea(state, filter, parent);
    };
    auto root =
        std::make_unique<RestartableRoot>([setup] { return std::make_unique<MyHomePage>(setup); });
    ThemeSwitcher window(ThemeSettings::startupTheme(), std::move(root));
    window.resize(width, height);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail(QStringLiteral("the window was not shown"));
    auto* page = window.findChild<MyHomePage*>();
    if (!page || !QTest::qWaitFor([&] { return page->state().boxGreeted(); }, 10000))
        return fail(QStringLiteral("the box did not greet the page"));
    // The page draws its cards and signal icons once the greeted box's model is read.
    const auto cardsShown = [&] {
        const auto* card = page->findChild<MessagesPageCard*>();
        return card && card->isVisible() && page->signalViews().infoBar != nullptr;
    };
    if (!QTest::qWaitFor(cardsShown, 10000))
        return fail(QStringLiteral("the page did not show its cards"));
    QCoreApplication::sendPostedEvents(); // their layouts and paints
    QCoreApplication::processEvents();
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull() || !shot.save(args.at(4), "PNG"))
        return fail(QStringLiteral("the screenshot could not be saved to ") + args.at(4));
    return 0;
}
