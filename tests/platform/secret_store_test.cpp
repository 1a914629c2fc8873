/*
 * Checks the round trip of a secret through protect() and reveal(), and what happens to the key
 * file behind it. Each test has a temporary folder of its own, and the key lies in an `app` folder
 * beneath it that the tests do not create. The texts and key files are then damaged or exchanged
 * to see that the store refuses them and leaves a bad key file alone.
 */
#include "platform/secret_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmar;

namespace {

class SecretStoreTest : public ::testing::Test {
protected:
    QString keyPath(const QString& name = QStringLiteral("secret.key")) const {
        return _dir.filePath(QStringLiteral("app/") + name);
    }
    QTemporaryDir _dir;
};

} // namespace

TEST_F(SecretStoreTest, RoundTripWithoutClearTextOrSlash) {
    const SecretStore store(keyPath());
    for (const QString& secret : {QString(), QStringLiteral("pa/ss//wörd"), QString(500, u'x')}) {
        const auto protectedText = store.protect(secret);
        ASSERT_TRUE(protectedText);
        EXPECT_TRUE(SecretStore::isProtected(*protectedText));
        EXPECT_FALSE(protectedText->contains(u'/'));
        // An empty text is contained in any string, so the check for clear text makes sense only
        // for the other secrets.
        if (!secret.isEmpty()) {
            EXPECT_FALSE(protectedText->contains(secret));
        }
        EXPECT_EQ(store.reveal(*protectedText), secret);
    }
}

TEST_F(SecretStoreTest, KeyFileIsMadeOnceAndReadableByTheUserOnly) {
    const SecretStore store(keyPath());
    const auto first = store.protect(QStringLiteral("secret"));
    ASSERT_TRUE(first);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A second store on the same file (a new program instance) reads the same key.
    EXPECT_EQ(SecretStore(keyPath()).reveal(*first), QStringLiteral("secret"));
    EXPECT_NE(store.protect(QStringLiteral("secret")), first) << "a fresh nonce every time";
}

TEST_F(SecretStoreTest, ForeignDamagedOrClearTextsAreRefused) {
    const SecretStore store(keyPath());
    const QString protectedText = *store.protect(QStringLiteral("secret"));
    const SecretStore otherUser(keyPath(QStringLiteral("other.key")));
    // Makes other.key exist. The refusal that follows then comes from a different key, not from a
    // missing one.
    ASSERT_TRUE(otherUser.protect(QStringLiteral("x")));
    EXPECT_FALSE(otherUser.reveal(protectedText));

    QString flipped = protectedText;
    // The replacement always differs from the character it replaces: an 'A' becomes 'B', anything
    // else becomes 'A'.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(store.reveal(flipped));
    EXPECT_FALSE(store.reveal(QStringLiteral("secret")));
    // This text and the next carry the prefix, so they get past a check of the prefix alone.
    EXPECT_FALSE(store.reveal(QStringLiteral("vsec1:***")));
    EXPECT_FALSE(store.reveal(QStringLiteral("vsec1:")));
}

TEST_F(SecretStoreTest, DamagedKeyFileIsKeptNotReplaced) {
    const SecretStore store(keyPath());
    ASSERT_TRUE(store.protect(QStringLiteral("secret")));
    QFile key(keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    // Closing flushes the five bytes, so that protect() meets them on disk. It has to fail: a new
    // key in this place would overwrite whatever is left of the one that earlier texts need.
    key.close();
    EXPECT_FALSE(store.protect(QStringLiteral("secret")));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), QByteArray("short"));
}
