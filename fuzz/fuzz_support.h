#pragma once

#include "shell/pref_service.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace velmar::fuzz {

// What every target needs once per process: a core application (unless the target made an
// application of its own), a settings store on a file of its own, and quiet logging (the readers
// report bad input on the console, which would bury libFuzzer's own output). A fatal message
// still ends the run.
inline void initialise() {
    static int argc = 1;
    static char name[] = "velmar_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        static QCoreApplication application(argc, argv);
    static QTemporaryDir folder;
    PrefService::init(folder.filePath(QStringLiteral("settings.json")));
    // The store writes what is still pending when the application object goes, which may be
    // after the folder went (an application made before it goes after it) and would make the
    // folder again. Written at exit before the folder goes, nothing is left for that write.
    std::atexit([] { PrefService::flush(); });
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg)
            std::abort();
    });
}

// A file in the process's temporary folder, rewritten for every input.
inline QString writeInputFile(const QString& name, const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes the first byte of the input as a choice; zero when the input is empty.
inline uint8_t takeByte(const uint8_t*& data, size_t& size) {
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

} // namespace velmar::fuzz

#define VELMAR_FUZZ_INITIALISE                                                                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        velmar::fuzz::initialise();                                                                \
        return 0;                                                                                  \
    }
