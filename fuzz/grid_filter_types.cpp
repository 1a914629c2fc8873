// Every filter type of the trace grid comparing a cell text with a search text, on a text, a
// number and a select column. The input is the cell text, a zero byte, the search text.
#include "fuzz_support.h"
#include "grid/korvo_column.h"
#include "grid/korvo_filter_helper.h"
#include "trace/trace_filter_types.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    static const std::vector<KorvoFilterType> types = trace_filter_types::all();
    static const KorvoColumn text(QStringLiteral("Text"), QStringLiteral("text"),
                                  KorvoColumnType::text());
    static const KorvoColumn number(QStringLiteral("Number"), QStringLiteral("number"),
                                    KorvoColumnType::number());
    static const KorvoColumn select(QStringLiteral("Select"), QStringLiteral("select"),
                                    KorvoColumnType::select({"a", "b"}));
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString cell = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString search = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    for (const KorvoFilterType& type : types)
        for (const KorvoColumn* column : {&text, &number, &select})
            FilterHelper::compareByFilterType(cell, *column, type, search);
    return 0;
}
