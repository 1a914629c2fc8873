/*
 * Finds fixed-size records in a byte buffer and converts setting text to and from its enciphered
 * form. The scan only reads the buffer and returns offsets into it, so the caller has to keep the
 * bytes and carry the tail into the next call. The cipher helpers fetch a new boxLinkCipher() on
 * each call, and nothing is kept between calls.
 */
#include "boxlink/can_message_handler.h"

#include "boxlink/box_link_cipher.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velmar {

namespace {

constexpr quint16 StartMarker = 0x090A;
constexpr quint16 EndMarker = 0x090D;

quint16 wordAt(const char* data) {
    return qFromLittleEndian<quint16>(data);
}

} // namespace

MessagesParseSeq CanMessageHandler::checkPatternInArray(QByteArrayView buffer,
                                                        const QList<qint64>& ids) {
    MessagesParseSeq result;
    const char* data = buffer.data();
    const qsizetype length = buffer.size();
    const qsizetype maxRecords = length / RecordSize;
    result.findedPosInBuffer.reserve(maxRecords);
    result.findedIdPos.reserve(maxRecords);
    result.int_ExternalMessagId.reserve(maxRecords);

    qsizetype endOfLastRecord = 0;
    qsizetype p = 0;
    while (p + RecordSize <= length) {
        // Both markers must match, since the start bytes may also occur inside a record's data; a
        // match then skips all 84 bytes, so records never overlap.
        if (wordAt(data + p) == StartMarker && wordAt(data + p + RecordSize - 2) == EndMarker) {
            const quint32 id = qFromLittleEndian<quint32>(data + p + 2);
            const auto found = std::find(ids.cbegin(), ids.cend(), qint64(id));
            result.findedPosInBuffer.append(p);
            // An identifier absent from ids is still reported, with -1, which keeps the three
            // lists the same length.
            result.findedIdPos.append(found == ids.cend() ? -1 : found - ids.cbegin());
            result.int_ExternalMessagId.append(id);
            p += RecordSize;
            endOfLastRecord = p;
        } else {
            // Slide to the next possible start marker.
            const void* next = std::memchr(data + p + 1, StartMarker & 0xFF,
                                           static_cast<size_t>(length - RecordSize - p));
            // The search covers p + 1 up to length - 84, the last offset where a record fits. With
            // 100 bytes and p at 0 it looks at offsets 1 to 16; finding nothing sets p to 17,
            // which ends the loop.
            p = next ? static_cast<const char*>(next) - data : length - RecordSize + 1;
        }
    }

    // Every start before length - 83 has been tried, so the tail never needs to reach further back.
    const qsizetype tail =
        std::max(endOfLastRecord, std::max<qsizetype>(0, length - (RecordSize - 1)));
    // With 200 bytes and one record at 10, the record ends at 94 but the tail starts at 117,
    // leaving 83 bytes. Two records filling 168 bytes leave no tail. An empty buffer reports rest
    // data at offset 0, as no record was found.
    result.bo_hasRestData = tail < length || result.findedPosInBuffer.isEmpty();
    result.int_RestDataLenght = tail;
    return result;
}

QByteArray CanMessageHandler::getEncryptedBuffer(const QByteArray& plain) {
    return boxLinkCipher().encryptBlocks(plain);
}

QString CanMessageHandler::getEncryptedStringCBC(const QString& text) {
    return QString::fromLatin1(boxLinkCipher().encryptPkcs7(text.toUtf8()).toBase64());
}

QString CanMessageHandler::getdecryptedString(const QString& text) {
    if (text.isEmpty())
        throw AesCbcError("empty enciphered text");
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The comparison rejects text with characters outside Latin-1, which toLatin1() would have
    // replaced.
    if (!decoded || QString::fromLatin1(text.toLatin1()) != text)
        throw AesCbcError("enciphered text is not Base64");
    const QByteArray plain = boxLinkCipher().decryptPkcs7(*decoded);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is assigned to a QString, so hasError() must come
    // after this line. Stateless makes a sequence cut off at the end an error instead of holding
    // it for a next call.
    QString clear = utf8(plain);
    if (utf8.hasError())
        throw AesCbcError("deciphered text is not UTF-8");
    return clear;
}

qint64 CanMessageHandler::buildmask(int n) {
    if (n < 0)
        throw std::invalid_argument("buildmask: negative bit count");
    // Shifting by 63 would reach the sign bit, so from there on the largest positive value stands
    // in; for 63 it is the exact mask. A count of 3 gives 7.
    if (n >= 63)
        return std::numeric_limits<qint64>::max();
    return (qint64(1) << n) - 1;
}

} // namespace velmar
