/*
 * Feeds diagnostic frames to the router and checks who gets the answer: the page's own editor, a
 * secondary window, the user library, or the snack bar and toasts. The router shares a
 * DiagnoseInstance with the editors: serviceHeaderLength tells where an answer's data begins, and
 * eepromState whether an editor waits for a block. entryOpened or windowOpened sets the receiver
 * and has to come before the frames meant for it. The last tests cover the seed and key step, in
 * which a helper program supplies the key that is then written to the port.
 */
#include "mainwindow/diagnostics_router.h"

#include "boxlink/box_command_sink.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/uds_block_editor.h"
#include "diagnostics/uds_callback_library.h"
#include "mainwindow/seed_key_link.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full time
// is spent just on a failure.
constexpr int routerWaitMs = 10000;

// Takes the place of the box: it accepts each command and keeps it for comparison.
class RecordingSink : public BoxCommandSink {
public:
    bool sendList(const QByteArray& bytes) override {
        sent.append(bytes);
        return true;
    }
    QList<QByteArray> sent;
};

class DiagnosticsRouterTest : public ::testing::Test {
protected:
    // A second call in a test replaces the router and the spies, so the counts start again at zero
    // and entryOpened has to be called anew.
    void makeRouter(std::optional<QStringList> services = std::nullopt) {
        router = std::make_unique<DiagnosticsRouter>(DiagnosticsRouter::Services{
            &instance, &sink, &windows, &userLibrary, std::move(services)});
        udsResponses = std::make_unique<QSignalSpy>(router.get(), &DiagnosticsRouter::udsResponse);
        snacks = std::make_unique<QSignalSpy>(router.get(), &DiagnosticsRouter::snackRequested);
        texts = std::make_unique<QSignalSpy>(router.get(), &DiagnosticsRouter::diagnoseResponse);
        toasts = std::make_unique<QSignalSpy>(router.get(), &DiagnosticsRouter::toastRequested);
    }
    // A single-frame response on the diagnostic identifier, as the cards post it.
    void receive(const QList<qint64>& message) {
        // The fourth value is the single-frame length byte, followed by up to seven message bytes.
        // For 62 F0 10 41 42 it is 5, and two zeros fill the event to 11 values; the length keeps
        // them out of the answer.
        CardEvent event{8, 0x7E8, 8, message.size()};
        event += message;
        while (event.size() < 11)
            event.append(0);
        router->onDiagnosticFrame(event);
    }

    // The page's own UDS editor of the entry "engine" (default service file), fed by the router.
    std::unique_ptr<UdsBlockEditor> openEditor() {
        PrefService::setString(QStringLiteral("APPL_WORK_LOCAL_PATH"), settings.folder());
        auto editor = std::make_unique<UdsBlockEditor>(
            QStringLiteral("engine"), instance,
            [](const QString&) { return DataBlockEditor::Refusal(); });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(editor->open());
        QObject::connect(router.get(), &DiagnosticsRouter::udsResponse, editor.get(),
                         &UdsBlockEditor::onResponse);
        return editor;
    }
    diagnoseStates blockState() const { return instance.myDiagnoseParamerEEPROM.eepromState; }

    test::TemporarySettings settings;
    // The objects from here to userLibrary are handed to the router by pointer. They are declared
    // before it and so are destroyed after it.
    DiagnoseInstance instance;
    RecordingSink sink;
    SecondaryWindows windows{QStringLiteral(WINDOW_PEER_PROGRAM)};
    UdsCallbackLibrary userLibrary;
    std::unique_ptr<DiagnosticsRouter> router;
    std::unique_ptr<QSignalSpy> udsResponses, snacks, texts, toasts;
};

TEST_F(DiagnosticsRouterTest, PositiveResponseGoesToThePagesEditorWithASnackBar) {
    makeRouter();
    router->entryOpened();
    // Service id and two identifier bytes, so the data of the answer below starts at 41.
    instance.serviceHeaderLength = 3;
    receive({0x62, 0xF0, 0x10, 0x41, 0x42});
    ASSERT_EQ(udsResponses->size(), 1);
    // The editor receives the id of the request: a positive answer carries it plus 0x40, so 62
    // comes back as 22.
    EXPECT_EQ(udsResponses->first().at(0).value<CardEvent>(),
              (CardEvent{0x22, 0xF0, 0x10, 0x41, 0x42}));
    ASSERT_EQ(snacks->size(), 1);
    EXPECT_EQ(snacks->first().at(0).toString(), QStringLiteral("HEX : 41-42\nASCII: AB"));
    EXPECT_EQ(texts->first().at(0).toString(), QStringLiteral("HEX : 41-42\nASCII: AB"));

    // While a block transfer is under way the editor speaks for itself.
    instance.myDiagnoseParamerEEPROM.eepromState = diagnoseStates::kickSensorEPROMreadAll;
    receive({0x62, 0xF0, 0x10, 0x41, 0x42});
    EXPECT_EQ(udsResponses->size(), 2);
    EXPECT_EQ(snacks->size(), 1);
}

// An answer that brings the editor no block ends its wait: afterwards the main window shows the
// answers of other requests again and hands them to the services tree.
TEST_F(DiagnosticsRouterTest, AnAnswerWithoutABlockEndsTheEditorsWait) {
    makeRouter();
    router->entryOpened();
    const struct {
        const char* name;
        bool write;
        QList<qint64> answer;
    } cases[] = {
        {"write acknowledged", true, {0x6E, 0xF0, 0x10}},
        {"read refused", false, {0x7F, 0x22, 0x31}},
        {"write refused", true, {0x7F, 0x2E, 0x33}},
        {"read refused without a code", false, {0x7F, 0x22}},
        {"read answered without data", false, {0x62, 0xF0, 0x10}},
    };
    // Each round opens its own editor, and its wait has to end through the answer alone: the state
    // is checked while the editor still exists.
    for (const auto& c : cases) {
        auto editor = openEditor();
        c.write ? editor->writeAll() : editor->readAll();
        ASSERT_NE(blockState(), diagnoseStates::idleDiagnose) << c.name;
        receive(c.answer);
        EXPECT_EQ(blockState(), diagnoseStates::idleDiagnose) << c.name;

        // A refusal has already put its codes into texts, so both spies are emptied to leave just
        // what the next answer brings.
        snacks->clear();
        texts->clear();
        receive({0x62, 0xF1, 0x90, 0x41}); // a services-tree request with the same header length
        ASSERT_EQ(snacks->size(), 1) << c.name;
        EXPECT_EQ(texts->last().at(0).toString(), QStringLiteral("HEX : 41\nASCII: A")) << c.name;
    }
}

TEST_F(DiagnosticsRouterTest, WhileTheEditorWaitsForItsBlockOnlyTheEditorShowsIt) {
    makeRouter();
    router->entryOpened();
    auto editor = openEditor();
    editor->readAll();

    // Unlike the refusals with 31 and 33, this code must not end the wait, although the toast is
    // shown in the same way.
    receive({0x7F, 0x22, 0x78}); // response pending: the block is still to come
    EXPECT_EQ(toasts->last().at(0).toString(), QStringLiteral("negativ response 22 78"));
    EXPECT_EQ(blockState(), diagnoseStates::kickSensorEPROMreadAll);

    receive({0x62, 0xF0, 0x10, 0x41, 0x42});
    EXPECT_EQ(editor->entries().at(0).valueParameterDiagnose, 0x41);
    EXPECT_EQ(editor->entries().at(1).valueParameterDiagnose, 0x42);
    // The answer's data went to the editor's entries, so neither the snack bar nor the text signal
    // repeats it.
    EXPECT_TRUE(snacks->isEmpty());
    EXPECT_EQ(texts->size(), 1); // only the negative response's codes
    EXPECT_EQ(blockState(), diagnoseStates::idleDiagnose);

    // An editor closed while it waits leaves nobody waiting.
    editor->writeAll();
    ASSERT_EQ(blockState(), diagnoseStates::kickSensorWriteParameters);
    // Destroying the editor has to reset the shared state; otherwise the router would go on
    // withholding the snack bar for an editor that is gone.
    editor.reset();
    EXPECT_EQ(blockState(), diagnoseStates::idleDiagnose);
}

TEST_F(DiagnosticsRouterTest, ResponsesWithoutDataOrWithoutAReceiverReachNoEditor) {
    makeRouter();
    // Equal to the length of the message sent below, so no data is left after the header.
    instance.serviceHeaderLength = 5;
    router->entryOpened();
    receive({0x62, 0xF0, 0x10, 0x41, 0x42}); // header only
    EXPECT_TRUE(udsResponses->isEmpty());
    EXPECT_TRUE(snacks->isEmpty());

    // entryOpened is not called on this router, so it has no receiver. The sink, windows and
    // library are null, and the answer still has to reach the snack bar.
    DiagnosticsRouter fresh({&instance, nullptr, nullptr, nullptr, std::nullopt});
    QSignalSpy freshResponses(&fresh, &DiagnosticsRouter::udsResponse);
    QSignalSpy freshSnacks(&fresh, &DiagnosticsRouter::snackRequested);
    instance.serviceHeaderLength = 3;
    fresh.onDiagnosticFrame({8, 0x7E8, 8, 5, 0x62, 0xF0, 0x10, 0x41, 0x42, 0, 0});
    EXPECT_TRUE(freshResponses.isEmpty()); // the main window's own id takes nothing
    EXPECT_EQ(freshSnacks.size(), 1);
}

TEST_F(DiagnosticsRouterTest, NegativeAndBoxResponses) {
    makeRouter();
    router->entryOpened();
    receive({0x7F, 0x22, 0x31});
    ASSERT_EQ(toasts->size(), 1);
    EXPECT_EQ(toasts->first().at(0).toString(), QStringLiteral("negativ response 22 31"));
    EXPECT_EQ(texts->first().at(0).toString(), QStringLiteral("22 31"));
    // With no code byte the message's last byte is shown in its place, which is the service id 22
    // again.
    receive({0x7F, 0x22});
    EXPECT_EQ(toasts->last().at(0).toString(), QStringLiteral("negativ response 22 22"));
    EXPECT_TRUE(udsResponses->isEmpty());

    // An answer starting with F3 has a header of one byte, so its data begins right after it. It
    // is shown to the user but not passed to an editor.
    receive({0xF3, 0x41, 0x42});
    ASSERT_EQ(snacks->size(), 1);
    EXPECT_EQ(snacks->first().at(0).toString(), QStringLiteral("HEX : 41-42\nASCII: AB"));
    EXPECT_TRUE(udsResponses->isEmpty());

    receive({0x62}); // one byte: nothing
    // Neither a positive answer, a refusal nor a box answer, so it is dropped and the snack count
    // stays at one.
    receive({0x01, 0x02});
    EXPECT_EQ(snacks->size(), 1);
}

TEST_F(DiagnosticsRouterTest, ResponsesToAConfiguredServiceGoToTheUserLibraryWithoutSnackBar) {
    PrefService::setString(QStringLiteral("UDS_APPL_DLL_LOCAL_PATH"),
                           QStringLiteral(FAKE_UDS_CALLBACK_LIBRARY));
    // The entry is compared with the bytes after the service id: F0 10 matches the message below.
    // The match silences the snack bar, while the page still gets the answer.
    makeRouter(QStringList{"F010"});
    router->entryOpened();
    instance.serviceHeaderLength = 3;
    receive({0x62, 0xF0, 0x10, 0x41, 0x42});
    EXPECT_EQ(udsResponses->size(), 1);
    EXPECT_TRUE(snacks->isEmpty());

    makeRouter(QStringList{"22F010"}); // its pairs meet F0, 10, 41: no match
    router->entryOpened();
    receive({0x62, 0xF0, 0x10, 0x41, 0x42});
    EXPECT_EQ(snacks->size(), 1);
}

TEST_F(DiagnosticsRouterTest, ReassemblesMultiFrameResponses) {
    makeRouter();
    router->entryOpened();
    // First frame: 10 0A announces ten bytes and brings six of them, so nothing may be passed on
    // yet.
    router->onDiagnosticFrame({8, 0x7E8, 8, 0x10, 0x0A, 0x62, 0xF1, 0x90, 0x41, 0x42, 0x43});
    EXPECT_TRUE(udsResponses->isEmpty());
    // Consecutive frame number 1 supplies the four missing bytes, 44 to 47. The three AA bytes lie
    // beyond the announced length and are cut off, which gives the size of 10 below.
    router->onDiagnosticFrame({8, 0x7E8, 8, 0x21, 0x44, 0x45, 0x46, 0x47, 0xAA, 0xAA, 0xAA});
    ASSERT_EQ(udsResponses->size(), 1);
    EXPECT_EQ(udsResponses->first().at(0).value<CardEvent>().size(), 10);
}

TEST_F(DiagnosticsRouterTest, ProtocolDataFollowsItsOwnReceiver) {
    makeRouter();
    QSignalSpy protocol(router.get(), &DiagnosticsRouter::protocolData);
    // The leading 17 is not part of the data: the receiver gets the 64 values after it, as mid(1)
    // checks.
    CardEvent record{17};
    for (int i = 0; i < 64; ++i)
        record.append(i);
    router->onProtocolData(record);
    // Without an opened entry the record is dropped, not kept: after entryOpened one signal
    // arrives, for the second call.
    EXPECT_TRUE(protocol.isEmpty());
    router->entryOpened();
    router->onProtocolData(record);
    ASSERT_EQ(protocol.size(), 1);
    EXPECT_EQ(protocol.first().at(0).value<CardEvent>(), record.mid(1));
}

// A real secondary window: it gets the responses of its kind, its commands reach the box, and
// once it has closed it gets nothing.
TEST_F(DiagnosticsRouterTest, ASecondaryWindowReceivesUntilItCloses) {
    makeRouter();
    router->entryOpened();
    const DiagnoseEntry entry{QStringLiteral("engine"), QStringLiteral("UDS"), -1};
    const auto id = windows.openWindow(entry);
    ASSERT_TRUE(id);
    // Opening the window does not route anything by itself; this call makes it the receiver for
    // its type. The entry is of type UDS, so protocol data stays with the page's own editor.
    router->windowOpened(entry, *id);
    EXPECT_EQ(router->udsWindowId(), *id);
    EXPECT_EQ(router->protocolWindowId(), DiagnosticsRouter::OWN_EDITOR);

    instance.serviceHeaderLength = 3;
    receive({0x62, 0xF0, 0x10, 0x41});
    EXPECT_TRUE(udsResponses->isEmpty());
    // The peer is a process of its own, so its reply comes through the event loop. It sends back
    // the entry's name and the bytes it received, which shows both directions of the link at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.sent.isEmpty(); }, routerWaitMs));
    EXPECT_EQ(sink.sent.first(), QByteArray("engine:22F01041"));

    // Created before the message that makes the peer close, so the signal cannot be missed.
    QSignalSpy closed(&windows, &SecondaryWindows::windowClosed);
    windows.sendData(*id, {0xFF, 0xFF});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, routerWaitMs));
    // The closed window leaves no receiver; the answers do not fall back to the page's editor.
    EXPECT_EQ(router->udsWindowId(), DiagnosticsRouter::NO_RECEIVER);
}

// A port whose link the test can drop through linkOpen. A refused command is not recorded, so
// written holds just what would have gone out.
class RecordingPort : public BoxPortLink {
public:
    bool listening() const override { return false; }
    QMetaObject::Connection takeInput(QObject*, std::function<void(const QByteArray&)>) override {
        return {};
    }
    bool write(const QString& command) override {
        if (linkOpen)
            written.append(command);
        return linkOpen;
    }
    QStringList written;
    bool linkOpen = true;
};

// The cards' seed/key step: their success notice only follows a key that was sent.
TEST(SeedKeyLinkTest, DoneRunsOnlyWhenTheKeyWasSent) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("SEED_KEY_PROGRAM"),
                           QStringLiteral(FAKE_SEED_KEY_PROGRAM));
    RecordingPort port;
    SeedKeyHelper helper;
    SeedKeyLink link(helper, &port);
    QSignalSpy errors(&helper, &SeedKeyHelper::errorNotice);
    // The order matters because errors is not cleared between rounds: with 3 first, its notice
    // would end the wait of the second round before the key was sent.
    for (const char* exitCode : {"0", "3"}) {
        // The helper program runs as a child process and inherits these variables, so they must be
        // set before runDll. They outlast a test, which is why both tests set both of them.
        qputenv("FAKE_SEED_KEY_OUTPUT", "BEEF");
        qputenv("FAKE_SEED_KEY_EXIT", exitCode);
        bool done = false;
        link.runDll(QByteArray::fromHex("0102"), QStringLiteral("lib.so"), {}, QStringLiteral("1"),
                    [&] { done = true; });
        // Either outcome ends the wait: the callback on success, the error notice on failure.
        const bool ended = QTest::qWaitFor([&] { return done || !errors.isEmpty(); }, routerWaitMs);
        EXPECT_TRUE(ended);
        EXPECT_EQ(done, QByteArray(exitCode) == "0");
    }
    // One command for two rounds: the run with exit code 3 wrote nothing, although it printed the
    // same key. 0002 is the length of BE EF in bytes.
    EXPECT_EQ(port.written, QStringList{"KEY_SEED_COMMAND0002BEEF"});
    EXPECT_EQ(errors.size(), 1);
}

// The link dropped between the seed and the key: the key is not reported as sent, and the user is
// told it was not.
TEST(SeedKeyLinkTest, AKeyThatCouldNotBeSentIsSaidSo) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("SEED_KEY_PROGRAM"),
                           QStringLiteral(FAKE_SEED_KEY_PROGRAM));
    RecordingPort port;
    // The helper still succeeds with exit code 0, so the failure comes from write returning false
    // once the key is there.
    port.linkOpen = false;
    SeedKeyHelper helper;
    SeedKeyLink link(helper, &port);
    QSignalSpy errors(&helper, &SeedKeyHelper::errorNotice);
    qputenv("FAKE_SEED_KEY_OUTPUT", "BEEF");
    qputenv("FAKE_SEED_KEY_EXIT", "0");
    bool done = false;
    link.runDll(QByteArray::fromHex("0102"), QStringLiteral("lib.so"), {}, QStringLiteral("1"),
                [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, routerWaitMs));
    EXPECT_FALSE(done);
    EXPECT_EQ(errors.at(0).at(0).toString(), "The key was not sent: VelmarBox is not connected");
}

} // namespace
} // namespace velmar
