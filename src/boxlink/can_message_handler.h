#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace velmar {

// The records that checkPatternInArray found in a buffer. The three lists run in parallel:
// entry i of each belongs to the i-th record found.
struct MessagesParseSeq {
    QList<qsizetype> findedPosInBuffer;  // start offset of every record
    QList<qsizetype> findedIdPos;        // message index of its identifier in the bus model, or -1
    bool bo_hasRestData = false;         // a tail is to be carried over to the next chunk
    qsizetype int_RestDataLenght = 0;    // offset where that tail begins
    QList<quint32> int_ExternalMessagId; // identifier of every record
};

// Helpers of the box link for the records from the box and the enciphered setting text.
class CanMessageHandler {
public:
    // Size and markers of a BoxRecord: bytes 0-1 are 0A 09, bytes 82-83 are 0D 09.
    static constexpr qsizetype RecordSize = 84;

    // Finds the box records in `buffer`, joined from the received chunks, and maps each
    // identifier to the position of its first occurrence in `ids` (the bus model's identifiers).
    // The tail to carry over starts after the last record found, but never more than 83 bytes
    // before the end: earlier bytes were all tried as record starts, so a stream of junk cannot
    // make the carried buffer grow.
    static MessagesParseSeq checkPatternInArray(QByteArrayView buffer, const QList<qint64>& ids);

    // AES-128-CBC under the box-link key from the box-link vector, without fill; the length must
    // be whole 16-byte blocks.
    static QByteArray getEncryptedBuffer(const QByteArray& plain);
    // The stored form of a protected setting text: Base64 of AES-128-CBC with PKCS#7 fill over
    // its UTF-8 bytes, under the box-link key and vector.
    static QString getEncryptedStringCBC(const QString& text);
    // The clear text of getEncryptedStringCBC's form. Throws AesCbcError when the text is empty,
    // not Base64, not whole blocks with a valid fill, or not UTF-8.
    static QString getdecryptedString(const QString& text);

    // The mask of the n lowest bits; for n of 64 or more the largest positive 64-bit value.
    // Throws std::invalid_argument for a negative n.
    static qint64 buildmask(int n);
};

} // namespace velmar
