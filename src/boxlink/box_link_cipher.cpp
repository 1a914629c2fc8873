/*
 * Builds the link's AES-CBC object afresh on each boxLinkCipher() call, so a changed setting takes
 * effect with the next call. Both values come through readWithDefault(), and each is then checked
 * for its form before use.
 */
#include "boxlink/box_link_cipher.h"

#include "boxlink/box_link_keys.h"
#include "shell/pref_service.h"

#include <QDebug>

namespace velmar {

namespace {

constexpr auto DefaultKey = "gu62B969QGCVUemp";
constexpr auto DefaultIv = "A5DBCB2D932C2A8376BF47D14D713F99";

// The setting's text, with its default written when the key is absent or of another type.
QString readWithDefault(const char* key, const char* defaultValue) {
    if (const auto value = PrefService::getString(key))
        return *value;
    PrefService::setString(key, defaultValue);
    return defaultValue;
}

QByteArray keyBytes() {
    const QString text = readWithDefault(keys::BOX_LINK_KEY, DefaultKey);
    // Sixteen characters below 0x80 become exactly sixteen bytes in toLatin1(), one block, with no
    // character replaced.
    const bool valid =
        text.size() == AesCbc::BlockSize &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (valid)
        return text.toLatin1();
    qWarning() << "box link: the stored key is not 16 ASCII characters; the default applies";
    return DefaultKey;
}

QByteArray ivBytes() {
    const QString text = readWithDefault(keys::BOX_LINK_IV, DefaultIv);
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex() skips characters that are not hexadecimal, so 31 digits and one stray letter still
    // yield 16 bytes; turning the bytes back into text and comparing catches that.
    if (text.size() == 2 * AesCbc::BlockSize && bytes.size() == AesCbc::BlockSize &&
        bytes.toHex().compare(text.toLatin1(), Qt::CaseInsensitive) == 0)
        return bytes;
    qWarning() << "box link: the stored initialisation vector is not 32 hexadecimal digits; the "
                  "default applies";
    return QByteArray::fromHex(DefaultIv);
}

} // namespace

AesCbc boxLinkCipher() {
    return AesCbc(keyBytes(), ivBytes());
}

} // namespace velmar
