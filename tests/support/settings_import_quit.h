#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace velmar::test {

// Runs tests/firmware/settings_import_quit_program (at SETTINGS_IMPORT_QUIT_PROGRAM, which the
// test program defines) on `settingsFile`: a program of its own that imports `files` as chosen
// from the menu ("menu") or dropped ("dropped") and quits through its event loop once they are
// read, and `unread` ones whose reads have not begun when it quits. The settings file is that
// program's while it runs: the caller writes what it holds first and binds its store to the file
// again after. Its exit code, or -1 when it did not end normally within the generous bound; what
// it wrote to its standard error is passed on.
inline int quitAfterReading(const QString& settingsFile, const QString& origin,
                            const QStringList& files, const QStringList& unread = {}) {
    QProcess program;
    program.start(QStringLiteral(SETTINGS_IMPORT_QUIT_PROGRAM),
                  QStringList{settingsFile, origin} + files +
                      (unread.isEmpty() ? QStringList() : QStringList{"--unread"} + unread));
    const bool ended = program.waitForFinished(120'000);
    const QByteArray errors = program.readAllStandardError();
    std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
    if (!ended) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

} // namespace velmar::test
