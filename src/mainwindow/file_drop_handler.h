#pragma once

#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmar {

// What a dropped file can lead to. The main page fills these with its imports, its firmware
// flow, its settings transfer and the trace sheet's loader; each asynchronous step calls `done`
// once when it has ended, whatever its outcome.
struct DropActions {
    using Done = std::function<void()>;

    // The LDF and DBC imports (parse_ldf, parse_dbc with the path as a path).
    std::function<void(const QString& path, Done done)> parse_ldf;
    std::function<void(const QString& path, Done done)> parse_dbc;
    // The ARXML conversion (buildWaitDialog2): the DBC files made, empty when it failed.
    std::function<void(const QString& path, std::function<void(const QStringList&)> converted)>
        buildWaitDialog2;
    // The choice among several DBC files (openMultipledbc); nullopt when closed without one.
    std::function<std::optional<QString>(const QStringList& paths)> openMultipledbc;
    // Firmware images: an ".esf" is deciphered and sent (false, with nothing done, without a box
    // port); a ".bin" is signed and its signed copy sent.
    std::function<bool(const QString& path)> flashEsfImage;
    std::function<void(const QString& path, Done done)> flashBinImage;
    // The settings import of a dropped file; `done` learns whether it ended as it should.
    std::function<void(const QString& path, std::function<void(bool)> done)> importSettings;
    // Whether the box has greeted (boClientConnected): settings load only then.
    std::function<bool()> boxGreeted;
    // Starts loading a trace file into the trace sheet; not waited for.
    std::function<void(const QString& path)> loadTraceFile;
    std::function<void(const QString& text, int milliseconds)> showToast;
};

// The main page's drop target: the dropped files are handled one after the other by their
// extension (compared exactly, case included), each import awaited before the next file. A bus
// database import or an ".esf" transfer ends the handling of its drop. A drop that arrives while
// another is being handled waits for it. While the handler is held (an import's summary waits to
// be read), no next file is taken: the files wait until every hold is released.
class FileDropHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int TOAST_MS = 7000;

    explicit FileDropHandler(DropActions actions, QObject* parent = nullptr);

    void onFilesDropped(const QStringList& paths);
    bool isBusy() const { return _busy; }
    // Holds counted: each hold() is ended by one release().
    void hold();
    void release();
    // The dropped files not yet handled, the rest of the drop being handled and the drops after
    // it, which the handler then forgets: its page goes before it takes them.
    QStringList takeWaiting();

    // The part of the file name from its last "." on; empty without one.
    static QString extensionOf(const QString& path);

signals:
    // The files of one drop have been handled.
    void dropHandled();

private:
    void next();
    void endDrop();
    void importConverted(const QStringList& dbcPaths);

    DropActions _actions;
    QQueue<QStringList> _drops;
    QStringList _files;
    bool _busy = false;
    int _holds = 0;
    // A next file waits for the holds to end.
    bool _waitsForRelease = false;
};

} // namespace velmar
