// A saved trace filter loaded into the trace grid at start: the enciphered "Trace_Filter.json" of
// the work folder (its text from the input) applied to a grid holding rows, then new rows judged
// by it. A filter that was applied saves and loads back to the same filter rows.
#include "busdb/file_password.h"
#include "fuzz_support.h"
#include "platform/aes_crypt.h"
#include "shell/shell_keys.h"
#include "trace/trace_filter_file.h"
#include "trace/ui/trace_grid_refresh.h"
#include "trace_grid_support.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    static QTemporaryDir workFolder;
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), workFolder.path());

    FuzzedDataProvider input(data, size);
    const bool isLin = input.ConsumeBool();
    const QByteArray filterText = QByteArray::fromStdString(input.ConsumeRandomLengthString(2048));
    // Enciphered as the system writes it, without the renaming step's disk flush.
    QFile file(*TraceFilterFile::path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(AesCrypt::encrypt(filterText, filePassword(), QStringLiteral("velmar_fuzz")));
    file.close();

    const std::unique_ptr<KorvoGridStateManager> grid = fuzz::traceGrid(isLin);
    TraceGridRefresh refresh(*grid, trace_grid::columnFields(isLin));
    StoredRecordBuilder builder(0);
    const auto someRows = [&] {
        QList<trace_grid::Row> rows;
        for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count)
            rows.append(trace_grid::row(fuzz::textRecord(input, builder), false, isLin));
        return rows;
    };
    refresh.apply(someRows(), false, true);

    const std::vector<KorvoFilterType>& types = grid->configuration().columnFilter.filters;
    const bool refused = TraceFilterFile::loadDefaultFilter(*grid, types).has_value();
    for (const KorvoRow* row : grid->rowList())
        row->cells();
    const QList<trace_grid::Row> later = someRows();
    refresh.apply(later, input.ConsumeBool(), false);
    for (const KorvoRow* row : grid->rowList())
        row->cells();

    if (refused || grid->filterRows().empty())
        return 0;
    const std::vector<KorvoFilterRow> applied = grid->filterRows();
    TraceFilterFile store;
    store.save(FilterHelper::convertRowsToMap(applied));
    const std::unique_ptr<KorvoGridStateManager> again = fuzz::traceGrid(isLin);
    if (TraceFilterFile::loadDefaultFilter(*again, types) || again->filterRows() != applied)
        std::abort();
    return 0;
}
