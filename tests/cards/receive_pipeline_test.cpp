// The receive side driven by byte streams: greeting, record assembly, special records, frames,
// diagnostic frames and the watchdog.
#include "state_fixture.h"

#include <QRandomGenerator>
#include <QTemporaryFile>

using namespace velmar;
using namespace velmar::test;

namespace {

class ReceivePipeline : public StateFixture {};

// The version follows the 18 bytes of greeting text and is 64 bytes long, so a greeting can be
// read once 82 of its bytes are there.
QByteArray versionBytes() {
    return StateFixture::greeting().mid(18, 64);
}

// Stands in for the seed/key step and keeps what it was asked to do. It calls done() before
// runDll() returns, so a test can check the outcome right after port.receive().
class RecordingSeedKey : public SeedKeyRunner {
public:
    void runDll(const QByteArray& seed, const QString& libraryPath, const QString& option,
                const QString& level, std::function<void()> done) override {
        seeds.append(seed);
        this->libraryPath = libraryPath;
        this->option = option;
        this->level = level;
        done();
    }
    // One entry per run, so its size also counts the runs; the strings below keep the arguments of
    // the last run only.
    QList<QByteArray> seeds;
    QString libraryPath, option, level;
};

// Builds the record that announces a seed. The length is written lowest byte first: 100 becomes 64
// 00 00 00 and 4093 becomes fd 0f 00 00.
QByteArray seedLength(quint32 length) {
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char(length >> (8 * i));
    return boxRecord(box_record::SEED_LENGTH, 0, data, 0);
}

} // namespace

// A whole greeting has its full effect inside one receive() call: the start command, the version
// event and the toast are checked without running an event loop.
TEST_F(ReceivePipeline, GreetingInOneChunkStartsTheBox) {
    auto state = makeState();
    port.receive(greeting());
    EXPECT_EQ(port.commands, QStringList{"START_SENDINGchannel0"});
    EXPECT_EQ(events, QList<CardEvent>{withBytes({BoxVersion}, versionBytes())});
    EXPECT_EQ(toasts, QStringList{"VelmarBox is connected"});
    EXPECT_TRUE(state->greetingDone());
}

TEST_F(ReceivePipeline, GreetingSplitAcrossChunksWaitsForTheVersionBytes) {
    auto state = makeState();
    // The stream is 112 bytes: 10 of junk, 82 of greeting, 20 of junk. The second chunk brings the
    // 8 version bytes still needed and then junk, which must lead to no further event or command.
    const QByteArray stream = QByteArray(10, 'j') + greeting().left(82) + QByteArray(20, 'j');
    port.receive(stream.left(84)); // the text at byte 10: only 56 version bytes so far
    EXPECT_FALSE(state->greetingDone());
    EXPECT_TRUE(events.isEmpty());
    port.receive(stream.mid(84));
    EXPECT_TRUE(state->greetingDone());
    EXPECT_EQ(events, QList<CardEvent>{withBytes({BoxVersion}, versionBytes())});
    EXPECT_EQ(port.commands, QStringList{"START_SENDINGchannel0"});
}

TEST_F(ReceivePipeline, ShortChunksAreJoinedBeforeTheGreetingIsRead) {
    auto state = makeState();
    // Forty bytes hold the whole text but only 22 of the 64 version bytes, so finding the text
    // alone must not end the greeting.
    port.receive(greeting().left(40));
    EXPECT_FALSE(state->greetingDone());
    port.receive(greeting().mid(40));
    EXPECT_EQ(port.commands, QStringList{"START_SENDINGchannel0"});
}

TEST_F(ReceivePipeline, NoGreetingAsksForTheConfigurationAndSaysSo) {
    auto state = makeState();
    // A full record's worth of bytes without the greeting text ends the wait for it. The box is
    // asked for its configuration instead, and the bytes used for that decision are not traced;
    // the next frame is, and it does not repeat the request.
    port.receive(canFrame(0x050, 1, bytes({1}))); // a record instead of the greeting: dropped
    EXPECT_EQ(port.commands, QStringList{"SEND_VELMAR_CONFIG"});
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0].contains("is connected"));
    EXPECT_TRUE(toasts[0].contains("did not greet"));
    EXPECT_TRUE(eventsOfKind(TraceData).isEmpty());
    port.receive(canFrame(0x050, 2, bytes({1})));
    EXPECT_EQ(eventsOfKind(TraceData).size(), 1);
    EXPECT_EQ(port.commands.size(), 1);
}

// A box that runs already sends frames on a new link before its answer to the page's greeting:
// the answer still greets, wherever the chunks (of the parameter's size) cut it, and the frames
// after it are traced.
class LateGreeting : public StateFixture, public ::testing::WithParamInterface<qsizetype> {};

TEST_P(LateGreeting, AfterTheFramesOfARunningBoxStillGreets) {
    const QByteArray stream = canFrame(0x050, 1, bytes({1})) + greeting() +
                              canFrame(0x050, 2, bytes({2})) + canFrame(0x050, 3, bytes({3}));
    // The stream starts with an 84-byte frame, so the configuration request always comes before
    // the greeting is seen, and the answer to the greeting has to come from the later record scan.
    auto state = makeState();
    state->onNewLink();
    // mid() returns what is left when fewer bytes remain than asked for, so the last chunk may be
    // shorter than the others.
    for (qsizetype at = 0; at < stream.size(); at += GetParam())
        port.receive(stream.mid(at, GetParam()));
    EXPECT_EQ(port.commands, (QStringList{"SEND_VELMAR_CONFIG", "START_SENDINGchannel0"}));
    EXPECT_EQ(eventsOfKind(BoxVersion), QList<CardEvent>{withBytes({BoxVersion}, versionBytes())});
    // Three frames are in the stream, but the first was used up by the greeting phase, which
    // leaves two to trace.
    EXPECT_EQ(eventsOfKind(TraceData).size(), 2);
    // value() yields an empty string for an index out of range, so a run without toasts fails this
    // check, where last() must not be called on an empty list.
    EXPECT_EQ(toasts.value(toasts.size() - 1), "VelmarBox is connected");
    EXPECT_EQ(state->linkTrouble(), MessagesPageCardState::LinkTrouble::None);

    // One answer per link: a second greeting is only bytes between records.
    port.receive(greeting());
    EXPECT_EQ(eventsOfKind(BoxVersion).size(), 1);
    EXPECT_EQ(port.commands.size(), 2);
}

// 100: the greeting phase ends on the frame and the first 16 bytes of the greeting's text.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, LateGreeting, ::testing::Values(1, 7, 84, 100));

TEST_F(ReceivePipeline, LinVariantStartsOnChannelZero) {
    // Other tests start on channel0 without setting a channel. Choosing channel1 here makes sure
    // that the expected channel0 comes from the LIN variant and not from the default.
    PrefService::setString("CAN/LIN", "LIN Variant");
    PrefService::setString("CAN_CHANNEL", "channel1");
    auto state = makeState();
    port.receive(greeting());
    EXPECT_EQ(port.commands, QStringList{"START_SENDINGchannel0"});
}

TEST_F(ReceivePipeline, TraceEventOfAnOrdinaryFrame) {
    auto state = greetedState();
    const QByteArray data = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    // Received, channel 1, code 8: flags 0x98. One record alone is handled at once.
    port.receive(boxRecord(0x123, 1000000, data, 0x98));
    // The << here appends to the event and is no bit shift: after the data bytes come the flags
    // 0x98 and the message's index 4. In front of the data stand the kind, six zeros, the time,
    // the identifier and the length.
    EXPECT_EQ(events,
              QList<CardEvent>{withBytes({TraceData, 0, 0, 0, 0, 0, 0, 1000000, 0x123, 8}, data)
                               << 0x98 << 4});
    EXPECT_EQ(state->pendingBytes(), 0);
}

TEST_F(ReceivePipeline, UnknownIdentifierReachesOnlyTheTrace) {
    PrefService::setString("PREF_CAN_NUMBER", "8");
    auto state = greetedState();
    port.receive(canFrame(0x333, 5000, bytes({9})));
    port.receive(canFrame(0x333, 25000, bytes({9})));
    EXPECT_EQ(events.size(), 2);
    // The flags 0x81 hold the received bit and length code 1. The index -1 marks an identifier
    // that belongs to no message of the model.
    EXPECT_EQ(events[0], withBytes({TraceData, 0, 0, 0, 0, 0, 0, 5000, 0x333, 1}, bytes({9}))
                             << 0x81 << -1);
    // Times are in microseconds: 25000 - 5000 = 20000, shown as 20 ms. The cycle text of message 0
    // changes although its frame counter stays at 0.
    EXPECT_EQ(state->cycleTexts()[0], "Cycle: 20 ms "); // booked on message 0
    EXPECT_EQ(state->frameCounter()[0], 0);
}

TEST_F(ReceivePipeline, RecordSplitOverThreeChunksJunkAndTails) {
    auto state = greetedState();
    const QByteArray record = canFrame(0x050, 7, bytes({1, 2}));
    // The 84-byte record arrives as 30, 30 and 24 bytes. Nothing may be reported after 60 bytes,
    // and the last part must give one event, not one per chunk.
    port.receive(record.left(30));
    port.receive(record.mid(30, 30));
    EXPECT_TRUE(events.isEmpty());
    port.receive(record.mid(60));
    EXPECT_EQ(eventsOfKind(TraceData).size(), 1);

    // Junk before a record: the scan finds it at its offset.
    events.clear();
    port.receive(QByteArray("junk!") + canFrame(0x0A0, 8, bytes({3})));
    ASSERT_EQ(eventsOfKind(TraceData).size(), 1);
    EXPECT_EQ(eventsOfKind(TraceData)[0][8], 0x0A0);

    // Two whole records and 32 bytes of a third; the rest completes it.
    events.clear();
    const QByteArray third = canFrame(0x7FF, 9, bytes({4}));
    // This chunk is 84 + 84 + 32 = 200 bytes. Two events come out at once and the 32 bytes stay
    // pending until the missing 52 arrive, after which nothing may be left over.
    port.receive(canFrame(0x010, 1, bytes({1})) + canFrame(0x010, 2, bytes({2})) + third.left(32));
    EXPECT_EQ(eventsOfKind(TraceData).size(), 2);
    port.receive(third.mid(32));
    EXPECT_EQ(eventsOfKind(TraceData).size(), 3);
    EXPECT_EQ(state->pendingBytes(), 0);
}

TEST_F(ReceivePipeline, DataLengthCodes) {
    auto state = greetedState();
    // The low four bits of the flags are a length code, not a byte count: in CAN FD code 13 means
    // 32 bytes, while codes up to 8 stand for themselves. Both records carry 64 data bytes, so the
    // event's length can come only from the code.
    port.receive(boxRecord(0x010, 1, QByteArray(64, 'a'), 0x80 | 13));
    port.receive(boxRecord(0x010, 2, QByteArray(64, 'a'), 0x80 | 8));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0][9], 32);
    // Besides the data an event has 12 elements: ten in front of it and, behind it, the flags and
    // the message index.
    EXPECT_EQ(events[0].size(), 32 + 12);
    EXPECT_EQ(events[1][9], 8);
}

TEST_F(ReceivePipeline, DiagnosticResponsesButNotNoAnswer) {
    auto state = greetedState();
    port.receive(canFrame(0x501, 1, bytes({0x02, 0x50, 0x01})));
    port.receive(canFrame(0x3C, 2, bytes({1})));
    port.receive(canFrame(0x501, 3, QByteArray("NOANSWER")));
    // A diagnostic event is the kind, the identifier, the length and the data. The frame whose
    // data is the text NOANSWER gives none, though its identifier matches; all three frames still
    // reach the trace.
    EXPECT_EQ(eventsOfKind(DiagnosticData),
              (QList<CardEvent>{{DiagnosticData, 0x501, 3, 0x02, 0x50, 0x01},
                                {DiagnosticData, 0x3C, 1, 1}}));
    EXPECT_EQ(eventsOfKind(TraceData).size(), 3);
}

TEST_F(ReceivePipeline, DiagnosticIdentifierComesFromTheSettings) {
    // The second field, 0x7E8, is the identifier whose frames count as responses. It takes the
    // place of 0x501, which is accepted when the setting is absent.
    PrefService::setString("ISOTP_TAG", "0x7E0/0x7E8/0x7E1/0x7E9");
    auto state = greetedState();
    port.receive(canFrame(0x501, 1, bytes({1})));
    port.receive(canFrame(0x7E8, 1, bytes({2})));
    EXPECT_EQ(eventsOfKind(DiagnosticData), (QList<CardEvent>{{DiagnosticData, 0x7E8, 1, 2}}));
}

TEST_F(ReceivePipeline, SpecialRecords) {
    auto state = greetedState();
    // Each byte holds its own position, so the expected events show which part of the record was
    // taken: bus status uses bytes 0 to 3, and the version starts at byte 18.
    QByteArray data(64, '\0');
    for (int i = 0; i < 64; ++i)
        data[i] = char(i);
    port.receive(boxRecord(box_record::IGNORED, 0, data, 0));
    port.receive(boxRecord(box_record::CONFIGURATION_REQUEST, 0, data, 0));
    port.receive(boxRecord(box_record::CONFIGURATION_REQUEST, 0, data, 0));
    port.receive(boxRecord(box_record::FIRMWARE_PROGRESS, 0, data, 0));
    port.receive(boxRecord(box_record::FIRMWARE_NEXT_CHUNK, 0, data, 0));
    port.receive(boxRecord(box_record::PROTOCOL_DATA, 0, data, 0));
    port.receive(boxRecord(box_record::BOX_INFORMATION, 0, data, 0));
    port.receive(boxRecord(box_record::BUS_STATUS, 0, data, 0));
    port.receive(boxRecord(box_record::BOX_VERSION, 0, data, 0));
    port.receive(boxRecord(box_record::BOX_RESET, 0, data, 0));
    // Ten records give eight events: the ignored record leaves none, and the repeated
    // configuration request is reported once.
    EXPECT_EQ(events, (QList<CardEvent>{
                          {ConfigurationRequest},
                          withBytes({FirmwareData, 0xF5F55FAE}, data),
                          withBytes({FirmwareData, 0xF5F55FAF}, data),
                          withBytes({ProtocolData}, data),
                          withBytes({BoxInformation}, data),
                          {BusStatus, 0, 1, 2, 3},
                          withBytes({BoxVersion}, data.mid(18)),
                          {BoxReset},
                      }));
    // The version record's 64 bytes lose the first 18, which leaves 46, and the event kind makes
    // 47.
    EXPECT_EQ(events[6].size(), 47);
    // greetedState() hands over empty command and event lists, so the start command here answers
    // the version record and not the greeting.
    EXPECT_EQ(port.commands, (QStringList{"START_SENDINGchannel0", "RESET_COMMAND"}));
}

// A box that repeats reset or version records is answered once per change: one reset command
// per reset the box announces after it ran, one start command per version it reports.
TEST_F(ReceivePipeline, FloodsOfResetAndVersionRecordsAreAnsweredOncePerChange) {
    auto state = greetedState();
    // Puts 1000 equal records into one chunk, so the once-per-change rule has to hold inside a
    // single receive() call and not just between calls.
    const auto flood = [](quint32 id, const QByteArray& data) {
        QByteArray records;
        for (int i = 0; i < 1000; ++i)
            records += boxRecord(id, 0, data, 0);
        return records;
    };
    QByteArray version(64, 'v');
    port.receive(flood(box_record::BOX_VERSION, version));
    EXPECT_EQ(port.commands, QStringList{"START_SENDINGchannel0"});
    EXPECT_EQ(eventsOfKind(BoxVersion).size(), 1);
    // Position 20 lies behind the 18 bytes that the version event leaves out, so the change is in
    // the version itself.
    version[20] = 'w'; // a new version is answered again
    port.receive(flood(box_record::BOX_VERSION, version));
    EXPECT_EQ(port.commands, (QStringList{"START_SENDINGchannel0", "START_SENDINGchannel0"}));
    EXPECT_EQ(eventsOfKind(BoxVersion).size(), 2);

    // Only the commands are cleared. The events go on adding up, which is why the reset count
    // below goes from 1 to 2.
    port.commands.clear();
    const QByteArray resets = flood(box_record::BOX_RESET, QByteArray(64, '\0'));
    port.receive(resets);
    EXPECT_EQ(port.commands, QStringList{"RESET_COMMAND"});
    EXPECT_EQ(eventsOfKind(BoxReset).size(), 1);
    // The box ran again (a frame): its next reset is answered.
    port.receive(canFrame(0x050, 1, bytes({1})) + resets);
    EXPECT_EQ(port.commands, (QStringList{"RESET_COMMAND", "RESET_COMMAND"}));
    EXPECT_EQ(eventsOfKind(BoxReset).size(), 2);
}

// The box runs once it has greeted, answered without a greeting, reported its version or sent a
// frame: a reset it announces after any of these is answered. A new link may lead to a box that
// started again, so the version it reports there is answered even when it is the one before.
TEST_F(ReceivePipeline, ABoxThatRunsAgainIsAnsweredAfterItsResetAndOnANewLink) {
    const QByteArray reset = boxRecord(box_record::BOX_RESET, 0, QByteArray(64, '\0'), 0);
    const QByteArray version = boxRecord(box_record::BOX_VERSION, 0, QByteArray(64, 'v'), 0);
    auto state = makeState();
    state->onNewLink();
    port.receive(canFrame(0x050, 1, bytes({1}))); // no greeting: asked for its configuration
    port.receive(reset + reset);                  // one reset, announced twice
    port.receive(version);                        // up again
    port.receive(reset + reset);
    // In order: the frame in place of a greeting brings the configuration request, the first reset
    // pair one reset command, the version record one start command, and the second pair another
    // reset command. Without the version record in between, the second pair would count as the
    // same reset.
    EXPECT_EQ(port.commands, (QStringList{"SEND_VELMAR_CONFIG", "RESET_COMMAND",
                                          "START_SENDINGchannel0", "RESET_COMMAND"}));
    EXPECT_EQ(eventsOfKind(BoxReset).size(), 2);

    port.commands.clear();
    // The version bytes sent below equal those of the first link. Only the new link makes them
    // worth answering again, so what was remembered about the box must not outlive its link.
    state->onLinkLost();
    state->onNewLink();
    port.receive(canFrame(0x050, 2, bytes({1}))); // running already: no greeting
    port.receive(version + version);
    EXPECT_EQ(port.commands, (QStringList{"SEND_VELMAR_CONFIG", "START_SENDINGchannel0"}));
    EXPECT_EQ(eventsOfKind(BoxVersion).size(), 2); // once on each link
}

TEST_F(ReceivePipeline, BoxParametersSwitchingTheVariantResetAndRestart) {
    auto state = greetedState();
    QByteArray data(64, char(0xFF));
    data[0] = 1;
    data[1] = 1;
    port.receive(boxRecord(box_record::BOX_PARAMETERS, 0, data, 0));
    EXPECT_EQ(PrefService::getString("CAN/LIN"), "LIN Variant");
    // The blank at the end is part of the stored baud rate text; the comparison fails without it.
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "50KBITS ");
    EXPECT_EQ(port.commands, QStringList{"RESET_COMMAND"});
    EXPECT_EQ(restarts, 1);
}

TEST_F(ReceivePipeline, SeedIsCollectedAndHandedToTheSeedKeyStep) {
    // The runner and the library file are declared before the state and so are destroyed after it.
    // The seedKey pointer has to be set before greetedState() builds the state that uses it.
    RecordingSeedKey runner;
    seedKey = &runner;
    // open() creates the file on disk. An existing library path is a condition of the seed/key
    // step; its content does not matter here, as the runner loads nothing.
    QTemporaryFile library;
    ASSERT_TRUE(library.open());
    PrefService::setBool("SEED_KEY_PREF_TAG", true);
    PrefService::setString("APPL_DLL_LOCAL_PATH", library.fileName());
    PrefService::setString("SEED_SECURITY_LEVEL_TAG", "Security 3");
    auto state = greetedState();

    port.receive(boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'o'), 0)); // orphan
    port.receive(seedLength(100));
    // Of the announced 100 bytes, 64 come from this record and 36 from the next. The step may
    // start only when the seed is complete, and the last 28 bytes of the second record are cut
    // off.
    port.receive(boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'a'), 0));
    EXPECT_TRUE(runner.seeds.isEmpty());
    port.receive(boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'b'), 0));
    ASSERT_EQ(runner.seeds.size(), 1);
    EXPECT_EQ(runner.seeds[0], QByteArray(64, 'a') + QByteArray(36, 'b'));
    // Only the number of the setting "Security 3" is passed on as the level.
    EXPECT_EQ(runner.level, "3");
    EXPECT_EQ(runner.option, "");
    EXPECT_EQ(snacks,
              QStringList{"key is calculated from seed using " + library.fileName() + " DLL"});
    // Seed bytes after the seed was complete belong to no seed.
    port.receive(boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'c'), 0));
    EXPECT_EQ(runner.seeds.size(), 1);
    EXPECT_TRUE(events.isEmpty());
}

// A seed length no security-access response can have is refused at once: the seed bytes that
// follow are not collected (a length of 0xFFFFFFFF would otherwise grow the seed for ever).
TEST_F(ReceivePipeline, ImpossibleSeedLengthIsRefusedAndSaid) {
    RecordingSeedKey runner;
    seedKey = &runner;
    auto state = greetedState();
    // 4093 is the largest length accepted, so only the second record is refused, and the one
    // message names its length, 0xFFFFFFFF = 4294967295.
    port.receive(seedLength(4093) + seedLength(0xFFFFFFFF));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0], "The box announced a seed of 4294967295 bytes; a seed has at most 4093 "
                         "bytes. The seed is ignored.");
    // Seventy records bring 4480 bytes, more than the 4093 announced first. Had the refusal left
    // that earlier seed open, it would be complete by now and the seed/key step would have left a
    // second snack.
    for (int i = 0; i < 70; ++i)
        port.receive(boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'a'), 0));
    EXPECT_EQ(snacks.size(), 1); // no seed/key step for the refused seed's bytes
    EXPECT_TRUE(runner.seeds.isEmpty());
}

TEST_F(ReceivePipeline, SeedKeyStepNeedsTheOptionAndTheLibrary) {
    RecordingSeedKey runner;
    seedKey = &runner;
    auto state = greetedState();
    // Length and seed arrive in one chunk, and 4 of the 64 bytes complete the seed. With the
    // option off the step ends at the first condition; the second round turns it on and fails at
    // the missing library. The settings change while the state lives, so they must be read when a
    // seed completes.
    port.receive(seedLength(4) + boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'a'), 0));
    PrefService::setBool("SEED_KEY_PREF_TAG", true);
    PrefService::setString("APPL_DLL_LOCAL_PATH", "/nonexistent/seed.dll");
    port.receive(seedLength(4) + boxRecord(box_record::SEED_BYTES, 0, QByteArray(64, 'a'), 0));
    EXPECT_EQ(snacks, (QStringList{"please activate the SEED/KEY options from Preference menu",
                                   "seed DLL is not exist"}));
    EXPECT_TRUE(runner.seeds.isEmpty());
}

TEST_F(ReceivePipeline, WatchdogPostsOncePerSilence) {
    // Silence is reported at the second tick without data and then not again, however many ticks
    // follow.
    auto state = makeState();
    state->onSecondTick();
    EXPECT_TRUE(events.isEmpty());
    state->onSecondTick();
    EXPECT_EQ(events, QList<CardEvent>{{NoData}});
    EXPECT_TRUE(boxSilent);
    for (int i = 0; i < 5; ++i)
        state->onSecondTick();
    EXPECT_EQ(events.size(), 1);
    // One byte that is no record is enough to end the silence. It takes two more empty ticks until
    // the next report, so the first of them must stay quiet.
    port.receive("x");
    state->onSecondTick();
    EXPECT_EQ(events.size(), 1);
    state->onSecondTick();
    EXPECT_EQ(events, (QList<CardEvent>{{NoData}, {NoData}}));
}

// An open link whose box stays silent, never answers the greeting, or sends bytes in which no
// record can be read is reported, once per change; records read again end the report.
TEST_F(ReceivePipeline, TroubleOnAnOpenLinkIsReportedUntilRecordsAreReadAgain) {
    using Trouble = MessagesPageCardState::LinkTrouble;
    auto state = makeState();
    QList<Trouble> reported;
    QObject::connect(state.get(), &MessagesPageCardState::linkTroubleChanged,
                     [&](Trouble trouble) { reported.append(trouble); });
    state->onSecondTick();
    state->onSecondTick();
    EXPECT_TRUE(reported.isEmpty()); // no link yet: nothing to report

    state->onNewLink();
    // The second tick reports NoGreeting because the link has brought no greeting yet. After the
    // greeting below, the same two quiet ticks are reported as Silent.
    state->onSecondTick();
    state->onSecondTick();
    EXPECT_EQ(reported, QList<Trouble>{Trouble::NoGreeting});

    port.receive(greeting() + canFrame(0x050, 1, bytes({1})));
    EXPECT_EQ(reported, (QList<Trouble>{Trouble::NoGreeting, Trouble::None}));
    state->onSecondTick();
    state->onSecondTick();
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported.last(), Trouble::Silent);
    EXPECT_TRUE(boxSilent);

    reported.clear();
    // Each cut record adds 81 bytes. The buffer is filled to at least the limit, so the test can
    // stop one byte short of it and then step onto it.
    QByteArray garbage;
    while (garbage.size() < MessagesPageCardState::UNREADABLE_BYTES)
        garbage += canFrame(0x050, 2, bytes({1})).mid(3); // cut records: no start marker
    port.receive(garbage.left(MessagesPageCardState::UNREADABLE_BYTES - 1));
    // The last trouble was Silent, and unreadable bytes alone do not end it: no None is reported
    // here.
    EXPECT_TRUE(reported.isEmpty());
    // The byte's value plays no part: it brings the count of unreadable bytes to exactly
    // UNREADABLE_BYTES.
    port.receive(garbage.right(1));
    EXPECT_EQ(reported, QList<Trouble>{Trouble::Unreadable});
    port.receive(canFrame(0x050, 3, bytes({1})));
    EXPECT_EQ(reported, (QList<Trouble>{Trouble::Unreadable, Trouble::None}));

    state->onLinkLost();
    state->onSecondTick();
    state->onSecondTick();
    EXPECT_EQ(state->linkTrouble(), Trouble::None); // the lost link is its owner's to report
}

TEST_F(ReceivePipeline, WithoutABoxPortOnlyTheWatchdogRuns) {
    auto state = makeState(false);
    // Without a port the data is handed to the state directly. Even a complete greeting followed
    // by a frame must not reach the trace, while two quiet ticks still post NoData.
    state->onComingData(greeting());
    state->onComingData(canFrame(0x050, 1, bytes({1})));
    EXPECT_TRUE(eventsOfKind(TraceData).isEmpty());
    state->onSecondTick();
    state->onSecondTick();
    EXPECT_EQ(eventsOfKind(NoData).size(), 1);
}

TEST_F(ReceivePipeline, EventsAreNotKeptForALaterListener) {
    // Must be set before the state is made, so that the fixture does not listen. The first frame
    // then passes unheard, and the event seen after connecting has to be the second frame's, told
    // apart by its time 2 at index 7.
    listen = false;
    auto state = greetedState();
    port.receive(canFrame(0x050, 1, bytes({1})));
    QObject::connect(state.get(), &MessagesPageCardState::cardEvent,
                     [this](const CardEvent& event) { events.append(event); });
    EXPECT_TRUE(events.isEmpty());
    port.receive(canFrame(0x050, 2, bytes({1})));
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][7], 2);
}

TEST_F(ReceivePipeline, MessageBuiltEvent) {
    auto state = greetedState();
    state->sendbuildMessage();
    EXPECT_EQ(events, (QList<CardEvent>{{MessageBuilt, 1}}));
}

TEST_F(ReceivePipeline, NothingIsHandledAfterDispose) {
    auto state = greetedState();
    // After dispose() neither frames nor ticks may have an effect; two ticks would otherwise be
    // enough for a NoData event.
    state->dispose();
    port.receive(canFrame(0x050, 1, bytes({1})));
    state->onSecondTick();
    state->onSecondTick();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ReceivePipeline, RandomBytesAndDamagedRecordsAreHandledSafely) {
    PrefService::setString("PREF_CAN_NUMBER", "3");
    PrefService::setString("CAN Variantchannel0BottomNavigationBar1", "2/1");
    PrefService::setString("CAN Variantchannel0SET_GRID_STAT_ELEMENTS0", "3/2");
    PrefService::setString("CAN Variantchannel0GAUGE_ELEMENTS0", "3/0");
    auto state = greetedState();
    state->onSwitchState({0, 1, 0});
    // The fixed seed gives the same chunks on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    const QList<quint32> ids{0x010,
                             0x050,
                             0x0A0,
                             0x100,
                             0x501,
                             0x999,
                             box_record::SEED_BYTES,
                             box_record::SEED_LENGTH,
                             box_record::BUS_STATUS};
    int records = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray chunk;
        // Kind 0 is random bytes, kind 1 a whole record, kind 2 a record cut to at most 83 of its
        // 84 bytes, so a cut one often runs into whatever the next round sends.
        const int kind = random.bounded(3);
        if (kind == 0) {
            chunk.resize(random.bounded(1, 200));
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        } else {
            QByteArray data(64, '\0');
            random.fillRange(reinterpret_cast<quint32*>(data.data()), 16);
            chunk = boxRecord(ids[random.bounded(int(ids.size()))], random.generate64(), data,
                              quint8(random.bounded(256)));
            // Cut records are counted too, which makes this an upper limit for the trace events: a
            // record may give one or none, but damage must not produce extra frames.
            ++records;
            if (kind == 2)
                chunk = chunk.left(random.bounded(1, 84));
        }
        port.receive(chunk);
        // A whole record's worth of bytes must not stay behind after a chunk, or the buffer would
        // grow with damaged input.
        EXPECT_LT(state->pendingBytes(), 84);
    }
    EXPECT_GT(eventsOfKind(TraceData).size(), 0);
    EXPECT_LE(eventsOfKind(TraceData).size(), records);
}
