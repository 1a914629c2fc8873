#include "shell/pref_service.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/warning_collector.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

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

// The keys and texts of the settings file as it is on disk.
QMap<QString, QString> fileTexts(const QString& path) {
    QMap<QString, QString> texts;
    const auto object = nlohmann::ordered_json::parse(readAll(path).toStdString());
    for (const auto& [key, value] : object.items())
        texts.insert(QString::fromStdString(key), QString::fromStdString(value.dump()));
    return texts;
}

// The keys of the settings file in the order the file holds them.
QStringList fileKeys(const QString& path) {
    QStringList keys;
    const auto object = nlohmann::ordered_json::parse(readAll(path).toStdString());
    for (const auto& [key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// Runs the second program instance; its output.
QString runWriter(const QStringList& arguments) {
    QProcess secondary;
    secondary.start(QStringLiteral(PREF_WRITER_TOOL), arguments);
    if (!secondary.waitForFinished(10000) || secondary.exitCode() != 0)
        return QStringLiteral("(failed)");
    return QString::fromUtf8(secondary.readAllStandardOutput());
}

// A settings file whose object holds `levels` nested containers, the object included.
QByteArray nested(int levels) {
    return "{\"A\": 1, \"deep\": " + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') +
           "}";
}

// Flushes what is pending: 0 when the write fails with one log line and one notice that give
// `reason`, the notice naming `file`; else the number of the first check that failed.
int flushFailsLoggedAndTold(const char* reason, const QString& file) {
    QStringList told;
    PrefService::setWriteFailureListener([&](const QString& notice) { told.append(notice); });
    const test::WarningCollector log;
    if (PrefService::flush())
        return 1;
    if (log.warnings().size() != 1 || !log.warnings()[0].contains(QLatin1String(reason)))
        return 2;
    if (told.size() != 1 || !told[0].contains(file) || !told[0].contains(QLatin1String(reason)))
        return 3;
    return 0;
}

} // namespace

TEST(PrefService, EveryOperationBeforeInitFailsWithTheUsageMessage) {
    PrefService::resetForTesting();
    try {
        PrefService::getString(QStringLiteral("APPL_THEME"));
        FAIL() << "no exception";
    } catch (const PrefNotInitializedError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral(
                            "PrefService not initialized.\nCall await PrefService.init() before "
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
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("int")), 1.0); // a whole number is a real one
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("real")), 1.0);
    EXPECT_EQ(PrefService::getInt(QStringLiteral("real")), std::nullopt);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_DATABASES_SELECTED ")),
              QStringLiteral("ä/b"));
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
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("texts")),
              QStringList{QStringLiteral("a")});
    for (const char* key : {"variantList", "map", "null"})
        EXPECT_FALSE(PrefService::get(QString::fromLatin1(key)).isValid()) << key;
}

// Values written as unchanged since a change count: a key set (by any setter) to another value or
// removed after that count keeps its change, one set before takes the value; the same value
// changes nothing. A key written after the count with the value it held (as a page built again
// writes its defaults), or removed while it held none, made no change: it takes the value. These
// writes are no change themselves, so that a second such write given an earlier count still wins
// over them; after a clear since the count, nothing is written. The file takes what was written.
TEST(PrefService, ValuesWrittenAsUnchangedSinceACountKeepTheChangesAfterIt) {
    test::TemporarySettings settings;
    const auto text = [](const char* key) { return PrefService::getString(QLatin1String(key)); };
    const auto entry = [](const char* key, const char* value) {
        return std::pair(QString::fromLatin1(key), QVariant(QString::fromLatin1(value)));
    };
    for (const char* key : {"before", "same", "removedAfter", "rewritten", "defaulted"})
        PrefService::setString(QLatin1String(key), QStringLiteral("old"));
    const quint64 count = PrefService::changeCount();
    PrefService::setString(QStringLiteral("setAfter"), QStringLiteral("later"));
    PrefService::setDefaultValues({entry("defaultAfter", "later")});
    PrefService::remove(QStringLiteral("removedAfter"));
    PrefService::setString(QStringLiteral("rewritten"), QStringLiteral("old"));
    PrefService::setDefaultValues({entry("defaulted", "old")});
    PrefService::remove(QStringLiteral("neverHeld"));
    EXPECT_EQ(PrefService::changeCount(), count + 3) << "the writes of the values held counted";

    const QList<std::pair<QString, QVariant>> values{
        entry("before", "new"),       entry("setAfter", "new"),  entry("defaultAfter", "new"),
        entry("removedAfter", "new"), entry("same", "old"),      entry("added", "new"),
        entry("rewritten", "new"),    entry("defaulted", "new"), entry("neverHeld", "new")};
    const PrefService::UnchangedSince first = PrefService::setValuesUnchangedSince(values, count);
    EXPECT_EQ(first.changed,
              QStringList({"before", "added", "rewritten", "defaulted", "neverHeld"}));
    EXPECT_EQ(first.kept, QStringList({"setAfter", "defaultAfter", "removedAfter"}));
    const PrefService::UnchangedSince second = PrefService::setValuesUnchangedSince(
        std::vector{entry("before", "second"), entry("setAfter", "second")}, count);
    EXPECT_EQ(second.changed, QStringList({"before"}));
    EXPECT_EQ(second.kept, QStringList({"setAfter"}));

    settings.reload();
    EXPECT_EQ(text("before"), QStringLiteral("second"));
    EXPECT_EQ(text("added"), QStringLiteral("new"));
    EXPECT_EQ(text("same"), QStringLiteral("old"));
    EXPECT_EQ(text("setAfter"), QStringLiteral("later"));
    EXPECT_EQ(text("defaultAfter"), QStringLiteral("later"));
    EXPECT_EQ(text("removedAfter"), std::nullopt);

    const quint64 beforeClear = PrefService::changeCount();
    PrefService::clear();
    const PrefService::UnchangedSince cleared =
        PrefService::setValuesUnchangedSince(values, beforeClear);
    EXPECT_EQ(cleared.changed, QStringList());
    EXPECT_EQ(cleared.kept.size(), values.size());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST(PrefService, FileIsReadableByTheUserOnly) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("MQTT_SERVER_TAG"), QStringLiteral("x"));
    ASSERT_TRUE(PrefService::flush());
    ASSERT_TRUE(QFileInfo::exists(settings.filePath()));
    EXPECT_EQ(QFileInfo(settings.filePath()).permissions() & 0x0077, 0);
}

// A disk with room for the lock file but not for the new settings: the file keeps what it held
// (it used to be replaced by an empty one) and the next write that fits brings the change.
TEST(PrefService, AWriteThatDoesNotFitKeepsTheFileAndTheChange) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("KEPT"), QStringLiteral("old"));
    ASSERT_TRUE(PrefService::flush());
    const QByteArray before = readAll(settings.filePath());

    PrefService::setString(QStringLiteral("NEW"), QString(1000, u'n'));
    EXPECT_EQ(test::runWithFileSizeLimit(300, [] { return PrefService::flush() ? 1 : 0; }), 0);
    EXPECT_EQ(readAll(settings.filePath()).toStdString(), before.toStdString());

    ASSERT_TRUE(PrefService::flush());
    settings.reload();
    EXPECT_EQ(PrefService::getString(QStringLiteral("KEPT")), QStringLiteral("old"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("NEW")), QString(1000, u'n'));
}

// Every failed write is logged; the user is told once per run of failures, and again after a
// write that succeeded; the notice names the file.
TEST(PrefService, FailedWritesAreLoggedEachAndToldOncePerRun) {
    test::TemporarySettings settings;
    QStringList told;
    PrefService::setWriteFailureListener([&](const QString& notice) { told.append(notice); });
    ASSERT_TRUE(settings.blockWrites());
    test::WarningCollector log;

    PrefService::setString(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_FALSE(PrefService::flush());
    PrefService::setString(QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_FALSE(PrefService::flush());
    EXPECT_FALSE(PrefService::flush());
    ASSERT_EQ(log.warnings().size(), 3);
    for (const QString& line : log.warnings())
        EXPECT_TRUE(line.startsWith(QStringLiteral("settings not saved to ") + settings.filePath()))
            << line.toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(settings.filePath())) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("kept in memory"))) << told[0].toStdString();
    const std::optional<QString> unwritten = PrefService::unwrittenNotice();
    ASSERT_TRUE(unwritten.has_value());
    EXPECT_TRUE(unwritten->contains(settings.filePath()));

    ASSERT_TRUE(settings.unblockWrites());
    EXPECT_TRUE(PrefService::flush());
    EXPECT_FALSE(PrefService::unwrittenNotice().has_value());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(fileTexts(settings.filePath()).value(QStringLiteral("B")), QStringLiteral("\"2\""));

    // A new run of failures is told again.
    ASSERT_TRUE(settings.blockWrites());
    PrefService::setString(QStringLiteral("C"), QStringLiteral("3"));
    EXPECT_FALSE(PrefService::flush());
    EXPECT_EQ(told.size(), 2);
    ASSERT_TRUE(settings.unblockWrites());
}

// A full disk, for real where the system lets a test mount a small file system of its own:
// without room even for the lock file, with room for the lock file only, and with room for part
// of a large settings file (one page of 4 kB beside the lock file's). The settings file keeps
// what it held, the failure is logged with its reason and the user told.
TEST(PrefService, AWriteToAFullDiskIsLoggedAndTold) {
    const struct {
        const char* name;
        qint64 freeBytes;
        qsizetype themeSize;
        const char* reason;
    } disks[] = {
        {"completely full", 0, 4, "settings.json.lock cannot be written: No space left on device"},
        {"room for the lock file", 4096, 4, "No space left on device"},
        {"room for part of the file", 2 * 4096, 10'000, "No space left on device"},
    };
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.name);
        test::TemporarySettings settings;
        PrefService::setString(QStringLiteral("KEPT"), QStringLiteral("old"));
        ASSERT_TRUE(PrefService::flush());
        const QByteArray before = readAll(settings.filePath());
        PrefService::setString(QStringLiteral("APPL_THEME"), QString(disk.themeSize, u'd'));

        const int result = test::runOnFullDisk(
            settings.folder(), {QStringLiteral("settings.json")}, 4 * 4096, disk.freeBytes, [&] {
                if (const int failed = flushFailsLoggedAndTold(disk.reason, settings.filePath()))
                    return failed;
                return readAll(settings.filePath()) == before ? 0 : 5;
            });
        if (result == test::FULL_DISK_UNAVAILABLE)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(result, 0);
    }
}

// Where no small file system can be mounted: a lock file that cannot be written, as on a full
// disk, is logged and told as well.
TEST(PrefService, ALockFileThatCannotBeWrittenIsLoggedAndTold) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    EXPECT_EQ(test::runWithFileSizeLimit(
                  0, [&] { return flushFailsLoggedAndTold("lock file", settings.filePath()); }),
              0);
    EXPECT_FALSE(QFileInfo::exists(settings.filePath()));
}

TEST(PrefService, TwoInstancesKeepEachOthersKeys) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("MAIN_BEFORE"), QStringLiteral("1"));
    PrefService::setString(QStringLiteral("SHARED"), QStringLiteral("main"));

    // A secondary window, started after a flush, reads the main instance's keys and writes its
    // own, with a newer value for a key both hold.
    ASSERT_TRUE(PrefService::flush());
    EXPECT_EQ(runWriter({settings.filePath(), QStringLiteral("WINDOW_KEY"), QStringLiteral("w"),
                         QStringLiteral("MAIN_BEFORE")}),
              QStringLiteral("1"));
    runWriter({settings.filePath(), QStringLiteral("SHARED"), QStringLiteral("window")});

    // The main instance writes again from its own copy, which never saw the window's writes.
    PrefService::setString(QStringLiteral("MAIN_AFTER"), QStringLiteral("2"));
    EXPECT_FALSE(PrefService::get(QStringLiteral("WINDOW_KEY")).isValid());
    EXPECT_EQ(PrefService::getString(QStringLiteral("SHARED")), QStringLiteral("main"));

    settings.reload();
    EXPECT_EQ(PrefService::getString(QStringLiteral("MAIN_BEFORE")), QStringLiteral("1"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("WINDOW_KEY")), QStringLiteral("w"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("MAIN_AFTER")), QStringLiteral("2"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("SHARED")), QStringLiteral("window"));
}

TEST(PrefService, ABurstOfWritesReachesTheFileOnceAfterTheDelay) {
    test::TemporarySettings settings;
    PrefService::resetForTesting();
    test::ManualTimerSource timers;
    PrefService::init(settings.filePath(), timers);

    for (int i = 0; i < 1000; ++i)
        PrefService::setInt(QStringLiteral("K") + QString::number(i % 10), i);
    EXPECT_EQ(PrefService::getInt(QStringLiteral("K9")), 999) << "visible before any write";
    EXPECT_EQ(timers.pendingCount(), 1u);
    timers.advance(PrefService::writeDelay - std::chrono::milliseconds(1));
    PrefService::awaitWrite();
    EXPECT_FALSE(QFileInfo::exists(settings.filePath()));
    timers.advance(std::chrono::milliseconds(1));
    PrefService::awaitWrite();
    ASSERT_TRUE(QFileInfo::exists(settings.filePath()));
    EXPECT_EQ(fileTexts(settings.filePath()).value(QStringLiteral("K9")), QStringLiteral("999"));
    EXPECT_EQ(fileTexts(settings.filePath()).size(), 10);

    // The next change starts the next delay.
    PrefService::remove(QStringLiteral("K0"));
    EXPECT_EQ(timers.pendingCount(), 1u);
    timers.advance(PrefService::writeDelay);
    PrefService::awaitWrite();
    EXPECT_FALSE(fileTexts(settings.filePath()).contains(QStringLiteral("K0")));
}

// The service over a file of its own, with its write delays on a manual clock and the failures it
// tells listed in `told`.
class PrefServiceWrites : public ::testing::Test {
protected:
    PrefServiceWrites() {
        PrefService::resetForTesting();
        PrefService::init(settings.filePath(), timers);
        PrefService::setWriteFailureListener(
            [this](const QString& notice) { told.append(notice); });
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    QStringList told;
};

// The file is written on a thread of its own: a write that waits, here for another instance's
// lock on the file, keeps neither the caller waiting nor the changes made meanwhile, which follow
// in a write of their own once it has ended; whatever is still pending then is written at exit.
TEST_F(PrefServiceWrites, AWriteThatWaitsKeepsNobodyWaitingAndTheWritesInOrder) {
    QLockFile otherInstance(settings.filePath() + QStringLiteral(".lock"));
    ASSERT_TRUE(otherInstance.tryLock(0));

    PrefService::setString(QStringLiteral("A"), QStringLiteral("1"));
    timers.advance(PrefService::writeDelay); // writes, once the lock is given up
    PrefService::setString(QStringLiteral("A"), QStringLiteral("2"));
    PrefService::setString(QStringLiteral("B"), QStringLiteral("2"));
    timers.advance(PrefService::writeDelay); // after that write
    EXPECT_EQ(PrefService::getString(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_FALSE(QFileInfo::exists(settings.filePath()));

    otherInstance.unlock();
    PrefService::awaitWrite();
    EXPECT_TRUE(told.isEmpty()) << told.value(0).toStdString();
    const QMap<QString, QString> written = fileTexts(settings.filePath());
    EXPECT_EQ(written.value(QStringLiteral("A")), QStringLiteral("\"2\""));
    EXPECT_EQ(written.value(QStringLiteral("B")), QStringLiteral("\"2\""));

    PrefService::setString(QStringLiteral("C"), QStringLiteral("3"));
    PrefService::resetForTesting(); // as at exit
    EXPECT_EQ(fileTexts(settings.filePath()).value(QStringLiteral("C")), QStringLiteral("\"3\""));
}

// A write on the writer's thread that fails is told as one the caller waited for: once per run of
// failures, its changes pending until a write succeeds, before those made since.
TEST_F(PrefServiceWrites, AFailedWriteOnTheWritersThreadIsToldAndItsChangesKept) {
    ASSERT_TRUE(settings.blockWrites());
    const test::WarningCollector log;

    PrefService::setString(QStringLiteral("A"), QStringLiteral("1"));
    timers.advance(PrefService::writeDelay);
    PrefService::setString(QStringLiteral("B"), QStringLiteral("2"));
    PrefService::awaitWrite();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(settings.filePath())) << told[0].toStdString();
    EXPECT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(PrefService::unwrittenNotice().has_value());

    ASSERT_TRUE(settings.unblockWrites());
    timers.advance(PrefService::writeDelay);
    PrefService::awaitWrite();
    EXPECT_FALSE(PrefService::unwrittenNotice().has_value());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(fileKeys(settings.filePath()), QStringList({"A", "B"}));
    const QMap<QString, QString> written = fileTexts(settings.filePath());
    EXPECT_EQ(written.value(QStringLiteral("A")), QStringLiteral("\"1\""));
    EXPECT_EQ(written.value(QStringLiteral("B")), QStringLiteral("\"2\""));
}

// A flush (at exit, before an export) waits for the write under way and takes its result first:
// the file then takes the changes in the order they were made, and a write that failed on the
// writer's thread is not answered as saved.
TEST_F(PrefServiceWrites, AFlushWaitsForTheWriteUnderWay) {
    {
        SCOPED_TRACE("a write that waits for another instance's lock");
        QLockFile otherInstance(settings.filePath() + QStringLiteral(".lock"));
        ASSERT_TRUE(otherInstance.tryLock(0));
        PrefService::setString(QStringLiteral("A"), QStringLiteral("1"));
        timers.advance(PrefService::writeDelay);
        PrefService::setString(QStringLiteral("A"), QStringLiteral("2"));
        otherInstance.unlock();
        EXPECT_TRUE(PrefService::flush());
        PrefService::awaitWrite(); // nothing is under way any more
        EXPECT_EQ(fileTexts(settings.filePath()).value(QStringLiteral("A")),
                  QStringLiteral("\"2\""));
    }
    {
        SCOPED_TRACE("a write that fails");
        const test::WarningCollector log;
        ASSERT_TRUE(settings.blockWrites());
        PrefService::setString(QStringLiteral("B"), QStringLiteral("3"));
        timers.advance(PrefService::writeDelay);
        EXPECT_FALSE(PrefService::flush());
        EXPECT_EQ(log.warnings().size(), 2) << "the write under way and the flush's own";
        EXPECT_EQ(told.size(), 1);
        EXPECT_TRUE(PrefService::unwrittenNotice().has_value());
        ASSERT_TRUE(settings.unblockWrites());
        EXPECT_TRUE(PrefService::flush());
        EXPECT_EQ(fileTexts(settings.filePath()).value(QStringLiteral("B")),
                  QStringLiteral("\"3\""));
    }
}

TEST(PrefService, AFileRemovedOrReplacedKeepsTheKeysThisInstanceHolds) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> meanwhile;
        QStringList expectedKeys; // sorted
        const char* valueOfA;
    };
    // A value another writer put in the file survives for keys this instance did not change
    // since; the keys it lacks come back.
    const QList<Case> cases = {
        {"removed", [](const QString& path) { QFile::remove(path); }, {"A", "B", "C"}, "1"},
        {"replaced",
         [](const QString& path) { writeAll(path, "{\"X\": 1, \"A\": 9}"); },
         {"A", "B", "C", "X"},
         "9"},
        {"damaged", [](const QString& path) { writeAll(path, "{\"X\": "); }, {"A", "B", "C"}, "1"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        test::TemporarySettings settings;
        PrefService::setInt(QStringLiteral("A"), 1);
        PrefService::setInt(QStringLiteral("B"), 2);
        ASSERT_TRUE(PrefService::flush());
        testCase.meanwhile(settings.filePath());
        PrefService::setInt(QStringLiteral("C"), 3);
        ASSERT_TRUE(PrefService::flush());

        const auto texts = fileTexts(settings.filePath());
        EXPECT_EQ(QStringList(texts.keyBegin(), texts.keyEnd()), testCase.expectedKeys);
        EXPECT_EQ(texts.value(QStringLiteral("A")), QString::fromLatin1(testCase.valueOfA));
        EXPECT_EQ(texts.value(QStringLiteral("C")), QStringLiteral("3"));
    }
}

TEST(PrefService, AFileNestedTooDeepIsKeptAsideAsCorrupt) {
    struct Case {
        int levels;
        bool accepted;
    };
    for (const Case& testCase :
         {Case{2, true}, Case{64, true}, Case{65, false}, Case{1'000'000, false}}) {
        SCOPED_TRACE(testCase.levels);
        test::TemporarySettings settings;
        const QByteArray text = nested(testCase.levels);
        writeAll(settings.filePath(), text);
        settings.reload();
        EXPECT_EQ(PrefService::startupProblem().has_value(), !testCase.accepted);
        EXPECT_EQ(PrefService::getInt(QStringLiteral("A")),
                  testCase.accepted ? std::optional<qint64>(1) : std::nullopt);
        if (!testCase.accepted) {
            EXPECT_TRUE(PrefService::startupProblem()->contains(QStringLiteral("nested deeper")));
            EXPECT_EQ(readAll(settings.filePath() + QStringLiteral(".corrupt")), text);
        }
    }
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
