// One application instance for the end-to-end test: the real main page (MyHomePage with its
// state, message cards and frame dispatcher) in a restartable root on the offscreen platform,
// on the settings file given on the command line. It reports on stdout, as lines starting with
// home_page_driver::LINE_PREFIX followed by one JSON object:
//   {"ready":true}                         once the page has its cards and its input source
//   {"record":[16 texts]}                  every trace record of the page
//   {"rows":<message index>,"texts":[...]} a message card whose rows changed
//   {"toast":"..."}                        a toast of the page or of its box link
//   {"area":"..."}                         the main area changed: "database", "welcome", "cards"
// and ends on its own after the given time. A line "connect" on stdin presses the page's connect
// button; the box connect dialog then answers with a connection to the box's TCP port.
//
// Usage: home_page_driver <settings file> <box TCP port> <run time in ms>
#include "boxlink/appl_port.h"
#include "cards/messages_page_card_state.h"
#include "live_frame_texts.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "shell/ui/restartable_root.h"
#include "support/fake_box_context.h"
#include "support/scripted_import_dialogs.h"

#include "home_page_driver_output.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using namespace velmar;

namespace {

void report(const QJsonObject& object) {
    QTextStream out(stdout);
    out << home_page_driver::LINE_PREFIX
        << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << Qt::endl;
}

// Whether the page takes input: from the box once it is linked, or from the relay server once
// its socket is connected.
bool isReady(MyHomePage& page) {
    MyHomePageState& state = page.state();
    const MessagesPageCardState* cards = state.cards();
    if (!cards)
        return false;
    if (cards->isLocalServerSubscriber()) {
        const auto* socket = cards->findChild<QTcpSocket*>();
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }
    return state.applPort() && state.applPort()->hasLink();
}

const char* areaName(MyHomePageState::MainArea area) {
    switch (area) {
    case MyHomePageState::MainArea::NoDatabase:
        return "database";
    case MyHomePageState::MainArea::Welcome:
        return "welcome";
    case MyHomePageState::MainArea::Cards:
        return "cards";
    }
    return "";
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool portOk = false;
    bool timeOk = false;
    const quint16 boxPort = arguments.size() == 4 ? arguments.at(2).toUShort(&portOk) : 0;
    const int runMs = arguments.size() == 4 ? arguments.at(3).toInt(&timeOk) : 0;
    if (!portOk || !timeOk || runMs <= 0) {
        std::fputs("usage: home_page_driver <settings file> <box TCP port> <run time in ms>\n",
                   stderr);
        return 2;
    }
    if (!PrefService::init(arguments.at(1)))
        return 3;

    // No window of the page may wait for an answer: its questions are answered by script.
    test::ScriptedImportDialogs dialogs;
    test::FakeBoxLinkContext boxLink;
    HomePageSetup setup;
    setup.dialogs = &dialogs;
    setup.boxLink = &boxLink;
    setup.preparePort = [boxPort](ApplPort& port) { port.setBoxTcpPort(boxPort); };
    setup.confirmClose = [](QWidget*, const QString&) { return true; };
    // The user types the box's address into the connect dialog.
    boxLink.ipAnswer = [boxPort](std::function<void(std::optional<QTcpSocket*>)> done) {
        auto* socket = new QTcpSocket;
        QObject::connect(socket, &QTcpSocket::connected, [socket, done] { done(socket); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, [socket, done] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                return;
            socket->deleteLater();
            done(std::nullopt);
        });
        socket->connectToHost(QHostAddress::LocalHost, boxPort);
    };

    RestartableRoot root([&setup] {
        auto page = std::make_unique<MyHomePage>(setup);
        QObject::connect(
            &page->state(), &MyHomePageState::liveRecord, [](const QStringList& record) {
                report({{QStringLiteral("record"), QJsonArray::fromStringList(record)}});
            });
        QObject::connect(&page->state(), &MyHomePageState::liveFrame, [](const LiveFrame& frame) {
            report({{QStringLiteral("record"), QJsonArray::fromStringList(test::textsOf(frame))}});
        });
        QObject::connect(&page->state(), &MyHomePageState::toastRequested, [](const QString& text) {
            report({{QStringLiteral("toast"), text}});
        });
        return page;
    });
    root.show();

    // The card rows are looked at a few times a second and reported when they changed.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        auto* page = root.findChild<MyHomePage*>();
        if (page && QByteArray(buffer, n).contains("connect"))
            page->connectBox();
    });

    bool readyReported = false;
    qsizetype reportedToasts = 0;
    QString reportedArea;
    QList<QStringList> reportedRows;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* page = root.findChild<MyHomePage*>();
        for (; reportedToasts < boxLink.toasts.size(); ++reportedToasts)
            report({{QStringLiteral("toast"), boxLink.toasts.at(reportedToasts)}});
        if (page && reportedArea != areaName(page->state().mainArea())) {
            reportedArea = areaName(page->state().mainArea());
            report({{QStringLiteral("area"), reportedArea}});
        }
        if (!page || !page->state().cards())
            return;
        if (!readyReported && isReady(*page)) {
            readyReported = true;
            report({{QStringLiteral("ready"), true}});
        }
        const QList<QStringList>& rows = page->state().cards()->cardRows();
        if (reportedRows.size() != rows.size())
            reportedRows = QList<QStringList>(rows.size());
        for (int index = 0; index < rows.size(); ++index) {
            if (rows[index] == reportedRows[index])
                continue;
            reportedRows[index] = rows[index];
            report({{QStringLiteral("rows"), index},
                    {QStringLiteral("texts"), QJsonArray::fromStringList(rows[index])}});
        }
    });
    watch.start(50);

    QTimer::singleShot(runMs, &application, &QApplication::quit);
    const int result = QApplication::exec();
    for (const QString& message : dialogs.messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    return result;
}
