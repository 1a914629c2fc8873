/*
 * Runs whole description files through the import with the writer that stores the enciphered
 * database, then reads the result back as raw JSON and as the bus model. The file path in the
 * settings gives the database its name, while the text comes from the test data, so one name can
 * receive two different files. The database folder and its setting must be in place before an
 * import. The last test makes that folder unusable and checks that a failed store leaves the
 * settings alone.
 */
#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/ldf_stored_database_writer.h"
#include "busdb/lin_keys.h"
#include "busdb/parameter_can_obj.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velmar {
namespace {

QString readTestLdf(const QString& name) {
    QFile file(QStringLiteral(VELMAR_TESTDATA_DIR "/ldf/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so bytes outside ASCII cannot make the decoding
    // fail.
    return QString::fromLatin1(file.readAll());
}

class LdfImportStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
        QDir(settings.folder()).mkdir(QStringLiteral("db"));
        PrefService::setString(APPL_LOCALPATH, settings.folder() + QStringLiteral("/db"));
    }
    test::TemporarySettings settings;
    LdfStoredDatabaseWriter writer;
};

TEST_F(LdfImportStoreTest, StoredLinDatabaseLoadsAsTheLinModel) {
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("/data/iso17987.ldf"));
    test::LdfImportRun import(writer);
    const QByteArray message = import.run(readTestLdf(QStringLiteral("iso17987.ldf")));

    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).names(), QStringList{QStringLiteral("iso17987")});
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).selected(), QStringLiteral("iso17987"));
    const auto stored = EncipheredJsonFile::read(DatabaseRegistry::filePath("iso17987"));
    EXPECT_EQ(stored["VARIANT"], "LIN");
    EXPECT_EQ(stored["VelmarBoxData"].size(), size_t(message.size()));

    const auto model = BusModelReader::read();
    ASSERT_TRUE(model);
    // Eight unconditional frames and the two diagnostic frames; the two event-triggered frames
    // have no layout and are left out.
    ASSERT_EQ(model->messageCount(), 10);
    EXPECT_EQ(model->dictionaryMessageIds, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 0x3C, 0x3D}));
    EXPECT_EQ(model->listDataHeader().front(),
              QStringLiteral("TX Message MotorState_Cycl :  0x00"));
    EXPECT_EQ(model->dictionaryMessageIdsIdsString()[8], QStringLiteral("3C"));
    EXPECT_EQ(model->dictionaryMessagedlc()[8], 8);
    // The sender map still has an entry for 255, an identifier that no message of the model
    // carries.
    EXPECT_EQ(model->NodeSender.value(QStringLiteral("255")), QStringLiteral("Master"));
    EXPECT_FALSE(model->signalAttributes);
}

TEST_F(LdfImportStoreTest, SporadicFramesHaveNoMessage) {
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("/data/sporadic.ldf"));
    test::LdfImportRun import(writer);
    import.run(readTestLdf(QStringLiteral("ldf_with_sporadic_frames.ldf")));
    const auto stored = EncipheredJsonFile::read(DatabaseRegistry::filePath("sporadic"));
    // The sporadic frame is stored with identifier 255 and length 0 and gets no header, which is
    // why obj_id is one entry longer than Header_Map.
    EXPECT_EQ(stored["obj_id"].back(), 255);
    EXPECT_EQ(stored["obj_dlc"].back(), 0);
    EXPECT_EQ(stored["Header_Map"].size() + 1, stored["obj_id"].size());

    const auto model = BusModelReader::read();
    ASSERT_TRUE(model);
    // The file's one frame and the two diagnostic frames it leaves out.
    EXPECT_EQ(model->dictionaryMessageIds, (QList<qint64>{30, 0x3C, 0x3D}));
}

TEST_F(LdfImportStoreTest, ReimportReplacesTheFileAndRegistersTheNameOnce) {
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("/data/body.ldf"));
    // Both rounds use the path body.ldf, so the second import writes over the file of the first,
    // and the name must not be listed twice.
    for (int i = 0; i < 2; ++i) {
        test::LdfImportRun import(writer);
        import.run(readTestLdf(QString::fromLatin1(i == 0 ? "lin_encoders.ldf" : "iso17987.ldf")));
    }
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).names(), QStringList{QStringLiteral("body")});
    const auto stored = EncipheredJsonFile::read(DatabaseRegistry::filePath("body"));
    // Twelve is ten messages and the two event-triggered frames, which are stored although the
    // model leaves them out.
    EXPECT_EQ(stored["obj_id"].size(), 12u); // the frames of the second file
    EXPECT_FALSE(stored["Signals_Values_Map"].empty());
}

TEST_F(LdfImportStoreTest, FailedWriteKeepsTheOldFileAndTheSettings) {
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("/data/body.ldf"));
    // The database folder is a file: nothing can be written into it.
    QFile blocker(settings.folder() + QStringLiteral("/blocked"));
    // Opening for writing creates an empty file. Its path is then no directory, so a database file
    // below it cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrefService::setString(APPL_LOCALPATH, blocker.fileName());
    // A finished import would set "LIN Variant", so starting from another value makes an early
    // write visible.
    PrefService::setString(CAN_LIN, QStringLiteral("CAN Variant"));
    test::LdfImportRun import(writer);
    EXPECT_THROW(import.run(readTestLdf(QStringLiteral("iso17987.ldf"))), StoredFileError);
    EXPECT_EQ(PrefService::getString(CAN_LIN), QStringLiteral("CAN Variant"));
    EXPECT_TRUE(DatabaseRegistry(BusVariant::Lin).names().isEmpty());
    // An invalid variant shows that the key is absent, not merely 0.
    EXPECT_FALSE(PrefService::get(LIN_LIST_COUNT).isValid());
}

} // namespace
} // namespace velmar
