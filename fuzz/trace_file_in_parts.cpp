// A trace file's text read in pieces of a size the input chooses, as a file is read a megabyte at
// a time: lines cut anywhere between pieces read as the whole text reads them.
#include "fuzz_support.h"
#include "trace/trace_file_reader.h"

#include <algorithm>

namespace {

using velmar::TraceChunk;
using velmar::TraceFileReader;
using velmar::trace_file::Damage;

std::optional<TraceChunk> readInPieces(QByteArrayView text, qsizetype pieceSize,
                                       std::optional<Damage>& damage) {
    velmar::TraceRecordList list;
    TraceFileReader reader(list, {{QStringLiteral("1A0"), 0}, {QStringLiteral("21"), 1}});
    for (qsizetype at = 0; at < text.size(); at += pieceSize) {
        if (!reader.read(text.sliced(at, std::min(pieceSize, text.size() - at))))
            break;
    }
    if (!reader.finish(&damage))
        return std::nullopt;
    return std::move(list.records);
}

bool sameRecords(const std::optional<TraceChunk>& a, const std::optional<TraceChunk>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return std::ranges::equal(*a, *b, [](const auto& x, const auto& y) {
        return x.fields() == y.fields() && x.changeList() == y.changeList();
    });
}

bool sameDamage(const std::optional<Damage>& a, const std::optional<Damage>& b) {
    return a.has_value() == b.has_value() && (!a || a->text() == b->text());
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qsizetype pieceSize = 1 + velmar::fuzz::takeByte(data, size);
    const QByteArrayView text(data, qsizetype(size));
    std::optional<Damage> wholeDamage, piecesDamage;
    const auto whole = readInPieces(text, std::max<qsizetype>(text.size(), 1), wholeDamage);
    const auto pieces = readInPieces(text, pieceSize, piecesDamage);
    if (!sameRecords(whole, pieces) || !sameDamage(wholeDamage, piecesDamage))
        std::abort();
    return 0;
}
