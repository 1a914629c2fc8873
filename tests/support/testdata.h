#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace velmar::test {

// The shared real-file suites (public DBC and LDF files) lie beside the repository, not in it.
// A clone without them still passes: the tests over them skip with a note.
inline QString testdataPath(const QString& relative) {
    return QStringLiteral(VELMAR_TESTDATA_DIR "/") + relative;
}

inline bool hasTestdata(const QString& relative) {
    return QDir().exists(testdataPath(relative));
}

} // namespace velmar::test

// Skips the current test when the shared test data at `relative` (a folder or a file) is absent.
#define VELMAR_SKIP_WITHOUT_TESTDATA(relative)                                                     \
    do {                                                                                           \
        if (!::velmar::test::hasTestdata(QStringLiteral(relative)))                                \
            GTEST_SKIP() << "The shared test data "                                                \
                         << qPrintable(::velmar::test::testdataPath(QStringLiteral(relative)))     \
                         << " is absent; the real-file suite is skipped.";                         \
    } while (false)
