#include "diagnostics/uds_block_editor.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "support/temporary_settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// A bound for the second instance, generous because a sanitized process starts slowly on a loaded
// machine; the waits end as soon as the line comes.
constexpr int PEER_WAIT_MS = 30000;

// Waits for the peer's output to hold `text` as a whole line.
bool waitForLine(QProcess& peer, QByteArray& output, const QByteArray& text) {
    return QTest::qWaitFor(
        [&] {
            output += peer.readAllStandardOutput();
            return output.split('\n').contains(text);
        },
        PEER_WAIT_MS);
}

// The main window's editor and a second instance's editor of the same entry keep in step through
// the service file: each one's save reloads the other at its watcher's next check, and neither
// reloads its own save. The checks are made at once rather than waited for.
TEST(EditorSyncTest, TwoInstancesOfOneEntryKeepInStep) {
    test::TemporarySettings settings;
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
    DiagnoseInstance instance;
    UdsBlockEditor editor(QStringLiteral("engine"), instance, {});
    ASSERT_TRUE(editor.open());
    EXPECT_TRUE(editor.watcher().watching());
    QSignalSpy reloads(&editor, &DataBlockEditor::entriesChanged);

    QProcess peer;
    PrefService::flush(); // as before any second instance starts: it reads the settings file
    peer.start(QStringLiteral(EDITOR_PEER_PROGRAM),
               {settings.filePath(), QStringLiteral("engine")});
    ASSERT_TRUE(peer.waitForStarted(PEER_WAIT_MS));
    QByteArray output;
    ASSERT_TRUE(waitForLine(peer, output, "entry0=255")) << output.constData();

    editor.editField(0, QStringLiteral("17"));
    editor.saveAllToDisc();
    peer.write("poll\n");
    ASSERT_TRUE(waitForLine(peer, output, "polled")) << output.constData();
    EXPECT_TRUE(output.split('\n').contains("entry0=17")) << output.constData();
    editor.watcher().poll();
    EXPECT_EQ(reloads.count(), 0); // its own save

    peer.write("set 42\n");
    ASSERT_TRUE(waitForLine(peer, output, "saved")) << output.constData();
    editor.watcher().poll();
    ASSERT_FALSE(reloads.isEmpty());
    EXPECT_EQ(editor.entries().first().valueParameterDiagnose, 42);

    peer.write("quit\n");
    EXPECT_TRUE(peer.waitForFinished(PEER_WAIT_MS));
}

} // namespace
} // namespace velmar
