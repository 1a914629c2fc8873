/*
 * Exercises the tree of diagnostic services from storage to the wire: how its groups are saved and
 * read back, which command text a called line sends, and where the answers are filed. The trees
 * work on a temporary folder with a fixed clock and a writer that records commands, so no box is
 * needed. callStream sends a line's request and makes it the line that the next onResponse files
 * under. Preferences go through PrefService, so a value set in a test applies to the requests that
 * follow it.
 */
#include "diagnostics/diagnose_service_tree.h"

#include "busdb/busdb_keys.h"
#include "diagnostics/diagnose_service_file.h"
#include "support/full_disk.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// The tests address groups by position, so the insertion order matters: 0 is the session group, 1
// read, 2 write, 3 the switches. Groups 2 and 3 carry the same bytes 2E FF F0, so a check on them
// shows whether the group is told apart, not just the payload.
OrderedMap<QString, QStringList> defaultGroups() {
    OrderedMap<QString, QStringList> groups;
    groups.insert("DiagnosticSessionControl",
                  {"- UDS Service DID : 10 01 ", "- UDS Service DID : 10 02 ",
                   "- UDS Service DID : 10 03 ", "- UDS Service DID : 10 40 "});
    groups.insert("ReadDataByIdentifier",
                  {"- UDS Service DID : 22 FF F0 ", "- UDS Service DID : 22 FF F1 "});
    groups.insert("WriteDataByIdentifier",
                  {"- UDS Service DID : 2E FF F0 ", "- UDS Service DID : 2E FF F1 "});
    groups.insert("WriteDataByIdentifier_switch", {"- UDS Service DID : 2E FF F0"});
    return groups;
}

class ServiceTreeTest : public ::testing::Test {
protected:
    // Has to run before a tree is made, because the path of the tree file comes from this
    // preference.
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
    }
    // Calls initState as well, so the tree file may exist once this returns, and two calls in one
    // test act as two program starts over the same folder. Without a port the writer is an empty
    // std::function, which the tree treats as not connected.
    std::unique_ptr<ItemStateFull> makeTree(bool withPort = true) {
        auto tree = std::make_unique<ItemStateFull>(
            defaultGroups(), instance,
            withPort ? ItemStateFull::CommandWriter([this](const QByteArray& c) { sent.append(c); })
                     : ItemStateFull::CommandWriter(),
            [] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0, 1, 500)); });
        tree->initState();
        return tree;
    }
    // Both indexes must exist. The pointer refers to the tree's own item, so answers filed later
    // show through it.
    NewItemPtr line(ItemStateFull& tree, int group, int index) {
        return tree.items().at(group)->children.at(index);
    }

    test::TemporarySettings settings;
    // callStream stores the header length here, so this object must outlive the trees. They are
    // locals of the test bodies and end before the fixture does.
    DiagnoseInstance instance;
    QList<QByteArray> sent;
};

TEST_F(ServiceTreeTest, FirstStartWritesTheDefaultTreeAndLaterStartsReadIt) {
    auto tree = makeTree();
    ASSERT_EQ(tree->items().size(), 4);
    // Both lines send 2E FF F0; what makes the first a switch is its group.
    EXPECT_TRUE(line(*tree, 3, 0)->isSwitch);
    EXPECT_FALSE(line(*tree, 2, 0)->isSwitch);
    ASSERT_TRUE(QFile::exists(ItemStateFull::filePath()));

    tree->callStream(line(*tree, 1, 0));
    tree->onResponse(QStringLiteral("HEX : 41"));
    EXPECT_TRUE(tree->writetodisc());
    // The answer filed above is what proves the file was read: a tree built from the defaults
    // would have no children under this line.
    auto again = makeTree();
    ASSERT_EQ(line(*again, 1, 0)->children.size(), 1);
    EXPECT_EQ(line(*again, 1, 0)->children.first()->itemTitle,
              QStringLiteral("2026-12-14T12:00:01.500   :  \nHEX : 41"));
    EXPECT_TRUE(line(*again, 1, 0)->children.first()->isResponse);
}

// A save that the disk has no room for tells the file and the system's reason, in place of the
// toast that says it is saved; the file keeps the tree saved before.
TEST_F(ServiceTreeTest, ASaveOnAFullDiskTellsTheFileAndTheReason) {
    // initState has already saved the default tree, so the bytes read below hold no answer, and
    // the save tried on the full disk would change them.
    auto tree = makeTree();
    const QString path = ItemStateFull::filePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    tree->callStream(line(*tree, 1, 0));
    tree->onResponse(QStringLiteral("HEX : 41"));
    // The checks run in order and the first failure decides the number, so 3 means the save was
    // refused with a proper toast and yet the file differs.
    const int outcome = test::runOnFullDisk(
        settings.folder(), {QFileInfo(path).fileName(), QStringLiteral("settings.json")}, 64 * 1024,
        0, [&] {
            QSignalSpy toasts(tree.get(), &ItemStateFull::toastRequested);
            if (tree->writetodisc())
                return 1;
            // Anything but exactly one toast leaves the text empty and so ends as outcome 2.
            const QString text = toasts.count() == 1 ? toasts.at(0).at(0).toString() : QString();
            if (!text.contains(path) || !text.contains(QStringLiteral("No space left on device"))) {
                fprintf(stderr, "toast: %s\n", qPrintable(text));
                return 2;
            }
            return file.open(QIODevice::ReadOnly) && file.readAll() == before ? 0 : 3;
        });
    if (outcome == test::FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: reported as saved, 2: no toast naming file and reason, "
                             "3: the file changed";
}

TEST_F(ServiceTreeTest, WithoutAWorkFolderNothingIsWrittenAnywhere) {
    // Takes back the folder from SetUp, and must do so before makeTree, whose initState would
    // otherwise write there.
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), QString());
    auto tree = makeTree();
    EXPECT_EQ(tree->items().size(), 4); // the default tree, in memory
    EXPECT_TRUE(ItemStateFull::filePath().isEmpty());
    EXPECT_FALSE(tree->writetodisc());
    EXPECT_TRUE(DiagnoseServiceFile::folder().isEmpty());
    EXPECT_FALSE(DiagnoseServiceFile::pathFor(QStringLiteral("engine")));
}

TEST_F(ServiceTreeTest, RequestsCarryTheCountTheIdentifierAndThePaddedPayload) {
    auto tree = makeTree();
    tree->callStream(line(*tree, 1, 0));
    // Reads as channel0, byte count 0003, identifier 17FC06EB, then 22 FF F0 filled with zeros to
    // eight bytes.
    EXPECT_EQ(sent.last(), QByteArray("SEND_MESSAGEchannel0000317FC06EB22FFF00000000000"));
    EXPECT_EQ(instance.serviceHeaderLength, 3);

    // Two pairs of identifiers: channel0 sends on the first, 0x7E0, and channel1 on the third
    // value, 0x7E1, each widened to eight digits.
    PrefService::setString(QStringLiteral("ISOTP_TAG"), QStringLiteral("0x7E0/0x7E8/0x7E1/0x7E9"));
    tree->callStream(line(*tree, 1, 0));
    EXPECT_EQ(sent.last(), QByteArray("SEND_MESSAGEchannel00003000007E022FFF00000000000"));
    PrefService::setString(QLatin1String(CAN_CHANNEL), QStringLiteral("channel1"));
    tree->callStream(line(*tree, 1, 0));
    EXPECT_EQ(sent.last(), QByteArray("SEND_MESSAGEchannel10003000007E122FFF00000000000"));

    PrefService::setString(QLatin1String(CAN_CHANNEL), QStringLiteral("channel0"));
    // 48 hex digits are 24 bytes, and the count is written in hex, hence 0018. This payload does
    // not fit eight bytes, so it takes the BIG_ prefix and no filling.
    const auto big = tree->requestFor(
        QStringLiteral("- UDS Service DID : ") + QString(48, QLatin1Char('A')), std::nullopt);
    EXPECT_EQ(big->command, QStringLiteral("BIG_SEND_MESSAGEchannel00018000007E0") +
                                QString(48, QLatin1Char('A')));

    PrefService::setString(QLatin1String(CAN_LIN), QLatin1String(LIN_VARIANT));
    // The LIN command names no channel and uses identifier 3C, although ISOTP_TAG is still set.
    // The count 0002 covers 10 01, without the zeros.
    tree->callStream(line(*tree, 0, 0));
    EXPECT_EQ(sent.last(), QByteArray("SEND_LIN_MESSAGE00020000003C1001000000000000"));
}

TEST_F(ServiceTreeTest, SwitchesAppendTheirStateAndFileNoResponses) {
    auto tree = makeTree();
    // Selects an ordinary line first, so the loop below also shows that the answer to the switch
    // is not filed under the line called before it.
    tree->callStream(line(*tree, 0, 0));
    tree->setSwitch(line(*tree, 3, 0), true);
    // Switching on appends the byte 01, which makes the payload 2E FF F0 01 and the count 0004.
    EXPECT_EQ(sent.last(), QByteArray("SEND_MESSAGEchannel0000417FC06EB2EFFF00100000000"));
    tree->onResponse(QStringLiteral("ok"));
    for (const NewItemPtr& group : tree->items())
        for (const NewItemPtr& service : group->children)
            EXPECT_TRUE(service->children.isEmpty());
}

TEST_F(ServiceTreeTest, RunAllSendsTheGroupOneAfterAnother) {
    auto tree = makeTree();
    tree->setRunAll(true);
    tree->callStream(line(*tree, 0, 0));
    // Each answer is filed and releases the next request: the call sends 10 01, r0 brings 10 02,
    // r1 brings 10 03, r2 brings 10 40, and r3 finds the group finished, so the count stays at
    // four.
    for (int i = 0; i < 4; ++i)
        tree->onResponse(QStringLiteral("r%1").arg(i));
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent.last().contains("1040"));
    EXPECT_EQ(line(*tree, 0, 3)->children.size(), 1);
    EXPECT_EQ(line(*tree, 0, 0)->children.size(), 1);
}

TEST_F(ServiceTreeTest, ResponsesAreFiledNewestFirstAndClearedTogether) {
    auto tree = makeTree();
    tree->callStream(line(*tree, 1, 1));
    tree->onResponse(QStringLiteral("first"));
    // No request went out in between, so this answer belongs to the same service as the first.
    tree->onResponse(QStringLiteral("second"));
    const NewItemPtr service = line(*tree, 1, 1);
    ASSERT_EQ(service->children.size(), 2);
    EXPECT_TRUE(service->children.first()->itemTitle.endsWith(QStringLiteral("second")));
    // A tap on a response line sends its service again.
    tree->callStream(service->children.last());
    EXPECT_TRUE(sent.last().contains("22FFF1"));
    // Any one answer is enough to name the service; its sibling goes too.
    tree->clearResponses(service->children.first());
    EXPECT_TRUE(service->children.isEmpty());
}

TEST_F(ServiceTreeTest, EditingChangesOnlyTheLineItselfAndStoresTheLists) {
    auto tree = makeTree();
    tree->editService(line(*tree, 3, 0), QStringLiteral("- UDS Service DID : 2E FF F2"));
    EXPECT_EQ(line(*tree, 2, 0)->itemTitle, QStringLiteral("- UDS Service DID : 2E FF F0 "));
    // The number in the key is the group's position in the tree.
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("DIAG_LIST3")),
              QStringList{"- UDS Service DID : 2E FF F2"});
    // Groups that were not edited are stored as well.
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("DIAG_LIST1"))->size(), 2);
}

TEST_F(ServiceTreeTest, NoPortOrNoPayloadSendsNothing) {
    auto tree = makeTree(false);
    QSignalSpy toasts(tree.get(), &ItemStateFull::toastRequested);
    tree->callStream(line(*tree, 1, 0));
    EXPECT_EQ(toasts.last().at(0).toString(), QStringLiteral("VelmarBox is not connected"));
    // A request that could not be sent selects no line, so no answer is awaited for it.
    EXPECT_FALSE(tree->selectedItem());

    auto withPort = makeTree();
    QSignalSpy moreToasts(withPort.get(), &ItemStateFull::toastRequested);
    withPort->callStream(withPort->items().at(0)); // a group: no ":"
    EXPECT_EQ(moreToasts.last().at(0).toString(),
              QStringLiteral("add service after - UDS Service DID :"));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ServiceTreeTest, AnUnreadableFileIsNeitherUsedNorOverwritten) {
    {
        QFile file(ItemStateFull::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Valid JSON in a shape the tree does not accept. It is written before the first tree
        // exists, so initState meets it instead of an absent file.
        file.write("{\"group\": [1]}");
    }
    auto tree = makeTree();
    EXPECT_EQ(tree->items().size(), 4);
    QFile file(ItemStateFull::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"group\": [1]}"));
    EXPECT_FALSE(tree->reload());
}

} // namespace
} // namespace velmar
