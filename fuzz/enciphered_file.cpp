// Whole enciphered stored files: a text enciphered under the system's file password, the
// container perhaps cut or damaged, read back by the file reader in full and by members. A text
// that deciphers is read as nlohmann reads it, and reading by members keeps exactly those members.
#include "busdb/enciphered_json_file.h"
#include "busdb/file_password.h"
#include "fuzz_support.h"
#include "platform/aes_crypt.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <functional>

namespace {

using velmar::EncipheredJsonFile;
using velmar::StoredFileError;
using Json = nlohmann::ordered_json;

std::optional<Json> readOrNothing(const std::function<Json()>& read) {
    try {
        return read();
    } catch (const StoredFileError&) {
        return std::nullopt;
    }
}

// What readMembers must give: the object with only the named members, in the object's order.
Json onlyMembers(const Json& whole, std::span<const std::string_view> members) {
    if (!whole.is_object())
        return whole;
    Json kept = Json::object();
    for (const auto& [key, value] : whole.items()) {
        if (std::ranges::find(members, std::string_view(key)) != members.end())
            kept[key] = value;
    }
    return kept;
}

void checkReaders(const QString& path, const QByteArray& plain, const std::string& member) {
    const std::optional<Json> whole = readOrNothing([&] { return EncipheredJsonFile::read(path); });

    std::string converted;
    const std::string_view text = EncipheredJsonFile::utf8Text(plain, converted);
    const Json reference = Json::parse(text, nullptr, false);
    if (whole.has_value() == reference.is_discarded())
        std::abort();
    if (whole && *whole != reference)
        std::abort();

    std::vector<std::string_view> members{member};
    if (whole && whole->is_object() && !whole->empty())
        members.push_back(whole->begin().key());
    const std::optional<Json> some =
        readOrNothing([&] { return EncipheredJsonFile::readMembers(path, members); });
    if (some.has_value() != whole.has_value())
        std::abort();
    if (some && *some != onlyMembers(*whole, members))
        std::abort();
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int shape = input.ConsumeIntegralInRange(0, 2);
    const size_t cut = input.ConsumeIntegral<uint16_t>();
    const std::string member = input.ConsumeRandomLengthString(16);
    const QByteArray content = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const QString path = velmar::fuzz::writeInputFile(QStringLiteral("stored.json"), nullptr, 0);
    if (shape == 0) {
        // The whole file from the input.
        velmar::fuzz::writeInputFile(QStringLiteral("stored.json"),
                                     reinterpret_cast<const uint8_t*>(content.constData()),
                                     size_t(content.size()));
        readOrNothing([&] { return EncipheredJsonFile::read(path); });
        return 0;
    }
    // Written as the system writes it, without the renaming step's disk flush, which would bound
    // the run to a few inputs a second.
    const QByteArray written =
        velmar::AesCrypt::encrypt(content, velmar::filePassword(), QStringLiteral("velmar_fuzz"));
    velmar::fuzz::writeInputFile(QStringLiteral("stored.json"),
                                 reinterpret_cast<const uint8_t*>(written.constData()),
                                 size_t(written.size()));
    if (shape == 1) {
        if (EncipheredJsonFile::readPlain(path) != content)
            std::abort();
        checkReaders(path, content, member);
        return 0;
    }
    // A container cut short or with one byte changed: refused or read, never a crash.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        std::abort();
    QByteArray container = file.readAll();
    if (cut & 1)
        container.truncate(qsizetype(cut / 2 % (container.size() + 1)));
    else
        container[qsizetype(cut / 2 % container.size())] ^= char(cut >> 8 | 1);
    file.resize(0);
    file.seek(0);
    file.write(container);
    file.close();
    readOrNothing([&] { return EncipheredJsonFile::read(path); });
    return 0;
}
