/*
 * Checks how a broker's settings are packed into one text with slashes between host, port, user,
 * password and topic, and how they are taken apart again. The tests store a raw text or go through
 * MqttServerTag::write, then compare what read() returns, what the setting holds afterwards and
 * what stands in the file on disk. The setting is flushed before the file is read, so a search for
 * a clear password looks at current contents.
 */
#include "boxlink/mqtt_keys.h"
#include "boxlink/mqtt_server_tag.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

class MqttServerTagTest : public ::testing::Test {
protected:
    QByteArray settingsFile() const {
        PrefService::flush();
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void setTag(const QString& tag) {
        PrefService::setString(QString::fromLatin1(MQTT_SERVER_TAG), tag);
    }
    // A tag that was never stored reads like an empty one.
    static QString tag() {
        return PrefService::getString(QString::fromLatin1(MQTT_SERVER_TAG)).value_or(QString());
    }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
};

} // namespace

TEST_F(MqttServerTagTest, WithoutSlashTheDefaultBrokerIsASetting) {
    // The first round stores nothing, the second a text without a slash, which is not taken even
    // as a host name: both give the default broker.
    for (const QString& stored : {QString(), QStringLiteral("broker.example")}) {
        if (!stored.isEmpty())
            setTag(stored);
        const MqttBrokerSettings broker = MqttServerTag::read();
        EXPECT_EQ(broker.host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(broker.port, 1883);
        EXPECT_EQ(broker.topic, QStringLiteral("Room0"));
        EXPECT_FALSE(broker.usesLogin());
    }
    // Reading has also stored the default under its own key, where it can be changed; the next
    // read follows the new value.
    EXPECT_EQ(PrefService::getString(QString::fromLatin1(MQTT_DEFAULT_BROKER)),
              QStringLiteral("127.0.0.1"));
    PrefService::setString(QString::fromLatin1(MQTT_DEFAULT_BROKER), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(MqttServerTag::read().host, QStringLiteral("10.0.0.9"));
}

TEST_F(MqttServerTagTest, FieldsAreTakenByPosition) {
    struct Case {
        QString stored;
        QString host;
        int port;
        QString user;
        QString topic;
        bool login;
    };
    // Only the first four slashes separate fields, so h/1/u/p/a/b has the topic a/b. A port that
    // is no number becomes 0, a missing or empty topic becomes Room0, and a login needs both user
    // and password.
    const QList<Case> cases = {
        {QStringLiteral("h/1884///"),
         QStringLiteral("h"),
         1884,
         {},
         QStringLiteral("Room0"),
         false},
        {QStringLiteral("h/abc/u//t"), QStringLiteral("h"), 0, QStringLiteral("u"),
         QStringLiteral("t"), false},
        {QStringLiteral("h/1883"), QStringLiteral("h"), 1883, {}, QStringLiteral("Room0"), false},
        {QStringLiteral("h/1/u/p/a/b"), QStringLiteral("h"), 1, QStringLiteral("u"),
         QStringLiteral("a/b"), true},
    };
    for (const Case& c : cases) {
        setTag(c.stored);
        const MqttBrokerSettings broker = MqttServerTag::read();
        EXPECT_EQ(broker.host, c.host) << c.stored.toStdString();
        EXPECT_EQ(broker.port, c.port) << c.stored.toStdString();
        EXPECT_EQ(broker.user, c.user) << c.stored.toStdString();
        EXPECT_EQ(broker.topic, c.topic) << c.stored.toStdString();
        EXPECT_EQ(broker.usesLogin(), c.login) << c.stored.toStdString();
    }
}

TEST_F(MqttServerTagTest, PasswordIsNeverInTheSettingsFile) {
    // The slash inside the password is deliberate. Five fields after the split show that the
    // protected form contains none, so the topic keeps its place.
    const QString password = QStringLiteral("S3cr/t-pass");
    ASSERT_TRUE(MqttServerTag::write({QStringLiteral("broker.local"), 8883, QStringLiteral("ann"),
                                      password, QStringLiteral("Room9")}));
    EXPECT_FALSE(settingsFile().contains(password.toUtf8()));
    EXPECT_EQ(tag().split(u'/').size(), 5);
    EXPECT_TRUE(tag().startsWith(QStringLiteral("broker.local/8883/ann/vsec1:")));

    // Reloading makes the read below start from the stored form and not from values still in
    // memory.
    settings.reload();
    const MqttBrokerSettings broker = MqttServerTag::read();
    EXPECT_EQ(broker.password, password);
    EXPECT_EQ(broker.topic, QStringLiteral("Room9"));
    EXPECT_TRUE(broker.usesLogin());
}

TEST_F(MqttServerTagTest, ClearPasswordFromAnOlderFileIsProtectedOnRead) {
    setTag(QStringLiteral("broker.local/8883/ann/plainpw/"));
    // Proves that the clear password does reach the file, without which its absence after the read
    // would mean nothing.
    EXPECT_TRUE(settingsFile().contains("plainpw"));
    const MqttBrokerSettings broker = MqttServerTag::read();
    EXPECT_EQ(broker.password, QStringLiteral("plainpw"));
    EXPECT_EQ(broker.topic, QStringLiteral("Room0"));
    EXPECT_FALSE(settingsFile().contains("plainpw"));
    EXPECT_TRUE(tag().endsWith(u'/')) << "the empty topic stays empty";
    // The first read replaced the stored text; this one has to get the same password back from the
    // protected form.
    EXPECT_EQ(MqttServerTag::read().password, QStringLiteral("plainpw"));
}

TEST_F(MqttServerTagTest, FieldsThatCannotBeSplitAgainAreRefused) {
    setTag(QStringLiteral("kept/1/u//t"));
    // Stored as it is, the host a/b would shift the fields: a would be read as the host and b as
    // the port. The write is refused as a whole and the earlier tag stays.
    EXPECT_FALSE(MqttServerTag::write({QStringLiteral("a/b"), 1, {}, {}, {}}));
    EXPECT_FALSE(MqttServerTag::write({QStringLiteral("a"), 1, QStringLiteral("u/v"), {}, {}}));
    EXPECT_EQ(tag(), QStringLiteral("kept/1/u//t"));
}
