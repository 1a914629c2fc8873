#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmar {

// Loads a dropped trace file into the trace sheet's bulk record stream: an empty list when a load
// starts, then the rows the trace-file reader made of the file, or [["stop"]] with the banner "file
// is corrupted" when the reader found the file damaged. The reader runs on a worker thread; several
// loads may run at once, each reporting when it is done. A file dropped while no bus model is
// loaded is not read.
class TraceFileLoader : public QObject {
    Q_OBJECT
public:
    // The trace's file reader: the rows of the file, nullopt for a damaged file. Runs on a worker
    // thread, so it must capture copies (the bus model) rather than the page's objects.
    using Reader = std::function<std::optional<QList<QStringList>>(const QString& path, bool hex,
                                                                   bool binary)>;
    // Whether a bus model is loaded, and a reader over a copy of it.
    using ReaderFactory = std::function<std::optional<Reader>()>;

    explicit TraceFileLoader(ReaderFactory readerOfLoadedModel, QObject* parent = nullptr);

    // Starts one load and returns at once.
    void load(const QString& path);

signals:
    void bulkRecords(const QList<QStringList>& rows);
    void errorBanner(const QString& text);
    // One load has put its last message on the stream.
    void loadFinished();

private:
    ReaderFactory _readerOfLoadedModel;
};

} // namespace velmar
