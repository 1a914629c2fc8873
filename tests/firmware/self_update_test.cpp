// The check for a newer version against a local HTTP server: a signed program is written and
// started with its arguments, a tampered one is neither written nor started.
#include "firmware/self_update.h"

#include "firmware/self_update_keys.h"
#include "firmware/update_signature.h"
#include "shell/application_version.h"
#include "shell/pref_service.h"
#include "support/http_test_server.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <memory>

using namespace velmar;
using namespace velmar::test;
namespace uk = velmar::self_update_keys;

namespace {

// A fresh Ed25519 key pair of the test's own, standing in for the publisher's.
class TestPublisher {
public:
    TestPublisher() {
        // The context is needed only while the key is made. EVP_PKEY_keygen allocates the key into
        // _key, which must be null beforehand for that, and the destructor gives it back.
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestPublisher() { EVP_PKEY_free(_key); }

    QByteArray publicKeyPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, _key);
        char* data = nullptr;
        // The pointer handed out points into the BIO's own memory, so the bytes are copied into
        // the QByteArray before BIO_free releases them.
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }

    QByteArray sign(const QByteArray& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Ed25519 hashes inside the algorithm, so no digest is named here, and the whole message
        // goes through one EVP_DigestSign call instead of update and final steps.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, _key);
        QByteArray signature(64, '\0');
        // Goes in as the room in the buffer and comes back as the length written. An Ed25519
        // signature is 64 bytes, so the two agree.
        std::size_t size = 64;
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY* _key = nullptr;
};

// Builds the JSON by plain substitution without escaping, so version and link must hold no quotes
// or backslashes; base64 has neither. The three values go into one arg() call, so a percent sign
// inside one of them is not taken for another placeholder.
QByteArray document(const QString& version, const QString& link, const QByteArray& signature) {
    return QStringLiteral(R"({"version":"%1","description":["faster traces","new gauges"],)"
                          R"("VelmarLinkLinux":"%2","VelmarLinkLinuxSignature":"%3"})")
        .arg(version, link, QString::fromLatin1(signature.toBase64()))
        .toUtf8();
}

struct UpdateFixture : ::testing::Test {
    TemporarySettings settings;
    QTemporaryDir work;
    HttpTestServer server;
    TestPublisher publisher;
    QStringList questions;
    bool consent = true;
    QStringList openedFolders;
    QList<QStringList> started;
    // Declared after the members its callback uses: members are destroyed in reverse order, so the
    // callback's targets outlive the updater. The question is answered at once, inside the
    // callback, with whatever consent holds at that moment.
    SelfUpdate update{
        [this](const QString& title, const QStringList& notes, std::function<void(bool)> answer) {
            questions.append(title + '|' + notes.join('|'));
            answer(consent);
        }};
    // The program of a version: a script that writes its arguments next to itself, with the
    // version mark every build carries.
    static QByteArray programOf(const QString& version) {
        // printf repeats its format for each argument, so "-t -l 1000" is written with a blank
        // after each one, the last included. The file lands in the folder of the script itself,
        // whatever the working directory. The mark stands in a shell comment, so it does not
        // affect the run, and the version is joined to it at run time.
        return "#!/bin/sh\nprintf '%s ' \"$@\" > \"$(dirname \"$0\")/started.txt\"\n"
               "# velmar-program-version:" +
               version.toLatin1() + "\n";
    }

    // The updater already exists when these settings are written, and tests change them again
    // between checks, so the values count when a check runs, not when the updater is built.
    UpdateFixture() {
        PrefService::setString("APPL_WORK_LOCAL_PATH", work.path());
        PrefService::setString(uk::UPDATE_DOCUMENT_URL, server.url("/update/version.json"));
        PrefService::setString(uk::UPDATE_PUBLIC_KEY,
                               QString::fromLatin1(publisher.publicKeyPem()));
        // Records the folder instead of opening a file manager on the machine that runs the tests.
        update.setFolderOpener([this](const QString& folder) { openedFolders.append(folder); });
    }

    // The signature covers signedBytes while the server hands out served: equal arguments give a
    // genuine program, different ones a tampered download. The link is a bare file name, which has
    // to be resolved against the document's address to reach /update/velmar-linux.
    void publish(const QString& version, const QByteArray& served, const QByteArray& signedBytes,
                 bool withContentLength = true) {
        server.setFile("/update/version.json",
                       document(version, "velmar-linux", publisher.sign(signedBytes)));
        server.setFile("/update/velmar-linux", served, withContentLength);
    }

    // Runs one whole check. A failed ASSERT only leaves this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void check() {
        QSignalSpy finished(&update, &SelfUpdate::finished);
        update.updateVelmar();
        // A check can end inside updateVelmar, before any waiting. The count is looked at first
        // because wait() returns only for a further signal and would run out its 20 seconds.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(20000));
    }

    QString target(const QString& version) const {
        return SelfUpdate::targetPath(work.path(), version);
    }
};

} // namespace

TEST(SelfUpdateVersions, OnlyDigitsDotDigitsDotDigitsAndComparedPartByPart) {
    EXPECT_FALSE(application_version::isNewer("1.4.23", "1.4.23"));
    // Parts compare as numbers: 100 is greater than 23, although as text "100" sorts before "23".
    EXPECT_TRUE(application_version::isNewer("1.4.100", "1.4.23"));
    // The first part that differs decides: 10 against 9 settles it, and the 0 against 99 after it
    // no longer counts.
    EXPECT_TRUE(application_version::isNewer("1.10.0", "1.9.99"));
    EXPECT_TRUE(application_version::isNewer("1.5.0", "1.4.1000"));
    // A version with a part missing does not count as newer, nor is it filled up with a zero.
    EXPECT_FALSE(application_version::isNewer("1.4", "1.4.23"));
    // The version becomes part of a file name, so parse takes the whole text or nothing: path
    // parts, blanks, signs and a trailing line break each make it fail.
    for (const char* malformed :
         {"1.4", "1.4.23.1", "1.x.3", "../../1.2.3", "1.2.3/..", " 1.2.3", "1.2.-3", "1.2.3\n"})
        EXPECT_FALSE(application_version::parse(malformed)) << malformed;
    EXPECT_EQ(SelfUpdate::targetPath("/w", "1.5.0"), "/w/VelmarVersions/velmar_1_5_0");
}

TEST_F(UpdateFixture, ASignedProgramIsWrittenAndStartedWithItsArguments) {
    publish("1.5.0", programOf("1.5.0"), programOf("1.5.0"));
    QSignalSpy success(&update, &SelfUpdate::successBanner);
    // Records the call and then really starts the script, so the test also shows that the written
    // file can be executed.
    update.setProgramStarter([this](const QString& path, const QStringList& args) {
        started.append(QStringList{path} + args);
        return QProcess::startDetached(path, args);
    });
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(questions,
              QStringList{"New velmar Version 1.5.0 is available !!|faster traces|new gauges"});
    ASSERT_EQ(started.size(), 1);
    // The starter gets the path first, then the arguments, which the script's own output confirms
    // below.
    EXPECT_EQ(started[0], (QStringList{target("1.5.0"), "-t", "-l", "1000"}));
    const QString marker = work.filePath("VelmarVersions/started.txt");
    // The shell creates the file before it writes into it: wait for its text, looking afresh
    // each time (a file held open would keep showing the first look).
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 5000));
    QFile startedFile(marker);
    ASSERT_TRUE(startedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(startedFile.readAll(), "-t -l 1000 ");
    ASSERT_EQ(success.count(), 1);
    EXPECT_EQ(success.at(0).at(0).toString(), "installing   " + target("1.5.0"));
    EXPECT_EQ(openedFolders, QStringList{work.filePath("VelmarVersions")});
    EXPECT_FALSE(update.progress().flahStarted);
}

TEST_F(UpdateFixture, ATamperedProgramIsNeitherWrittenNorStarted) {
    // The extra line comes after an intact program, so the mark still says 1.5.0 and only the
    // signature tells the two apart.
    QByteArray tampered = programOf("1.5.0");
    tampered.append("rm -rf \"$HOME\"\n");
    publish("1.5.0", tampered, programOf("1.5.0"));
    QSignalSpy error(&update, &SelfUpdate::errorBanner);
    update.setProgramStarter([this](const QString& path, const QStringList& args) {
        started.append(QStringList{path} + args);
        return false;
    });
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(target("1.5.0")));
    ASSERT_EQ(error.count(), 1);
    EXPECT_TRUE(error.at(0).at(0).toString().contains("not signed"));
    EXPECT_FALSE(update.progress().flahStarted);

    // The key built in is not the test's: a genuine signature under another key fails too.
    PrefService::setString(uk::UPDATE_PUBLIC_KEY, QString());
    publish("1.5.0", programOf("1.5.0"), programOf("1.5.0"));
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_TRUE(started.isEmpty());
    // The spy lives through both checks, so the count is one banner for each.
    EXPECT_EQ(error.count(), 2);
}

TEST_F(UpdateFixture, NoNewerVersionOrNoConsentDownloadsNothing) {
    update.setProgramStarter([this](const QString& path, const QStringList& args) {
        started.append(QStringList{path} + args);
        return true;
    });
    QSignalSpy info(&update, &SelfUpdate::infoBanner);
    // The offered version equals the running one, 1.4.23, so the check ends without a question.
    publish("1.4.23", programOf("1.4.23"), programOf("1.4.23"));
    ASSERT_NO_FATAL_FAILURE(check());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "There are currently no updates available");
    EXPECT_TRUE(questions.isEmpty());

    consent = false;
    // 1.4.100 is newer, so this time the question is asked, and the refusal is what stops the
    // check.
    publish("1.4.100", programOf("1.4.100"), programOf("1.4.100"));
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(questions.size(), 1);
    // Not even the folder for downloads is made before consent.
    EXPECT_FALSE(QDir(work.filePath("VelmarVersions")).exists());
    // The server's list runs on over both checks: two reads of the document and no request for the
    // program.
    EXPECT_EQ(server.requests(), (QStringList{"/update/version.json", "/update/version.json"}));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdateFixture, AMalformedVersionEndsTheCheckBeforeAnyPathIsBuilt) {
    QSignalSpy error(&update, &SelfUpdate::errorBanner);
    // The text starts like a high version: a parser that stopped after 9.9.9 would offer it, and
    // the rest would lead the target path out of its folder.
    publish("9.9.9/../../evil", programOf("9.9.9/../../evil"), programOf("9.9.9/../../evil"));
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(error.count(), 1);
    // The one request is for the document itself; the program is not fetched.
    EXPECT_EQ(server.requests().size(), 1);
}

// Without an http(s) address nothing is fetched, and the banner tells where the address is set,
// in the settings page's words rather than the setting's key.
TEST_F(UpdateFixture, WithoutAnAddressTheBannerNamesWhereItIsSet) {
    for (const QString& address : {QString(), QStringLiteral("ftp://example.com/version.json")}) {
        PrefService::setString(uk::UPDATE_DOCUMENT_URL, address);
        // A new spy in each round keeps the expected count at one.
        QSignalSpy error(&update, &SelfUpdate::errorBanner);
        ASSERT_NO_FATAL_FAILURE(check());
        ASSERT_EQ(error.count(), 1) << address.toStdString();
        const QString text = error.first().first().toString();
        EXPECT_TRUE(text.contains("\"Update document\" under Tools on the settings page"))
            << text.toStdString();
        EXPECT_FALSE(text.contains(uk::UPDATE_DOCUMENT_URL)) << text.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// The document is a few hundred bytes: a larger one is refused, served with or without its length.
TEST_F(UpdateFixture, ADocumentLargerThanItsCapIsRefused) {
    // 80 * 1024 is 81,920 bytes, above the cap of 65,536 before the rest of the document is added.
    const QByteArray notes(80 * 1024, 'x');
    const QByteArray large =
        R"({"version":"2.0.0","description":[")" + notes +
        R"("],"VelmarLinkLinux":"velmar-linux","VelmarLinkLinuxSignature":""})";
    // Without the header no size is announced, so a look at the announced length alone would let
    // the second round through.
    for (const bool withContentLength : {true, false}) {
        SCOPED_TRACE(withContentLength);
        QSignalSpy error(&update, &SelfUpdate::errorBanner);
        server.setFile("/update/version.json", large, withContentLength);
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_TRUE(questions.isEmpty());
        ASSERT_EQ(error.count(), 1);
        EXPECT_TRUE(error.first().first().toString().contains(QStringLiteral("larger than")));
    }

    QString problem;
    // The reader enforces the cap on its own too, when it is handed the bytes directly without a
    // download.
    EXPECT_FALSE(UpdateDocument::read(large, QUrl("https://example.org/v.json"), &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("larger than 65,536 bytes")));
}

TEST_F(UpdateFixture, AResponseWithoutContentLengthStillInstalls) {
    publish("2.0.0", programOf("2.0.0"), programOf("2.0.0"), false);
    update.setProgramStarter([this](const QString& path, const QStringList& args) {
        started.append(QStringList{path} + args);
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(check());
    ASSERT_EQ(started.size(), 1);
    QFile written(target("2.0.0"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Comparing all the bytes shows that a download of unannounced length is not cut short.
    EXPECT_EQ(written.readAll(), programOf("2.0.0"));
}

// The document is not signed: a signed program of an older version, offered as a newer one, is
// refused by the version marked in it.
TEST_F(UpdateFixture, ASignedProgramNotNewerThanTheRunningOneIsRefused) {
    update.setProgramStarter([this](const QString& path, const QStringList& args) {
        started.append(QStringList{path} + args);
        return true;
    });
    const QByteArray unmarked = "#!/bin/sh\nexit 0\n";
    // The first mark matches the offer, but a second, different one makes the program's version
    // ambiguous.
    const QByteArray twoVersions = programOf("1.5.0") + programOf("1.4.22");
    for (const QByteArray& served :
         {programOf("1.4.22"), programOf("1.4.23"), programOf("1.6.0"), unmarked, twoVersions}) {
        SCOPED_TRACE(served.toStdString());
        QSignalSpy error(&update, &SelfUpdate::errorBanner);
        // Each program is signed as served, so the signature holds and the mark alone decides. It
        // must equal the offer: 1.6.0 is newer than the running version and is still refused,
        // because 1.5.0 was offered.
        publish("1.5.0", served, served);
        ASSERT_NO_FATAL_FAILURE(check());
        ASSERT_EQ(error.count(), 1);
        EXPECT_TRUE(error.at(0).at(0).toString().contains("not the offered 1.5.0"))
            << error.at(0).at(0).toString().toStdString();
        EXPECT_FALSE(QFile::exists(target("1.5.0")));
    }
    EXPECT_TRUE(started.isEmpty());
}

TEST(SelfUpdateVersions, EveryBuildCarriesItsVersionMark) {
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    EXPECT_EQ(application_version::markedVersion(self.readAll()), QStringLiteral("1.4.23"));
    // A mark with no version after it yields nothing, so this literal does not disturb the reading
    // of the test program above.
    EXPECT_EQ(application_version::markedVersion("velmar-program-version:"), std::nullopt);
    // Made at run time: a version after the mark in a literal would mark this test program too.
    const QByteArray mark = QByteArray("velmar-program-") + "version:";
    EXPECT_EQ(application_version::markedVersion("x " + mark + "2.0.1\0y"),
              QStringLiteral("2.0.1"));
    // The same version marked twice is no contradiction; two different ones, as below, give no
    // version at all.
    EXPECT_EQ(application_version::markedVersion(mark + "2.0.1 " + mark + "2.0.1"),
              QStringLiteral("2.0.1"));
    EXPECT_EQ(application_version::markedVersion(mark + "2.0.1 " + mark + "2.0.2"), std::nullopt);
}

TEST(UpdateSignatureCheck, MalformedKeysAndSignaturesAreRefused) {
    TestPublisher publisher;
    const QByteArray signature = publisher.sign("data");
    // The untouched case comes first, so each refusal below is down to the one argument that
    // differs: a signature one byte short, a key that is not PEM, and a key other than the
    // signer's.
    EXPECT_TRUE(UpdateSignature::verify("data", signature, publisher.publicKeyPem()));
    EXPECT_FALSE(UpdateSignature::verify("data", signature.left(63), publisher.publicKeyPem()));
    EXPECT_FALSE(UpdateSignature::verify("data", signature, "not a key"));
    EXPECT_FALSE(UpdateSignature::verify("data", signature, uk::UPDATE_PUBLIC_KEY_DEFAULT));
}
