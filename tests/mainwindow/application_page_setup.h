#pragma once

#include "boxlink/appl_port.h"
#include "boxlink/com_port_detection.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"

#include <chrono>

namespace velmar::test {

// The main page's setup with the application's card area, the test's dialogs, box link and timers,
// closing without a question. Its port finds no serial box and looks for one over TCP on
// `boxPort`, read when the page makes the port: a test may start its box after this.
inline HomePageSetup applicationPageSetup(ScriptedImportDialogs& dialogs,
                                          FakeBoxLinkContext& context, ManualTimerSource& timers,
                                          SharedFilterText& filterText, const quint16& boxPort) {
    using namespace std::chrono_literals;
    HomePageSetup setup;
    setup.dialogs = &dialogs;
    setup.boxLink = &context;
    setup.timers = &timers;
    setup.preparePort = [&boxPort](ApplPort& port) {
        port.setSerialDetection([] { return QList<USB_INFO>{}; });
        port.setReaderPollInterval(5ms);
        port.setBoxTcpPort(boxPort);
    };
    setup.confirmClose = [](QWidget*, const QString&) { return true; };
    setup.filterText = &filterText;
    setup.cardArea = [&filterText](MyHomePageState& state, QWidget* parent) {
        return makeApplicationCardArea(state, filterText, parent);
    };
    return setup;
}

} // namespace velmar::test
