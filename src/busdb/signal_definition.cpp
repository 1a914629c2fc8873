#include "busdb/signal_definition.h"

#include <bit>

namespace velmar {

namespace {

bool bitAt(QByteArrayView data, qint64 position) {
    if (position < 0 || position >= qint64(data.size()) * 8)
        return false;
    return (static_cast<unsigned char>(data[position / 8]) >> (position % 8)) & 1;
}

bool hasNumberAfter(QStringView name, QLatin1StringView prefix) {
    if (name.size() <= prefix.size() || !name.startsWith(prefix))
        return false;
    for (const QChar c : name.mid(prefix.size()))
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

bool isFillerName(QStringView name) {
    return hasNumberAfter(name, dbcFillerName) || hasNumberAfter(name, ldfFillerName);
}

bool fitsFrame(qint64 startBit, qint64 length, bool bigEndian, qint64 frameBits) {
    if (startBit < 0 || length < 0 || startBit >= frameBits)
        return false;
    // A big-endian signal runs from its start bit down to bit 0 of its byte, then on from bit 7
    // of the next byte: counted that way from the first byte's bit 7, its bits are consecutive.
    const qint64 first = bigEndian ? startBit / 8 * 8 + 7 - startBit % 8 : startBit;
    return length <= frameBits - first;
}

quint64 SignalDefinition::rawBits(QByteArrayView data) const {
    const qint64 bits = std::min<qint64>(std::max<qint64>(length, 0), 64);
    quint64 value = 0;
    if (byteOrder == ByteOrder::LittleEndian) {
        for (qint64 k = 0; k < bits; ++k)
            if (bitAt(data, startBit + k))
                value |= quint64(1) << k;
        return value;
    }
    // Motorola: the start bit is the most significant bit; the next bit is the one below it in
    // the same byte, or bit 7 of the following byte after bit 0.
    qint64 position = startBit;
    for (qint64 k = 0; k < bits; ++k) {
        value = (value << 1) | (bitAt(data, position) ? 1 : 0);
        position = position % 8 == 0 ? position + 15 : position - 1;
    }
    return value;
}

SignalDefinition::RawValue SignalDefinition::rawValue(QByteArrayView data) const {
    const quint64 bits = rawBits(data);
    if (!isSigned)
        return bits;
    if (length <= 0 || length >= 64)
        return qint64(bits);
    const quint64 signBit = quint64(1) << (length - 1);
    return qint64((bits ^ signBit) - signBit);
}

double SignalDefinition::physicalValue(QByteArrayView data) const {
    if (valueType == ValueType::Float)
        return double(std::bit_cast<float>(quint32(rawBits(data)))) * factor + offset;
    if (valueType == ValueType::Double)
        return std::bit_cast<double>(rawBits(data)) * factor + offset;
    return std::visit([](auto raw) { return double(raw); }, rawValue(data)) * factor + offset;
}

} // namespace velmar
