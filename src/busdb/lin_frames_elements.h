#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace velmar {

// Names in layout order, each with one number (a bit offset or a width); keys are unique.
class LdfLayoutMap {
public:
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    qsizetype indexOf(const QString& key) const {
        for (qsizetype i = 0; i < _entries.size(); ++i) {
            if (_entries[i].first == key)
                return i;
        }
        return -1;
    }
    void put(const QString& key, qint64 value) {
        const qsizetype i = indexOf(key);
        if (i >= 0)
            _entries[i].second = value;
        else
            _entries.append({key, value});
    }
    qint64 value(const QString& key) const {
        const qsizetype i = indexOf(key);
        return i < 0 ? 0 : _entries[i].second;
    }
    const QList<std::pair<QString, qint64>>& entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool operator==(const LdfLayoutMap&) const = default;

private:
    QList<std::pair<QString, qint64>> _entries;
};

// One frame of an LDF: unconditional and diagnostic frames carry their signal layout; event-
// triggered and sporadic frames only their name, identifier and associated frame positions.
struct LinFramesElements {
    QString name;
    // Delay in ms of the first schedule entry that names the frame.
    std::optional<qint64> cycleTime;
    std::optional<qint64> frameId;
    std::optional<QString> publisher;
    std::optional<QString> subscriber;
    std::optional<qint64> length;
    // 0 when the tool sends the frame's response, 1 when another node does.
    std::optional<qint64> direction;
    // Diagnostic frames: the configured NAD of the diagnostic slave node as hexadecimal digits.
    QString configNAD;
    // Per layout entry: a signal's bit offset; a reserved entry or a part of a 64-bit signal to
    // its width.
    std::optional<LdfLayoutMap> signalOffsets;
    std::optional<LdfLayoutMap> signalSizes;
    // Event-triggered and sporadic frames: the positions of their associated frames (-1: none).
    QList<qint64> specialFrameName;
    QList<qint64> signalInitValues;
    qint64 totalInit = 0;
    std::optional<QByteArray> initBytes;
};

// Frame types of the box's frame table.
inline constexpr qint64 LIN_FRAME_UNCONDITIONAL = 0;
inline constexpr qint64 LIN_FRAME_EVENT_TRIGGERED = 1;
inline constexpr qint64 LIN_FRAME_SPORADIC = 16;
inline constexpr qint64 LIN_FRAME_DIAGNOSTIC = 17;

// The descriptor of one frame in the box's frame table (six one-byte fields and eight data bytes).
struct lin_frame_struct {
    std::optional<QString> name;
    qint64 frm_type = LIN_FRAME_UNCONDITIONAL;
    std::optional<qint64> length;
    // 1 when the tool answers the frame header, 16 when another node does.
    qint64 frm_response = 1;
    std::optional<qint64> dataOffset;
    qint64 flag_offset = 0;
    std::optional<qint64> flagBytes;
    std::array<std::uint8_t, 8> frame_data{};
};

} // namespace velmar
