#include "settingspage/tool_settings.h"

#include "busdb/file_password.h"
#include "firmware/firmware_signer.h"
#include "platform/aes_crypt.h"
#include "shell/pref_service.h"
#include "shell/seed_key_program.h"
#include "support/full_disk.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(ToolSettingsTest, ProgramsAndUpdateAddressAreStoredWhenUsable) {
    test::TemporarySettings settings;
    EXPECT_EQ(ToolSettings::converterProgram(), QStringLiteral("canconvert"));
    EXPECT_EQ(ToolSettings::signingTool(), QStringLiteral("espsecure"));
    EXPECT_TRUE(ToolSettings::applyConverterProgram(QStringLiteral("  ")));
    EXPECT_EQ(ToolSettings::applySigningTool(QStringLiteral("/opt/esp/espsecure.py")),
              std::nullopt);
    EXPECT_EQ(ToolSettings::signingTool(), QStringLiteral("/opt/esp/espsecure.py"));
    EXPECT_TRUE(ToolSettings::applySeedKeyProgram(QString()));
    EXPECT_EQ(ToolSettings::seedKeyProgram(), seed_key_program::installedPath());
    EXPECT_EQ(ToolSettings::applySeedKeyProgram(QStringLiteral(" /opt/keys/seed key ")),
              std::nullopt);
    EXPECT_EQ(ToolSettings::seedKeyProgram(), QStringLiteral("/opt/keys/seed key"));

    for (const char* refused : {"ftp://example.org/v.json", "file:///etc/passwd", "no address"})
        EXPECT_TRUE(ToolSettings::applyUpdateDocumentUrl(QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(ToolSettings::updateDocumentUrl(), QString());
    EXPECT_EQ(ToolSettings::applyUpdateDocumentUrl(
                  QStringLiteral("https://updates.example.org/velmar.json")),
              std::nullopt);
    EXPECT_EQ(ToolSettings::updateDocumentUrl(),
              QStringLiteral("https://updates.example.org/velmar.json"));
}

TEST(ToolSettingsTest, SigningKeyIsInstalledEncipheredWhereTheSignerReadsIt) {
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    QTemporaryDir folder;
    const QString pemPath = folder.filePath(QStringLiteral("key.pem"));
    const QByteArray pem =
        "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIBx\n-----END EC PRIVATE KEY-----\n";
    QFile file(pemPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pem);
    file.close();

    PrefService::setString(QStringLiteral("HW_VERSION"), QStringLiteral("03.01"));
    EXPECT_EQ(ToolSettings::installSigningKey(pemPath, true), std::nullopt);
    const QString installed = FirmwareSigner::signingKeyFile();
    ASSERT_TRUE(QFile::exists(installed));
    EXPECT_EQ(AesCrypt::readFile(installed, filePassword()), pem);
    EXPECT_EQ(QFile::permissions(installed) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    QFile notAKey(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notAKey.open(QIODevice::WriteOnly));
    notAKey.write("hello");
    notAKey.close();
    EXPECT_TRUE(ToolSettings::installSigningKey(notAKey.fileName(), false));
    EXPECT_TRUE(ToolSettings::installSigningKey(folder.filePath(QStringLiteral("none")), false));
}

// The refusal is shown as it stands: on a full disk it names the key file and the disk's problem.
TEST(ToolSettingsTest, ASigningKeyThatDoesNotFitTellsWhy) {
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    QTemporaryDir folder;
    const QString pemPath = folder.filePath(QStringLiteral("key.pem"));
    QFile file(pemPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIBx\n-----END EC PRIVATE KEY-----\n");
    file.close();

    const int outcome = test::runOnFullDisk(appData.folder(), {}, 64 * 1024, 0, [&] {
        const std::optional<QString> refusal = ToolSettings::installSigningKey(pemPath, false);
        const QString keyFile = QFileInfo(FirmwareSigner::signingKeyFile()).fileName();
        if (!refusal || !refusal->contains(keyFile) ||
            !refusal->contains(QStringLiteral("No space left on device"))) {
            fprintf(stderr, "refusal: %s\n", qPrintable(refusal.value_or(QStringLiteral("none"))));
            return 1;
        }
        return 0;
    });
    if (outcome == test::FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0);
}

} // namespace
} // namespace velmar
