#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace velmar {

// One box record found in the assembled bytes.
struct FoundRecord {
    qsizetype offset = 0;  // start of the record in the buffer
    int messageIndex = -1; // position of its identifier in the model's identifiers, or -1
    quint32 identifier = 0;
};

// Joins the received chunks and cuts the box records out of them with the box link's scanner.
// Records are handled as soon as 84 bytes are there, so the last record before a pause does not
// wait for the next chunk. The scanner keeps for the next chunk only bytes that can still begin a
// record, so the buffer never holds more than 83 bytes between chunks.
class BoxRecordAssembler {
public:
    using Handler = std::function<void(const QByteArray& buffer, const FoundRecord& record)>;

    // Appends `chunk` and hands every complete record to `handler`, in buffer order. `ids` are
    // the bus model's identifiers by message index.
    void append(const QByteArray& chunk, const QList<qint64>& ids, const Handler& handler);
    qsizetype pendingSize() const { return _pending.size(); }

private:
    QByteArray _pending;
};

} // namespace velmar
