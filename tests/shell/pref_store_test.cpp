#include "shell/pref_store.h"
#include "support/warning_collector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// A store on a settings file of its own that starts with `content`, and the file as it is on
// disk; writes can be stopped by a plain file put where the folder is.
class PrefStoreFile : public ::testing::Test {
protected:
    QString folder() const { return _dir.filePath(QStringLiteral("settings")); }
    QString filePath() const { return folder() + QStringLiteral("/settings.json"); }

    void writeFile(const Json& content) {
        QDir().mkpath(folder());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(content.dump()));
    }

    // In the file's order: ordered JSON compares its members in order.
    Json fileContent() const {
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(file.readAll().toStdString());
    }

    void blockWrites() {
        ASSERT_TRUE(QDir().rename(folder(), folder() + QStringLiteral(".aside")));
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void unblockWrites() {
        ASSERT_TRUE(QFile::remove(folder()));
        ASSERT_TRUE(QDir().rename(folder() + QStringLiteral(".aside"), folder()));
    }

    // Takes what is pending and writes it while writes are stopped: the write fails.
    void writeAndFail(PrefStore& store) {
        std::optional<PrefStore::Changes> changes = store.takeChanges();
        ASSERT_TRUE(changes.has_value());
        blockWrites();
        const test::WarningCollector log;
        EXPECT_FALSE(store.finishWrite(*changes, store.writeChanges(*changes)));
        unblockWrites();
    }

private:
    QTemporaryDir _dir;
};

// A write that fails keeps its changes pending before those made while it was under way and
// after it: each key reaches the file with its last change, keys that stay keep their place and
// new ones follow in the order of their first change.
TEST_F(PrefStoreFile, ChangesOfAFailedWriteAndThoseMadeSinceReachTheFileInOrder) {
    writeFile({{"K1", 1}, {"K2", 2}, {"K3", 3}, {"K4", 4}});
    PrefStore store(filePath());
    ASSERT_FALSE(store.load().has_value());

    store.set(QStringLiteral("K1"), 10);
    store.remove(QStringLiteral("K2"));
    store.set(QStringLiteral("N1"), "a");
    store.set(QStringLiteral("N2"), "b");
    std::optional<PrefStore::Changes> underWay = store.takeChanges();
    ASSERT_TRUE(underWay.has_value());
    // While that write is under way.
    store.set(QStringLiteral("K1"), 11);
    store.set(QStringLiteral("K2"), 20); // removed, then set again
    store.remove(QStringLiteral("N1"));  // set, then removed
    store.remove(QStringLiteral("K4"));
    blockWrites();
    {
        const test::WarningCollector log;
        EXPECT_FALSE(store.finishWrite(*underWay, store.writeChanges(*underWay)));
    }
    unblockWrites();
    EXPECT_EQ(fileContent(), Json({{"K1", 1}, {"K2", 2}, {"K3", 3}, {"K4", 4}}));
    // After it failed.
    store.set(QStringLiteral("N3"), true);
    store.set(QStringLiteral("N2"), "c");

    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileContent(), Json({{"K1", 11}, {"K2", 20}, {"K3", 3}, {"N2", "c"}, {"N3", true}}));
    EXPECT_FALSE(store.hasPendingChanges());
}

// A clear made after a write was taken outlives that write's failure: the file then holds only
// what was set after the clear.
TEST_F(PrefStoreFile, AClearAfterAFailedWriteLeavesOnlyWhatFollowedIt) {
    writeFile({{"K1", 1}});
    PrefStore store(filePath());
    ASSERT_FALSE(store.load().has_value());
    store.set(QStringLiteral("A"), 1);
    std::optional<PrefStore::Changes> underWay = store.takeChanges();
    ASSERT_TRUE(underWay.has_value());
    store.clear();
    store.set(QStringLiteral("B"), 2);
    blockWrites();
    {
        const test::WarningCollector log;
        EXPECT_FALSE(store.finishWrite(*underWay, store.writeChanges(*underWay)));
    }
    unblockWrites();

    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileContent(), Json({{"B", 2}}));
}

// When another instance replaced the file, a write brings back every key this instance holds,
// as it holds it, whether the last write failed or not; a value it set aside or removed is not
// brought back.
TEST_F(PrefStoreFile, AReplacedFileGetsBackWhatThisInstanceHoldsAndNothingElse) {
    for (const bool lastWriteFailed : {false, true}) {
        SCOPED_TRACE(lastWriteFailed ? "after a failed write" : "after a write");
        writeFile({{"A", 1}, {"S", 2}, {"R", 3}});
        PrefStore store(filePath());
        ASSERT_FALSE(store.load().has_value());
        store.setAside(QStringLiteral("S"));
        store.remove(QStringLiteral("R"));
        store.set(QStringLiteral("N"), 4);
        if (lastWriteFailed)
            writeAndFail(store);
        else
            ASSERT_TRUE(store.flush());

        writeFile({{"X", 9}, {"A", 5}}); // another instance's
        store.set(QStringLiteral("M"), 6);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(fileContent(), Json({{"X", 9}, {"A", 5}, {"N", 4}, {"M", 6}}));
    }
}
