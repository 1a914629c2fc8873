#include "diagnostics/parameter_diagnose.h"

#include <algorithm>

namespace velmar::DataBlockLayout {

namespace {

bool isWholeByteSize(int size) {
    return size == 8 || size == 16 || size == 32;
}

// Walks a layout with the placing rules: the byte cursor and bit offset of each entry. Counted
// in 64 bits, so that no layout of int-sized entries wraps it.
class Cursor {
public:
    qint64 byte() const { return _byte; }
    int bit() const { return _bit; }
    void advance(int size) {
        const qint64 bits = qint64(_bit) + size;
        _byte += bits / 8;
        _bit = int(bits % 8);
    }

private:
    qint64 _byte = 0;
    int _bit = 0;
};

qint64 lowBits(qint64 value, int size) {
    return size >= 63 ? value : value & ((qint64(1) << size) - 1);
}

} // namespace

int entrySize(const QString& name) {
    QString rest = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
    const qsizetype sig = rest.lastIndexOf(QLatin1String("sig"));
    if (sig >= 0)
        rest = rest.mid(sig + 3);
    rest.remove(QLatin1Char(':'));
    bool ok = false;
    const int size = rest.toInt(&ok, 10);
    return ok && size > 0 ? size : 0;
}

QString layoutName(const QString& title) {
    return QString(title).remove(QLatin1Char(':'));
}

qint64 byteCount(const QStringList& layout) {
    Cursor cursor;
    for (const QString& name : layout)
        cursor.advance(entrySize(name));
    return cursor.byte();
}

bool tooLongFor(const QStringList& layout, const QString& lengthInBytes) {
    bool ok = false;
    qint64 length = lengthInBytes.toLongLong(&ok, 10);
    if (!ok)
        length = 0;
    qint64 bits = 0;
    for (const QString& name : layout)
        bits += entrySize(name);
    return length < bits / 8;
}

QList<quint8> pack(const QStringList& layout, const QList<DiagnoseParamerClass>& parameters) {
    QList<quint8> bytes(byteCount(layout), 0);
    Cursor cursor;
    for (qsizetype k = 0; k < layout.size() && k < parameters.size(); ++k) {
        const int size = entrySize(layout.at(k));
        const qint64 value = parameters.at(k).valueParameterDiagnose;
        const qint64 at = cursor.byte();
        if (isWholeByteSize(size)) {
            for (int i = 0; i < size / 8 && at + i < bytes.size(); ++i)
                bytes[at + i] = quint8(value >> (8 * i));
        } else if (size > 0 && at < bytes.size()) {
            bytes[at] = quint8(bytes[at] | ((value << cursor.bit()) & 0xFF));
        }
        cursor.advance(size);
    }
    return bytes;
}

QString hexText(const QList<quint8>& bytes) {
    QString text;
    text.reserve(bytes.size() * 2);
    for (quint8 byte : bytes)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

void unpack(const QList<int>& dataBytes, QStringList& layout,
            QList<DiagnoseParamerClass>& parameters) {
    const int count = int(dataBytes.size());
    auto byteAt = [&](qint64 index) {
        return index < count ? qint64(dataBytes.at(index) & 0xFF) : 0;
    };
    Cursor cursor;
    qsizetype entry = parameters.size();
    for (; entry < layout.size() && cursor.byte() < count; ++entry) {
        const int size = entrySize(layout.at(entry));
        qint64 value = 0;
        if (isWholeByteSize(size)) {
            for (int i = 0; i < size / 8; ++i)
                value |= byteAt(cursor.byte() + i) << (8 * i);
        } else if (size > 0) {
            value = lowBits(byteAt(cursor.byte()) >> cursor.bit(), size);
        }
        parameters.append({layoutName(layout.at(entry)) + QLatin1Char(':'), value});
        cursor.advance(size);
    }
    const bool usedBytes = cursor.byte() > 0;
    if (layout.isEmpty() || (entry >= layout.size() && usedBytes)) {
        for (qint64 at = cursor.byte(); at < count; ++at) {
            const QString position =
                QString::number(layout.size(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            const QString name = QStringLiteral("Byte%1_sig8").arg(position);
            layout.append(name);
            parameters.append({name + QLatin1Char(':'), byteAt(at)});
        }
    }
}

QString fileValueText(qint64 value, bool hex) {
    return hex ? QString::number(value, 16).toUpper() : QString::number(value);
}

QString fieldValueText(qint64 value, int size, bool hex) {
    if (!hex)
        return QString::number(value);
    // A value has at most 16 hex digits, whatever size a name claims.
    const int digits = std::clamp(size, 0, MAX_ENTRY_BITS) / 4;
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace velmar::DataBlockLayout
