// The signing step through a stand-in signing tool (a script started with an argument list), the
// image flow and the watched firmware file.
#include "busdb/file_password.h"
#include "firmware/firmware_file_watcher.h"
#include "firmware/firmware_image_flow.h"
#include "firmware/firmware_keys.h"
#include "firmware/firmware_signer.h"
#include "firmware/firmware_transfer.h"
#include "platform/aes_crypt.h"
#include "recording_box_sink.h"
#include "shell/firmware_signing_tool.h"
#include "shell/pref_service.h"
#include "support/full_disk.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <numeric>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;
namespace fk = velmar::firmware_keys;

namespace {

constexpr auto PEM = "-----BEGIN PRIVATE KEY-----\nsigning key\n-----END PRIVATE KEY-----\n";

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SigningFixture : ::testing::Test {
    TemporarySettings settings;
    TemporaryAppData appData;
    QTemporaryDir folder;

    SigningFixture() {
        const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(support);
        AesCrypt::writeFile(support + "/internalFile.json", PEM, filePassword(), "test");
        AesCrypt::writeFile(support + "/internalFile2.json", PEM, filePassword(), "test");
        useTool(0);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // The stand-in tool records its arguments and the key it was given, writes "SIGNED" and the
    // image to the output unless it fails, and ends with `exitCode`.
    void useTool(int exitCode) {
        const QString script = path("espsecure");
        writeFile(script, QStringLiteral("#!/bin/sh\n"
                                         "printf '%s\\n' \"$@\" > '%1'\n"
                                         "cat \"$5\" > '%2'\n"
                                         "[ %3 -eq 0 ] && { printf SIGNED; cat \"$8\"; } > \"$7\"\n"
                                         "exit %3\n")
                              .arg(path("args.txt"), path("key.txt"))
                              .arg(exitCode)
                              .toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        PrefService::setString(firmware_signing_tool::FIRMWARE_SIGNING_TOOL, script);
    }

    QString sign(const QString& image) {
        FirmwareSigner signer;
        QSignalSpy finished(&signer, &FirmwareSigner::finished);
        signer.ge_uid(image);
        if (finished.isEmpty() && !finished.wait(10000))
            return QStringLiteral("no answer");
        return finished.at(0).at(0).toString();
    }
};

} // namespace

TEST(FirmwareSignerNames, SignedCopyIsNamedAfterTheImage) {
    EXPECT_EQ(FirmwareSigner::signedCopyPath("/a/fw.bin"), "/a/fw_signed.bin");
    EXPECT_EQ(FirmwareSigner::signedCopyPath("/a/fw_signed.bin"), "/a/fw_signed_signed.bin");
}

TEST_F(SigningFixture, SignsWithTheKeyAndSchemeOfTheHardwareGeneration) {
    writeFile(path("fw.bin"), "IMAGE");
    for (const auto& [hwVersion, scheme] :
         {std::pair{"02.99", "1"}, {"03.00", "2"}, {"10.00", "2"}, {"3.1", "2"}}) {
        PrefService::setString("HW_VERSION", hwVersion);
        ASSERT_EQ(sign(path("fw.bin")), "wasOk") << hwVersion;
        const QStringList args = QString::fromUtf8(readFile(path("args.txt"))).split('\n');
        ASSERT_GE(args.size(), 8);
        EXPECT_EQ(args.mid(0, 4), (QStringList{"sign_data", "--version", scheme, "--keyfile"}));
        EXPECT_EQ(args.mid(5, 3), (QStringList{"--output", path("fw_signed.bin"), path("fw.bin")}));
        // The deciphered key reached the tool and is gone once the job has ended.
        EXPECT_EQ(readFile(path("key.txt")), PEM);
        EXPECT_FALSE(QFile::exists(args[4]));
        EXPECT_EQ(readFile(path("fw_signed.bin")), "SIGNEDIMAGE");
    }
}

TEST_F(SigningFixture, AFailedRunSaysWhyAndLeavesNoSignedCopyBehind) {
    writeFile(path("fw.bin"), "IMAGE");
    const QString keyFile =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/internalFile.json";
    const std::function<void()> failingTool = [this] { useTool(1); };
    const std::function<void()> missingTool = [this] {
        useTool(0);
        PrefService::setString(firmware_signing_tool::FIRMWARE_SIGNING_TOOL, path("no-such-tool"));
    };
    const std::function<void()> missingKey = [this, keyFile] {
        useTool(0);
        QFile::remove(keyFile);
    };
    const QList<std::pair<std::function<void()>, QString>> cases = {
        {failingTool, "the signing tool ended with code 1"},
        {missingTool, "the signing tool " + path("no-such-tool") + " cannot be started"},
        {missingKey, "no signing key " + keyFile},
    };
    for (const auto& [arrange, reason] : cases) {
        writeFile(path("fw_signed.bin"), "STALE");
        arrange();
        FirmwareSigner signer;
        QSignalSpy finished(&signer, &FirmwareSigner::finished);
        signer.ge_uid(path("fw.bin"));
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000)) << reason.toStdString();
        EXPECT_EQ(finished.at(0).at(0).toString(), "wasNotOk");
        EXPECT_EQ(signer.failureReason(), reason);
        EXPECT_FALSE(QFile::exists(path("fw_signed.bin"))) << reason.toStdString();
    }
}

// The deciphered key goes to the temporary folder: when that disk is full, the tool never runs with
// an empty key and the reason names the disk's problem.
TEST_F(SigningFixture, AFullTemporaryFolderStopsTheJobWithTheSystemsReason) {
    writeFile(path("fw.bin"), "IMAGE");
    QTemporaryDir temporary;
    const int outcome = runOnFullDisk(temporary.path(), {}, 64 * 1024, 0, [&] {
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        auto* signer = new FirmwareSigner; // left to the child's end: it may hold a tool's run
        QSignalSpy finished(signer, &FirmwareSigner::finished);
        signer->ge_uid(path("fw.bin"));
        if (signer->isRunning() || finished.size() != 1)
            return 1;
        if (finished.at(0).at(0).toString() != "wasNotOk" ||
            !signer->failureReason().contains("No space left on device")) {
            fprintf(stderr, "reason: %s\n", qPrintable(signer->failureReason()));
            return 2;
        }
        return 0;
    });
    if (outcome == FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: the tool was started, 2: another answer or reason";
    EXPECT_FALSE(QFile::exists(path("args.txt"))) << "the tool ran";
}

namespace {

struct WatcherFixture : SigningFixture {
    RecordingBoxSink box;
    FirmwareSigner signer;
    FirmwareTransfer transfer{&box};
    FirmwareImageFlow flow{signer, transfer};
    int questions = 0;
    std::function<void(bool)> answer;
    FirmwareFileWatcher watcher{flow, [this](std::function<void(bool)> callback) {
                                    ++questions;
                                    answer = std::move(callback);
                                }};
    ManualTimerSource timers;

    WatcherFixture() { watcher.setTimerSource(timers); }

    // Lets `count` poll intervals pass.
    void poll(int count = 1) {
        for (int i = 0; i < count; ++i)
            timers.advance(std::chrono::milliseconds(FirmwareFileWatcher::POLL_INTERVAL_MS));
    }

    int starts() const {
        return int(std::ranges::count_if(box.commands, [](const QByteArray& command) {
            return command.startsWith("START_OTA");
        }));
    }
};

} // namespace

TEST_F(WatcherFixture, EveryChangeAsksOnceSettledAndNoSecondTransferStartsWhileOneRuns) {
    writeFile(path("fw.bin"), "IMAGE");
    PrefService::setString(fk::BIN_WATCHFILE, path("fw.bin"));
    ASSERT_TRUE(watcher.listenFile());
    poll();
    EXPECT_EQ(questions, 0);

    // Two quick writes settle into one question, asked once the file is unchanged over a poll.
    writeFile(path("fw.bin"), "IMAGE2");
    writeFile(path("fw.bin"), "IMAGE-2");
    poll();
    EXPECT_EQ(questions, 0);
    poll();
    EXPECT_EQ(questions, 1);
    poll(3);
    EXPECT_EQ(questions, 1);

    // A change while the question is open is not taken as "OK": it is asked about afterwards.
    writeFile(path("fw.bin"), "IMAGE-3!");
    poll(3);
    EXPECT_EQ(questions, 1);
    answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() == 1; }, 5000));
    EXPECT_EQ(box.commands[0], QByteArray("START_OTA") + QByteArray::fromHex("0e000000"));
    EXPECT_TRUE(transfer.isRunning());
    // The image is watched, not remembered again.
    EXPECT_EQ(PrefService::getString(fk::BIN_WATCHFILE), path("fw.bin"));

    // The pending change waits while the transfer runs.
    poll(3);
    EXPECT_EQ(questions, 1);
    transfer.onFirmwareRecord(0xF5F55FAF, {});
    QByteArray sum(8, '\0');
    qToLittleEndian(quint64(std::accumulate(box.commands[1].begin(), box.commands[1].end(), 0ULL,
                                            [](quint64 s, char b) { return s + quint8(b); })),
                    sum.data());
    transfer.onFirmwareRecord(0xF5F55FB0, sum + QByteArray(56, '\0'));
    ASSERT_FALSE(transfer.isRunning());
    poll();
    EXPECT_EQ(questions, 2);
    answer(false);
    poll(3);
    EXPECT_EQ(starts(), 1);
}

TEST_F(WatcherFixture, WithThePreferenceSetAChangeIsSentWithoutAQuestion) {
    writeFile(path("fw.bin"), "IMAGE");
    PrefService::setString(fk::BIN_WATCHFILE, path("fw.bin"));
    PrefService::setBool(fk::FIRMWARE_PREF_TAG, true);
    ASSERT_TRUE(watcher.listenFile());
    writeFile(path("fw.bin"), "IMAGE-2");
    poll(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts() == 1; }, 5000));
    EXPECT_EQ(questions, 0);
}

TEST_F(WatcherFixture, AFailedListenKeepsTheWatchedFile) {
    EXPECT_FALSE(watcher.listenFile());
    EXPECT_FALSE(watcher.isWatching());
    writeFile(path("fw.bin"), "IMAGE");
    PrefService::setString(fk::BIN_WATCHFILE, path("fw.bin"));
    ASSERT_TRUE(watcher.listenFile());

    PrefService::setString(fk::BIN_WATCHFILE, path("missing.bin"));
    EXPECT_FALSE(watcher.listenFile());
    EXPECT_EQ(watcher.watchedPath(), path("fw.bin"));
    writeFile(path("fw.bin"), "IMAGE-2");
    poll(2);
    EXPECT_EQ(questions, 1);
}

TEST_F(WatcherFixture, FlowReportsSigningFailuresAndNeedsAPort) {
    writeFile(path("fw.bin"), "IMAGE");
    QSignalSpy error(&flow, &FirmwareImageFlow::errorBanner);
    useTool(2);
    bool done = false;
    flow.flashBinImage(path("fw.bin"), true, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toString(), "wasNotOk: the signing tool ended with code 2");
    EXPECT_FALSE(PrefService::getString(fk::BIN_WATCHFILE).has_value());

    // Without a box port the signed image is not read and nothing is reported.
    useTool(0);
    transfer.setBox(nullptr);
    done = false;
    flow.flashBinImage(path("fw.bin"), true, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(error.count(), 1);
    EXPECT_FALSE(transfer.isRunning());

    // The menu: a file that is not a ".bin" image is refused.
    ScriptedImportDialogs dialogs;
    dialogs.pickedFile = path("fw.txt");
    flow.updateFromMenu(dialogs);
    EXPECT_EQ(dialogs.toasts, QStringList{"file not selected"});
    EXPECT_EQ(dialogs.pickerTitles, QStringList{"select a unsigned bin File"});
}

TEST_F(WatcherFixture, AnEsfImageIsDecipheredAndSent) {
    AesCrypt::writeFile(path("fw.esf"), "ESF-IMAGE", filePassword(), "test");
    ASSERT_TRUE(flow.flashEsfImage(path("fw.esf")));
    ASSERT_EQ(box.commands.size(), 1);
    EXPECT_EQ(box.commands[0], QByteArray("START_OTA") + QByteArray::fromHex("09000000"));
    transfer.onFirmwareRecord(0xF5F55FAF, {});
    EXPECT_EQ(box.commands[1], "ESF-IMAGE");

    QSignalSpy error(&flow, &FirmwareImageFlow::errorBanner);
    writeFile(path("broken.esf"), "not an AES Crypt file");
    EXPECT_TRUE(flow.flashEsfImage(path("broken.esf")));
    EXPECT_EQ(error.count(), 1);
    transfer.setBox(nullptr);
    EXPECT_FALSE(flow.flashEsfImage(path("fw.esf")));
}
