#include "diagnostics/seed_key_helper.h"

#include "shell/pref_service.h"
#include "shell/seed_key_program.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// Runs the fake seed/key program (built next to this test) for one seed.
class SeedKeyHelperTest : public ::testing::Test {
protected:
    struct Run {
        bool finished = false;
        bool sent = false;
        QStringList written;
        QStringList errors;
        QStringList arguments;
    };

    Run run(const QByteArray& output, int exitCode, const QString& library, const QString& option,
            const QString& program = QStringLiteral(FAKE_SEED_KEY_PROGRAM)) {
        const QString argumentsFile = dir.filePath(QStringLiteral("arguments.txt"));
        qputenv("FAKE_SEED_KEY_ARGUMENTS", argumentsFile.toLocal8Bit());
        qputenv("FAKE_SEED_KEY_OUTPUT", output);
        qputenv("FAKE_SEED_KEY_EXIT", QByteArray::number(exitCode));
        PrefService::setString(QStringLiteral("SEED_KEY_PROGRAM"), program);
        SeedKeyHelper helper;
        QSignalSpy errors(&helper, &SeedKeyHelper::errorNotice);
        Run result;
        helper.runDll(
            QByteArray::fromHex("01AB00FF"), library, option, QStringLiteral("3"),
            [&](const QString& command) {
                result.written.append(command);
                return true;
            },
            [&](bool sent) {
                result.finished = true;
                result.sent = sent;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.finished; }, 10000));
        for (const auto& error : errors)
            result.errors.append(error.at(0).toString());
        QFile file(argumentsFile);
        if (file.open(QIODevice::ReadOnly))
            result.arguments =
                QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
        return result;
    }

    test::TemporarySettings settings;
    QTemporaryDir dir;
};

TEST_F(SeedKeyHelperTest, HandsTheArgumentsOverAsAListAndSendsTheKey) {
    const Run result = run("A1B2C3D4\n", 0, QStringLiteral("/opt/my keys/seed lib.so"),
                           QStringLiteral("  --mode  fast "));
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.arguments,
              (QStringList{"/opt/my keys/seed lib.so", "01AB00FF", "--mode", "fast", "3"}));
    EXPECT_EQ(result.written, QStringList{"KEY_SEED_COMMAND0004A1B2C3D4"});
    EXPECT_TRUE(result.errors.isEmpty());
}

TEST_F(SeedKeyHelperTest, AnEmptyOptionAddsNoArgumentAndAnEmptyKeySendsLengthZero) {
    const Run result = run("", 0, QStringLiteral("lib.so"), QString());
    EXPECT_EQ(result.arguments, (QStringList{"lib.so", "01AB00FF", "3"}));
    EXPECT_EQ(result.written, QStringList{"KEY_SEED_COMMAND0000"});
}

TEST_F(SeedKeyHelperTest, FailuresSendNothingAndSaySo) {
    Run result = run("A1B2", 3, QStringLiteral("lib.so"), QString());
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(result.errors, QStringList{"Key can't generated exitCode :  3"});

    for (const QByteArray& noKey : {QByteArray("A1B"), QByteArray("KEY!"), QByteArray("A1 B2")}) {
        result = run(noKey, 0, QStringLiteral("lib.so"), QString());
        EXPECT_FALSE(result.sent) << noKey.constData();
        EXPECT_TRUE(result.written.isEmpty());
        EXPECT_EQ(result.errors.size(), 1);
    }

    const QString missing = dir.filePath("missing.exe");
    result = run("A1B2", 0, QStringLiteral("lib.so"), QString(), missing);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.errors, QStringList{"Key can't generated: the seed/key program " + missing +
                                         " cannot be started; choose it as \"Seed/Key program\" "
                                         "on the settings page"});
}

// The user's program when one is set, else the one in the install folder.
TEST(SeedKeyHelperPathTest, TheProgramIsTheSettingOrTheInstalledOne) {
    test::TemporarySettings settings;
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/testSeedKey.exe");
    EXPECT_EQ(seed_key_program::program(), installed);
    const struct {
        const char* stored;
        QString program;
    } cases[] = {{"/opt/keys/seed key", "/opt/keys/seed key"}, {"  ", installed}, {"", installed}};
    for (const auto& c : cases) {
        PrefService::setString(QStringLiteral("SEED_KEY_PROGRAM"), QString::fromUtf8(c.stored));
        EXPECT_EQ(seed_key_program::program(), c.program) << c.stored;
    }
}

} // namespace
} // namespace velmar
