/*
 * Exercises the editors for UDS and protocol data blocks from the stored entry file to the command
 * text and back. An editor opens an entry's file, packs its values into a write command or sends a
 * read command, and collects the answer bytes until the block has its length, then fills the
 * entries and saves the file. Commands end up in a list instead of on a bus, and answers are
 * handed in by calling onResponse directly. For UDS a read has to come before its answers, because
 * answers are matched against the last request. Changes made to the file from outside reach an
 * editor only when its watcher is polled.
 */
#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/protocol_block_editor.h"
#include "diagnostics/uds_block_editor.h"

#include "shell/shell_keys.h"
#include "support/full_disk.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace velmar {
namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results proves something only if one of them is known to hold bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file closes when the function returns, so the bytes are on disk before the caller polls a
// watcher. ASSERT_TRUE needs a void function and leaves only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Names carry the index as two uppercase hex digits: entry 10 is "Byte0A_sig8:" and entry 49 is
// "Byte31_sig8:".
QList<DiagnoseParamerClass> bytesEntries(int count, qint64 value) {
    QList<DiagnoseParamerClass> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QStringLiteral("Byte%1_sig8:")
                            .arg(QString::number(i, 16).toUpper().rightJustified(2, '0')),
                        value});
    return entries;
}

// Values wrap at 256: starting from 200, 64 bytes run from 200 to 255 and go on from 0 to 7.
QList<qint64> countingBytes(int from, int count) {
    QList<qint64> bytes;
    for (int i = 0; i < count; ++i)
        bytes.append((from + i) & 0xFF);
    return bytes;
}

class DataBlockEditorTest : public ::testing::Test {
protected:
    // The settings member is built before this body runs, so its folder exists as the work path
    // before an editor or a file path is asked for.
    DataBlockEditorTest() {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
    }

    // The result is dereferenced unchecked, so the entry must be a name for which pathFor yields a
    // path.
    QString pathOf(const QString& entry) { return *DiagnoseServiceFile::pathFor(entry); }

    // Only the entries and the length differ from the UDS defaults, so the services 22F010 and
    // 2EF010 of the default file stay in force. The length is a text and need not agree with the
    // number of entries; several tests rely on that.
    void writeUdsFile(const QString& entry, QList<DiagnoseParamerClass> data, const QString& length,
                      bool hex = true) {
        DiagnoseServiceFileContent content = DiagnoseServiceFile::udsDefault(hex);
        content.data = std::move(data);
        content.lengthInBytes = length;
        QDir().mkpath(DiagnoseServiceFile::folder());
        ASSERT_TRUE(DiagnoseServiceFile::write(pathOf(entry), content));
    }

    // The callback records each command and returns an empty Refusal, which lets the editor go on
    // as if the command had been sent. The result of open() is dropped here, so tests of
    // unreadable files build their editor themselves. The editor refers to the fixture's members
    // and must not outlive it.
    std::unique_ptr<UdsBlockEditor> openUds(const QString& entry) {
        auto editor =
            std::make_unique<UdsBlockEditor>(entry, instance, [this](const QString& command) {
                sent.append(command);
                return DataBlockEditor::Refusal();
            });
        editor->open();
        return editor;
    }

    std::unique_ptr<ProtocolBlockEditor> openProtocol(const QString& entry, int handler) {
        auto editor = std::make_unique<ProtocolBlockEditor>(entry, handler, instance,
                                                            [this](const QString& command) {
                                                                sent.append(command);
                                                                return DataBlockEditor::Refusal();
                                                            });
        editor->open();
        return editor;
    }

    test::TemporarySettings settings;
    // Shared by every editor a test opens through the helpers: it carries the state of the last
    // request, the header length and the bytes received so far.
    DiagnoseInstance instance;
    QStringList sent;
};

TEST_F(DataBlockEditorTest,
       ANewUdsEntryWritesTheDefaultFileAndReadsWithTheIdentifierOfTheSettings) {
    struct Case {
        QString tag, channel, variant, command;
    };
    // The identifier is the third part of the tag, 7E1 in the fourth case. A tag with a single
    // pair has no third part and gives 500, no tag at all gives 17FC06EB. With the LIN variant the
    // tag is not used: the identifier is 3C and the channel name drops out.
    const QList<Case> cases{
        {{}, {}, {}, "SEND_MESSAGEchannel0000317FC06EB22F010"},
        {"0x7E0/0x7E8", {}, {}, "SEND_MESSAGEchannel000030000050022F010"},
        {"0x500/0x501/0x500/0x501", {}, {}, "SEND_MESSAGEchannel000030000050022F010"},
        {"0x7E0/0x7E8/0x7E1/0x7E9", "channel1", {}, "SEND_MESSAGEchannel10003000007E122F010"},
        {"0x7E0/0x7E8/0x7E1/0x7E9", {}, "LIN Variant", "SEND_LIN_MESSAGE00030000003C22F010"},
    };
    for (const Case& c : cases) {
        for (const auto& [key, value] :
             {std::pair{diagnostics_keys::ISOTP_TAG, c.tag}, std::pair{CAN_CHANNEL, c.channel},
              std::pair{CAN_LIN, c.variant}}) {
            // An empty text means the setting is absent. It has to be removed, or the value of the
            // previous case would still apply.
            if (value.isEmpty())
                PrefService::remove(QLatin1String(key));
            else
                PrefService::setString(QLatin1String(key), value);
        }
        sent.clear();
        auto editor = openUds(QStringLiteral("engine"));
        editor->readAll();
        EXPECT_EQ(sent, QStringList{c.command}) << c.tag.toStdString();
        // The header is the service byte and the two identifier bytes, 22 F0 10; answers are
        // matched and stripped by this length.
        EXPECT_EQ(instance.serviceHeaderLength, 3);
        EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromState,
                  diagnoseStates::kickSensorEPROMreadAll);
    }

    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("engine")));
    ASSERT_TRUE(stored);
    // The first open created the file and no later read changed it, so it still equals the
    // defaults. Those number their entries in decimal: the last of fifty is Byte49.
    EXPECT_EQ(DiagnoseServiceFile::toObject(*stored),
              DiagnoseServiceFile::toObject(DiagnoseServiceFile::udsDefault(false)));
    EXPECT_EQ(stored->data.last(), (DiagnoseParamerClass{"Byte49_sig8:", 255}));
}

TEST_F(DataBlockEditorTest, WriteAllPacksTheBlockAfterTheWriteService) {
    PrefService::setString(QLatin1String(diagnostics_keys::ISOTP_TAG), "0x500/0x501");
    // The entries fill the bytes from the lowest bit up: 1 + (5 << 1) + (9 << 4) = 155, which is
    // 9B. The 16-bit value follows with its low byte first, 34 12. The length digits 0006 count
    // three service bytes and three data bytes.
    writeUdsFile(
        QStringLiteral("bits"),
        {{"Flag_sig1:", 1}, {"Mode_sig3:", 5}, {"Level_sig4:", 9}, {"Count_sig16:", 0x1234}},
        QStringLiteral("3"));
    auto editor = openUds(QStringLiteral("bits"));
    editor->writeAll();
    EXPECT_EQ(sent, QStringList{"SEND_MESSAGEchannel00006000005002EF0109B3412"});
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromState,
              diagnoseStates::kickSensorWriteParameters);
}

TEST_F(DataBlockEditorTest, ReadAllSendsTheServiceOfTheFileUntilItIsReloaded) {
    auto editor = openUds(QStringLiteral("engine"));
    // A typed service is not in effect yet: readAll sends the one loaded from the file and puts
    // that text back into the field.
    editor->setReadService(QStringLiteral("22f011"));
    editor->readAll();
    EXPECT_TRUE(sent.last().endsWith(QStringLiteral("22F010")));
    EXPECT_EQ(editor->readService(), QStringLiteral("22F010")); // the field shows it again

    // It has to be typed again because readAll reset the field. Saving puts it into the file, and
    // only the reload makes it the service that is sent, in upper case.
    editor->setReadService(QStringLiteral("22f011"));
    editor->saveAllToDisc();
    editor->loadAgainFromDisk();
    editor->readAll();
    EXPECT_TRUE(sent.last().endsWith(QStringLiteral("22F011")));
}

TEST_F(DataBlockEditorTest, ABlockFillsOverSeveralResponsesAndIsSavedWhenComplete) {
    writeUdsFile(QStringLiteral("long"), bytesEntries(60, 0), QStringLiteral("60"));
    auto editor = openUds(QStringLiteral("long"));
    QSignalSpy snacks(editor.get(), &DataBlockEditor::snackRequested);
    editor->readAll();

    // Each part of a long block repeats the three header bytes, which do not count towards the 60.
    // After 40 data bytes the entries already show what has arrived, but neither the snack bar nor
    // the save happens.
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + countingBytes(1, 40));
    EXPECT_EQ(snacks.count(), 0);
    EXPECT_EQ(editor->entries().at(39).valueParameterDiagnose, 40);
    EXPECT_EQ(editor->entries().at(40).valueParameterDiagnose, 0); // still waiting
    // The state falls back to idle with the first part although 20 bytes are still due, so it
    // cannot be used to tell whether the block is complete.
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromState, diagnoseStates::idleDiagnose);

    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + countingBytes(41, 20));
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_TRUE(snacks.first().first().toString().startsWith(QStringLiteral("HEX : 01-02-03")));
    // Nobody called saveAllToDisc: the answer that completed the block wrote the file.
    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("long")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->data.size(), 60);
    EXPECT_EQ(stored->data.at(59).valueParameterDiagnose, 60);
}

// The buffer holds the block of the last read: answers after the one that completed it add
// nothing, so the snack bar and the save show that block again, not every byte since the read.
TEST_F(DataBlockEditorTest, AnswersAfterACompleteBlockShowTheSameBlockAgain) {
    const QList<qint64> head{0x22, 0xF0, 0x10};
    writeUdsFile(QStringLiteral("engine"), bytesEntries(4, 0), QStringLiteral("4"));
    auto editor = openUds(QStringLiteral("engine"));
    QSignalSpy snacks(editor.get(), &DataBlockEditor::snackRequested);
    editor->readAll();
    editor->onResponse(head + QList<qint64>{1, 2});
    editor->onResponse(head + QList<qint64>{3, 4});
    ASSERT_EQ(snacks.count(), 1);
    // The line break is part of the comparison; without it a longer block starting with the same
    // four bytes would pass too.
    EXPECT_TRUE(snacks.at(0).at(0).toString().startsWith(QStringLiteral("HEX : 01-02-03-04\n")))
        << snacks.at(0).at(0).toString().toStdString();

    editor->onResponse(head + QList<qint64>{9, 9});
    ASSERT_EQ(snacks.count(), 2);
    EXPECT_EQ(snacks.at(1).at(0).toString(), snacks.at(0).at(0).toString());
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromBytes, (QList<qint64>{1, 2, 3, 4}));
    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("engine")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, editor->entries());
    EXPECT_EQ(editor->entries().at(3).valueParameterDiagnose, 4);

    editor->readAll(); // a new read takes a new block
    // A single answer may complete the block, and the bytes 1 to 4 of the previous read are gone
    // from the buffer.
    editor->onResponse(head + QList<qint64>{5, 6, 7, 8});
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromBytes, (QList<qint64>{5, 6, 7, 8}));
}

// A length of 0, or one that is not a number, has every answer complete the block: each shows and
// saves every byte received since the read, the bytes of the earlier answers included.
TEST_F(DataBlockEditorTest, WithoutALengthEachAnswerShowsEveryByteSinceTheRead) {
    const QList<qint64> head{0x22, 0xF0, 0x10};
    for (const char* length : {"none", "0"}) {
        SCOPED_TRACE(length);
        // Each round overwrites the file and opens a new editor, so the values saved for one
        // length cannot satisfy the checks of the next.
        writeUdsFile(QStringLiteral("engine"), bytesEntries(4, 0), QString::fromLatin1(length));
        auto editor = openUds(QStringLiteral("engine"));
        QSignalSpy snacks(editor.get(), &DataBlockEditor::snackRequested);
        editor->readAll();
        editor->onResponse(head + QList<qint64>{1, 2});
        editor->onResponse(head + QList<qint64>{3, 4});
        ASSERT_EQ(snacks.count(), 2);
        EXPECT_TRUE(snacks.at(0).at(0).toString().startsWith(QStringLiteral("HEX : 01-02\n")))
            << snacks.at(0).at(0).toString().toStdString();
        EXPECT_TRUE(snacks.at(1).at(0).toString().startsWith(QStringLiteral("HEX : 01-02-03-04\n")))
            << snacks.at(1).at(0).toString().toStdString();
        EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromBytes, (QList<qint64>{1, 2, 3, 4}));
        const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("engine")));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->data.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stored->data.at(i).valueParameterDiagnose, i + 1) << i;

        // Six bytes are now more than the four entries, which shows that the buffer is not limited
        // by the layout either.
        editor->onResponse(head + QList<qint64>{9, 9});
        ASSERT_EQ(snacks.count(), 3);
        EXPECT_TRUE(
            snacks.at(2).at(0).toString().startsWith(QStringLiteral("HEX : 01-02-03-04-09-09\n")))
            << snacks.at(2).at(0).toString().toStdString();
        EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromBytes, (QList<qint64>{1, 2, 3, 4, 9, 9}));
    }
}

TEST_F(DataBlockEditorTest, SurplusBytesBecomeNewEntries) {
    // The length of 52 exceeds the 50 entries on purpose: the last two bytes have no entry to go
    // to. The new names continue in hex, so index 50 becomes Byte32.
    writeUdsFile(QStringLiteral("engine"), bytesEntries(50, 0), QStringLiteral("52"));
    auto editor = openUds(QStringLiteral("engine"));
    editor->readAll();
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + countingBytes(0, 52));
    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("engine")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->data.size(), 52);
    EXPECT_EQ(stored->data.at(50), (DiagnoseParamerClass{"Byte32_sig8:", 50}));
    EXPECT_EQ(stored->data.at(51), (DiagnoseParamerClass{"Byte33_sig8:", 51}));
}

TEST_F(DataBlockEditorTest, OnlyAnAnswerToTheLastRequestIsBlockData) {
    writeUdsFile(QStringLiteral("engine"), bytesEntries(4, 7), QStringLiteral("4"));
    auto editor = openUds(QStringLiteral("engine"));
    const QList<qint64> block{1, 2, 3, 4};
    // Without a request there is no header to compare with, so even an answer that looks right is
    // dropped.
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + block); // nothing was requested
    editor->readAll();
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x11} + block); // another identifier
    editor->onResponse(QList<qint64>{0x2E, 0xF0, 0x10} + block); // another service
    for (const DiagnoseParamerClass& entry : editor->entries())
        EXPECT_EQ(entry.valueParameterDiagnose, 7);

    // The foreign answers did not end the pending read: the matching one still fills the block.
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + block);
    EXPECT_EQ(editor->entries().at(3).valueParameterDiagnose, 4);
}

TEST_F(DataBlockEditorTest, AShortBlockKeepsTheEntriesItDidNotFill) {
    writeUdsFile(QStringLiteral("engine"), bytesEntries(50, 9), QStringLiteral("10"));
    auto editor = openUds(QStringLiteral("engine"));
    editor->readAll();
    editor->onResponse(QList<qint64>{0x22, 0xF0, 0x10} + countingBytes(100, 10));
    editor->writeAll(); // every entry has a value to pack
    // The length digits 0035 are 53: three service bytes and 50 entries of one byte each. The
    // block length of 10 limits what a read takes, not what a write sends, hence 100 hex digits of
    // data.
    EXPECT_EQ(sent.last().size(),
              QStringLiteral("SEND_MESSAGEchannel0003517FC06EB2EF010").size() + 100);

    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("engine")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->data.size(), 50);
    // Index 9 received 100 + 9 = 109 as the last byte of the block; index 10 lies beyond it and
    // keeps its 9.
    EXPECT_EQ(stored->data.at(9).valueParameterDiagnose, 109);
    EXPECT_EQ(stored->data.at(10).valueParameterDiagnose, 9);
}

TEST_F(DataBlockEditorTest, AnUnreadableFileIsNeverWrittenOverAndShowsOnceAnEditReads) {
    QDir().mkpath(DiagnoseServiceFile::folder());
    const QString path = pathOf(QStringLiteral("broken"));
    writeBytes(path, "{\"data\": ");
    UdsBlockEditor editor(QStringLiteral("broken"), instance, [this](const QString& command) {
        sent.append(command);
        return DataBlockEditor::Refusal();
    });
    EXPECT_FALSE(editor.open());
    EXPECT_FALSE(editor.saveAllToDisc());
    // The spy starts after open and save, so the two toasts counted below come from writeAll and
    // readAll, one each.
    QSignalSpy toasts(&editor, &DataBlockEditor::toastRequested);
    editor.writeAll();
    editor.readAll(); // the file gave no read service to send
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromState, diagnoseStates::idleDiagnose);
    ASSERT_EQ(toasts.size(), 2);
    for (const QList<QVariant>& toast : toasts)
        EXPECT_EQ(toast.at(0).toString(), path + QStringLiteral(" cannot be read"));
    editor.onResponse({0x22, 0xF0, 0x10, 1, 2});
    EXPECT_EQ(fileBytes(path), QByteArray("{\"data\": "));

    writeBytes(path, "{\"LengthInBytes\": \"1\", \"data\": {\"A_sig8:\": \"2A\"}}");
    // The poll loads the repaired file without a new open(). "2A" is read as hex although the file
    // names no notation, and the absent service texts do not prevent loading.
    editor.watcher().poll();
    ASSERT_EQ(editor.entries().size(), 1);
    EXPECT_EQ(editor.entries().first().valueParameterDiagnose, 0x2A);
}

TEST_F(DataBlockEditorTest, AFileThatBreaksAfterOpeningIsNotWrittenOverByTheNextBlock) {
    writeUdsFile(QStringLiteral("engine"), bytesEntries(2, 0), QStringLiteral("2"));
    auto editor = openUds(QStringLiteral("engine"));
    ASSERT_EQ(editor->entries().size(), 2);
    const QString path = pathOf(QStringLiteral("engine"));
    writeBytes(path, "{\"data\": ");
    // The failed reload must leave its mark in the editor: the two bytes below complete a block of
    // length 2, which would otherwise be saved over the user's half-finished edit.
    editor->watcher().poll();

    editor->readAll();
    editor->onResponse({0x22, 0xF0, 0x10, 7, 8});
    EXPECT_EQ(fileBytes(path), QByteArray("{\"data\": "));
}

// A size the file's note invites the user to edit: the editor refuses the file at once, naming
// the entry, instead of building fields of millions of digits.
TEST_F(DataBlockEditorTest, AnEntryTooLargeRefusesTheFileAndTellsWhichOne) {
    QDir().mkpath(DiagnoseServiceFile::folder());
    const QString path = pathOf(QStringLiteral("huge"));
    const QByteArray huge = "{\"LengthInBytes\": \"1\", \"data\": {\"A_sig999999999:\": \"0\"}}";
    writeBytes(path, huge);
    UdsBlockEditor editor(QStringLiteral("huge"), instance, [this](const QString& command) {
        sent.append(command);
        return DataBlockEditor::Refusal();
    });
    // The spy is attached before open(), and yet only one toast is counted, the one from writeAll.
    // open() itself reports through its return value and readProblem().
    QSignalSpy toasts(&editor, &DataBlockEditor::toastRequested);
    EXPECT_FALSE(editor.open());
    EXPECT_TRUE(editor.readProblem().contains(QStringLiteral("A_sig999999999:")));
    EXPECT_TRUE(editor.entries().isEmpty());
    editor.writeAll();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(fileBytes(path), huge);
    ASSERT_EQ(toasts.size(), 1);
    // takeFirst also empties the spy, so the count of 1 further down belongs to the later edit
    // alone; the successful reload in between raises no toast.
    EXPECT_EQ(toasts.takeFirst().first().toString(), path + QStringLiteral(" cannot be read"));

    writeBytes(path, "{\"LengthInBytes\": \"1\", \"data\": {\"A_sig8:\": \"2A\"}}");
    editor.watcher().poll();
    ASSERT_EQ(editor.entries().size(), 1);
    EXPECT_TRUE(editor.readProblem().isEmpty());

    // A later edit to a size too large keeps the entries shown and says why.
    writeBytes(path, "{\"LengthInBytes\": \"1\", \"data\": {\"B_sig128:\": \"2A\"}}");
    editor.watcher().poll();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().first().toString().contains(QStringLiteral("B_sig128:")));
    EXPECT_EQ(editor.entries().size(), 1);
}

// A save that the disk has no room for tells the file and the system's reason; the file keeps what
// it held.
TEST_F(DataBlockEditorTest, ASaveOnAFullDiskTellsTheFileAndTheReason) {
    auto editor = openUds(QStringLiteral("engine"));
    const QString path = pathOf(QStringLiteral("engine"));
    const QByteArray before = fileBytes(path);
    // fileBytes returns an empty array on failure, too, so without this check the final comparison
    // could hold for a file that was never read.
    ASSERT_FALSE(before.isEmpty());
    const int outcome = test::runOnFullDisk(
        DiagnoseServiceFile::folder(), {QStringLiteral("engine.json")}, 64 * 1024, 0, [&] {
            QSignalSpy toasts(editor.get(), &DataBlockEditor::toastRequested);
            // The callback answers with a number instead of using expectations; the numbers are
            // explained at the check of the outcome.
            if (editor->saveAllToDisc())
                return 1;
            const QString text = toasts.count() == 1 ? toasts.at(0).at(0).toString() : QString();
            if (!text.contains(path) || !text.contains(QStringLiteral("No space left on device"))) {
                fprintf(stderr, "toast: %s\n", qPrintable(text));
                return 2;
            }
            return fileBytes(path) == before ? 0 : 3;
        });
    // This has to come before the comparison with 0, or a machine that cannot mount the small file
    // system would report a failure.
    if (outcome == test::FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: reported as saved, 2: no toast naming file and reason, "
                             "3: the file changed";
}

TEST_F(DataBlockEditorTest, TypedValuesAreClampedToTheEntrySize) {
    writeUdsFile(QStringLiteral("engine"), {{"A_sig8:", 0}, {"B_sig4:", 0}, {"C_sig4:", 0}},
                 QStringLiteral("2"), false);
    auto editor = openUds(QStringLiteral("engine"));
    // editField returns the corrected text if the typed one was out of range and nullopt if it can
    // stay: 300 becomes 255, while 15 just fits four bits.
    EXPECT_EQ(editor->editField(0, QStringLiteral("300")), QStringLiteral("255"));
    EXPECT_EQ(editor->entries().at(0).valueParameterDiagnose, 255);
    EXPECT_EQ(editor->editField(1, QStringLiteral("15")), std::nullopt);
    EXPECT_TRUE(editor->changedMark(1));
    EXPECT_FALSE(editor->changedMark(2));

    editor->setHexMode(true);
    // In hex mode the text is parsed as hex: 1FF is 511 and is clamped to FF, and 1F is 31, above
    // the 15 of a four-bit entry, and becomes F without padding.
    EXPECT_EQ(editor->editField(0, QStringLiteral("1FF")), QStringLiteral("FF"));
    EXPECT_EQ(editor->editField(2, QStringLiteral("1F")), QStringLiteral("F"));
    EXPECT_EQ(editor->fieldText(0), QStringLiteral("FF"));
}

// Two editors of one entry (the main window's dialog and a window) keep in step through their
// watchers; an editor does not reload its own save but reloads every other edit.
TEST_F(DataBlockEditorTest, TwoEditorsOfOneEntryKeepInStepThroughTheirWatchers) {
    auto dialog = openUds(QStringLiteral("engine"));
    // Opened second, the window reads the file that the first editor has just created, so both
    // start from the same content.
    auto window = openUds(QStringLiteral("engine"));
    const QString path = pathOf(QStringLiteral("engine"));

    dialog->editField(0, QStringLiteral("17"));
    dialog->saveAllToDisc();
    dialog->editField(1, QStringLiteral("18")); // typed after the save, not saved yet
    dialog->watcher().poll();
    EXPECT_EQ(dialog->entries().at(1).valueParameterDiagnose, 18); // own save: no reload
    window->watcher().poll();
    EXPECT_EQ(window->entries().at(0).valueParameterDiagnose, 17);

    // Another program edits the file after the dialog's save, before its next poll: the dialog
    // still reloads it.
    dialog->saveAllToDisc();
    QByteArray outside = fileBytes(path);
    // The pattern has to match the stored text exactly, including the colon inside the key and the
    // value in decimal. If nothing matched, replace would change nothing and the check for 20
    // would fail.
    outside.replace("\"Byte3_sig8:\": \"255\"", "\"Byte3_sig8:\": \"20\"");
    writeBytes(path, outside);
    dialog->watcher().poll();
    EXPECT_EQ(dialog->entries().at(3).valueParameterDiagnose, 20);

    QSignalSpy toasts(window.get(), &DataBlockEditor::toastRequested);
    // The file still holds fifty one-byte entries, so a length of 2 no longer covers them, and the
    // reload answers with the toast.
    outside.replace("\"LengthInBytes\": \"50\"", "\"LengthInBytes\": \"2\"");
    writeBytes(path, outside);
    window->watcher().poll();
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.first().first().toString(), QLatin1String(DataBlockEditor::RELOAD_TOO_LONG));
}

TEST_F(DataBlockEditorTest, ProtocolCommandsCarryTheHandler) {
    QDir().mkpath(DiagnoseServiceFile::folder());
    DiagnoseServiceFileContent one = DiagnoseServiceFile::rawBytesDefault(false, 0);
    one.data = {{"A_sig8:", 171}};
    one.lengthInBytes = QStringLiteral("1");
    ASSERT_TRUE(DiagnoseServiceFile::write(pathOf(QStringLiteral("one")), one));
    auto editor = openProtocol(QStringLiteral("one"), 0);
    editor->writeAll();
    editor->readAll();
    // Four hex digits each give the handler, the direction (0000 to write, 0001 to read) and the
    // number of bytes; the data follows. 171 is AB, and the read carries the single byte AA.
    EXPECT_EQ(sent, (QStringList{"RAW_BYTES000000000001AB", "RAW_BYTES000000010001AA"}));

    sent.clear();
    auto tenth = openProtocol(QStringLiteral("tenth"), 10);
    tenth->readAll();
    EXPECT_EQ(sent, QStringList{"RAW_BYTES000A00010001AA"});
    const auto stored = DiagnoseServiceFile::readObject(pathOf(QStringLiteral("tenth")));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["PROTOCOL"], "RAW_BYTES");
    // The file keeps the handler as decimal text, whereas the command has it in hex as 000A.
    EXPECT_EQ((*stored)["Handler"], "10");
    EXPECT_EQ(stored->size(), 6u);
}

TEST_F(DataBlockEditorTest, ProtocolDataCompletesTheBlockAndKeepsTheLayout) {
    QDir().mkpath(DiagnoseServiceFile::folder());
    DiagnoseServiceFileContent content = DiagnoseServiceFile::rawBytesDefault(true, 1);
    content.data = bytesEntries(120, 5);
    content.lengthInBytes = QStringLiteral("100");
    ASSERT_TRUE(DiagnoseServiceFile::write(pathOf(QStringLiteral("proto")), content));
    auto editor = openProtocol(QStringLiteral("proto"), 1);
    QSignalSpy snacks(editor.get(), &DataBlockEditor::snackRequested);
    editor->readAll();

    // Protocol answers carry no service header, so every byte counts as data.
    editor->onResponse(countingBytes(0, 64));
    EXPECT_EQ(snacks.count(), 0);
    // Of these 64 bytes only 36 are taken, since 64 + 36 reaches the length of 100; the rest is
    // dropped.
    editor->onResponse(countingBytes(64, 64));
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(instance.myDiagnoseParamerEEPROM.eepromBytes.size(), 100);
    editor->onResponse(countingBytes(200, 64)); // after a complete block: the same again
    ASSERT_EQ(snacks.count(), 2);
    EXPECT_EQ(snacks.at(0), snacks.at(1));

    const auto stored = DiagnoseServiceFile::read(pathOf(QStringLiteral("proto")));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->data.size(), 120); // entries beyond the block stay
    EXPECT_EQ(stored->data.at(99).valueParameterDiagnose, 99);
    EXPECT_EQ(stored->data.at(100).valueParameterDiagnose, 5);
}

TEST_F(DataBlockEditorTest, AnEmptyProtocolLayoutTakesOneEntryPerByte) {
    QDir().mkpath(DiagnoseServiceFile::folder());
    writeBytes(pathOf(QStringLiteral("empty")), "{\"LengthInBytes\": \"3\", \"data\": {}}");
    auto editor = openProtocol(QStringLiteral("empty"), 3);
    editor->writeAll();
    // Handler 3, direction 0000 and count 0000: with no entries there is nothing to pack, whatever
    // length the file gives.
    EXPECT_EQ(sent, QStringList{"RAW_BYTES000300000000"});
    // No read was requested, yet the bytes are accepted, unlike with UDS. The length of 3 cuts off
    // the fourth byte, and an entry is made for each of the others, numbered in decimal without
    // padding.
    editor->onResponse({0x41, 0x42, 0x0A, 0x55});
    EXPECT_EQ(editor->layout(), (QStringList{"Byte0_sig8", "Byte1_sig8", "Byte2_sig8"}));
    EXPECT_EQ(editor->entries().at(2).valueParameterDiagnose, 0x0A);
}

TEST(EditorGridTest, ZoomStepsThroughTheColumnCounts) {
    EXPECT_EQ(EditorGrid::firstColumns(499), 2);
    EXPECT_EQ(EditorGrid::firstColumns(500), 8);
    QList<int> reached{1};
    // At the last step zoomIn returns its argument, which ends the loop. If it wrapped around to 1
    // instead, the loop would never finish; zoomOut has to stop at 1 in the same way.
    while (reached.last() != EditorGrid::zoomIn(reached.last()))
        reached.append(EditorGrid::zoomIn(reached.last()));
    EXPECT_EQ(reached, (QList<int>{1, 2, 4, 8, 12, 16}));
    QList<int> back{16};
    while (back.last() != EditorGrid::zoomOut(back.last()))
        back.append(EditorGrid::zoomOut(back.last()));
    EXPECT_EQ(back, (QList<int>{16, 12, 8, 4, 2, 1}));
    EXPECT_EQ(EditorGrid::aspectRatio(12), 2);
    EXPECT_EQ(EditorGrid::aspectRatio(16), 1.5);
}

} // namespace
} // namespace velmar
