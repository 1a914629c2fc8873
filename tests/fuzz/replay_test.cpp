// The replay program runs each input of a fuzz target in a child process of its own: however many
// inputs a target's seeds and regressions come to, each passes as it would alone, and nothing that
// a child or the program made stays in the temporary folder.
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// More inputs than there are temporary names for children forked with the same random state:
// Qt tries 256 names for a temporary folder.
constexpr int INPUTS = 300;

// A target whose every input makes a temporary folder (for the file it reads).
constexpr auto TARGET = "service_file";

TEST(FuzzReplay, ManyInputsPassAndLeaveNothingInTheTemporaryFolder) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QDir inputs(work.filePath(QStringLiteral("inputs")));
    const QDir temporary(work.filePath(QStringLiteral("temporary")));
    ASSERT_TRUE(inputs.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(temporary.mkpath(QStringLiteral(".")));
    const QString seed = QStringLiteral(VELMAR_SOURCE_DIR "/fuzz/corpus/%1/uds.json").arg(TARGET);
    for (int i = 0; i < INPUTS; ++i)
        ASSERT_TRUE(QFile::copy(
            seed, inputs.filePath(QStringLiteral("%1.json").arg(i, 3, 10, QLatin1Char('0')))));

    QProcess replay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    replay.setProcessEnvironment(environment);
    replay.start(QStringLiteral(FUZZ_REPLAY), {QLatin1String(TARGET), inputs.path()});
    // Far beyond the few seconds it takes on a loaded machine: a replay that takes this long
    // has hung.
    const bool ended = replay.waitForFinished(240'000);
    EXPECT_TRUE(ended) << "the replay did not end";
    if (!ended) {
        replay.kill();
        replay.waitForFinished();
    }
    const QString out = QString::fromLocal8Bit(replay.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(replay.readAllStandardError());
    EXPECT_EQ(replay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replay.exitCode(), 0) << err.right(2000).toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("%1: %2 inputs ran, 0 failed").arg(TARGET).arg(INPUTS));

    const QStringList left =
        temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty())
        << left.size() << " left, the first "
        << left.first(std::min<qsizetype>(left.size(), 3)).join(u' ').toStdString();
}

} // namespace
