// A trace file's text, read as one run of lines; and read again with a blank before every line's
// data field, which keeps each line as texts: both read as the same records, whatever lines the
// reader holds as numbers.
#include "fuzz_support.h"
#include "trace/trace_file_format.h"

#include <algorithm>

namespace {

using velmar::TraceChunk;
using velmar::trace_file::Damage;

// `text` with a blank after the second "/" of every line, but for header lines and a first line
// that names the LIN fields, whose texts the blank would change.
QByteArray withBlankBeforeTheData(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype at = 0, number = 1; at < text.size(); ++number) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView line = text.sliced(at, end - at);
        at = end;
        const qsizetype slash = line.indexOf('/', line.indexOf('/') + 1);
        if (slash < 0 || line.contains(velmar::trace_file::CAN_HEADER) ||
            (number == 1 && line.contains(velmar::trace_file::LIN_MARKER))) {
            out.append(line);
            continue;
        }
        out.append(line.first(slash + 1));
        out.append(' ');
        out.append(line.sliced(slash + 1));
    }
    return out;
}

bool sameRecords(const std::optional<TraceChunk>& a, const std::optional<TraceChunk>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::ranges::equal(
                     *a, *b, [](const auto& x, const auto& y) { return x.fields() == y.fields(); });
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QHash<QString, int> indexes{
        {QStringLiteral("1A0"), 0}, {QStringLiteral("21"), 1}, {QStringLiteral("2b0"), 2}};
    const QByteArrayView text(data, qsizetype(size));
    std::optional<Damage> damage, textsDamage;
    const auto records = velmar::trace_file::read(text, indexes, nullptr, &damage);
    const auto texts =
        velmar::trace_file::read(withBlankBeforeTheData(text), indexes, nullptr, &textsDamage);
    if (!sameRecords(records, texts) || damage.has_value() != textsDamage.has_value() ||
        (damage && damage->text() != textsDamage->text()))
        std::abort();
    return 0;
}
