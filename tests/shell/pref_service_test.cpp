#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PrefService, EveryOperationBeforeInitFailsWithTheUsageMessage) {
    PrefService::resetForTesting();
    try {
        PrefService::getString(QStringLiteral("APPL_THEME"));
        FAIL() << "no exception";
    } catch (const PrefNotInitializedError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(
            QStringLiteral("PrefService not initialized.\nCall await PrefService.init() before "
                           "any other PrefService call.")));
    }
    EXPECT_THROW(PrefService::setInt(QStringLiteral("A"), 1), PrefNotInitializedError);
}

TEST(PrefService, SecondInitReturnsFalseAndKeepsValues) {
    test::TemporarySettings settings;
    PrefService::setInt(QStringLiteral("A"), 5);
    EXPECT_EQ(PrefService::getInt(QStringLiteral("A")), 5);
    EXPECT_FALSE(PrefService::init(settings.filePath() + QStringLiteral(".other")));
    EXPECT_EQ(PrefService::getInt(QStringLiteral("A")), 5);
}

TEST(PrefService, TypesSurviveAReloadExactly) {
    test::TemporarySettings settings;
    PrefService::setInt(QStringLiteral("int"), 1);
    PrefService::setDouble(QStringLiteral("real"), 1.0);
    PrefService::setBool(QStringLiteral("flag"), true);
    PrefService::setString(QStringLiteral("CAN_DATABASES_SELECTED "), QStringLiteral("ä/b"));
    PrefService::setStringList(QStringLiteral("list"), {QStringLiteral("x"), QStringLiteral("")});
    PrefService::setInt(QStringLiteral("big"), Q_INT64_C(9007199254740993));

    settings.reload();
    EXPECT_EQ(PrefService::getInt(QStringLiteral("int")), 1);
    EXPECT_THROW(PrefService::getDouble(QStringLiteral("int")), PrefTypeError);
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("real")), 1.0);
    EXPECT_THROW(PrefService::getInt(QStringLiteral("real")), PrefTypeError);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_DATABASES_SELECTED ")), QStringLiteral("ä/b"));
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("list")),
              QStringList({QStringLiteral("x"), QStringLiteral("")}));
    EXPECT_EQ(PrefService::getInt(QStringLiteral("big")), Q_INT64_C(9007199254740993));
    // Keys keep the order in which they were first written.
    EXPECT_EQ(PrefService::getKeys(),
              QStringList({"int", "real", "flag", "CAN_DATABASES_SELECTED ", "list", "big"}));
}

TEST(PrefService, NegatedBoolReadsTheKeyWithoutTheMark) {
    test::TemporarySettings settings;
    PrefService::setBool(QStringLiteral("Trace on/off"), true);
    PrefService::setBool(QStringLiteral("K"), false);
    settings.reload();
    EXPECT_EQ(PrefService::getBool(QStringLiteral("!Trace on/off")), false);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("!K")), true);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("!absent")), std::nullopt);
}

TEST(PrefService, TypedGetterOnAnotherTypeThrowsAndChangesNothing) {
    test::TemporarySettings settings;
    PrefService::setStringList(QStringLiteral("icon"), {QStringLiteral("3/1;2")});
    EXPECT_THROW(PrefService::getString(QStringLiteral("icon")), PrefTypeError);
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("icon")),
              QStringList{QStringLiteral("3/1;2")});
    EXPECT_EQ(PrefService::getString(QStringLiteral("absent")), std::nullopt);
}

TEST(PrefService, StringListIsACopy) {
    test::TemporarySettings settings;
    PrefService::setStringList(QStringLiteral("L"), {QStringLiteral("a")});
    auto list = *PrefService::getStringList(QStringLiteral("L"));
    list.append(QStringLiteral("b"));
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("L")), QStringList{QStringLiteral("a")});
}

TEST(PrefService, SetDefaultValuesWritesByTypeAndReplaces) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("text"), QStringLiteral("old"));
    PrefService::setDefaultValues({
        {QStringLiteral("int"), QVariant(1)},
        {QStringLiteral("real"), QVariant(1.0)},
        {QStringLiteral("text"), QVariant(QStringLiteral("new"))},
        {QStringLiteral("flag"), QVariant(true)},
        {QStringLiteral("variantList"), QVariant(QVariantList{QStringLiteral("a")})},
        {QStringLiteral("map"), QVariant(QVariantMap{})},
        {QStringLiteral("null"), QVariant()},
        {QStringLiteral("texts"), QVariant(QStringList{QStringLiteral("a")})},
    });
    settings.reload();
    EXPECT_EQ(PrefService::getInt(QStringLiteral("int")), 1);
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("real")), 1.0);
    EXPECT_EQ(PrefService::getString(QStringLiteral("text")), QStringLiteral("new"));
    EXPECT_EQ(PrefService::getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("texts")), QStringList{QStringLiteral("a")});
    for (const char* key : {"variantList", "map", "null"})
        EXPECT_FALSE(PrefService::get(QString::fromLatin1(key)).isValid()) << key;
}

TEST(PrefService, FileIsReadableByTheUserOnly) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("MQTT_SERVER_TAG"), QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(settings.filePath()).permissions() & 0x0077, 0);
}

TEST(PrefService, TwoInstancesKeepEachOthersKeys) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("MAIN_BEFORE"), QStringLiteral("1"));

    // A secondary window, started from the same file, writes a key of its own.
    QProcess secondary;
    secondary.start(QStringLiteral(PREF_WRITER_TOOL),
                    {settings.filePath(), QStringLiteral("WINDOW_KEY"), QStringLiteral("w")});
    ASSERT_TRUE(secondary.waitForFinished(10000));
    ASSERT_EQ(secondary.exitCode(), 0);

    // The main instance writes again from its own copy, which never saw WINDOW_KEY.
    PrefService::setString(QStringLiteral("MAIN_AFTER"), QStringLiteral("2"));
    EXPECT_FALSE(PrefService::get(QStringLiteral("WINDOW_KEY")).isValid());

    settings.reload();
    EXPECT_EQ(PrefService::getString(QStringLiteral("MAIN_BEFORE")), QStringLiteral("1"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("WINDOW_KEY")), QStringLiteral("w"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("MAIN_AFTER")), QStringLiteral("2"));
}

TEST(PrefService, RemoveAndClearReachTheFile) {
    test::TemporarySettings settings;
    PrefService::setInt(QStringLiteral("A"), 1);
    PrefService::setInt(QStringLiteral("B"), 2);
    PrefService::remove(QStringLiteral("A"));
    settings.reload();
    EXPECT_EQ(PrefService::getKeys(), QStringList{QStringLiteral("B")});
    PrefService::clear();
    settings.reload();
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST(PrefService, CorruptedFileIsKeptAsideAndReported) {
    test::TemporarySettings settings;
    const QByteArray damaged = "{\"APPL_THEME\": \"dark\", ";
    writeAll(settings.filePath(), damaged);
    settings.reload();

    ASSERT_TRUE(PrefService::startupProblem().has_value());
    EXPECT_TRUE(PrefService::startupProblem()->contains(QStringLiteral(".corrupt")));
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
    EXPECT_EQ(readAll(settings.filePath() + QStringLiteral(".corrupt")), damaged);

    // The next write starts a fresh file and leaves the damaged one where it was put.
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("light"));
    settings.reload();
    EXPECT_FALSE(PrefService::startupProblem().has_value());
    EXPECT_EQ(PrefService::getString(QStringLiteral("APPL_THEME")), QStringLiteral("light"));
    EXPECT_EQ(readAll(settings.filePath() + QStringLiteral(".corrupt")), damaged);
}

TEST(PrefService, ThemeSubscribersRunInOrderUntilRemoved) {
    test::TemporarySettings settings;
    QStringList calls;
    PrefService::notify();
    PrefService::onNotify([&] { calls << QStringLiteral("a"); });
    PrefService::onNotify([&] { calls << QStringLiteral("b"); });
    PrefService::notify();
    PrefService::onNotifyRemove();
    PrefService::notify();
    EXPECT_EQ(calls, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}
