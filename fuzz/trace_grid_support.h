/*
 * Turns fuzz bytes into the grid and the records that are fed to it. A caller makes one grid and
 * one record builder, then draws records from the same provider, so the order of the draws decides
 * what an input means. Both record makers still return a complete object when the bytes run out,
 * with empty texts and zero numbers.
 */
#pragma once

// What the trace grid targets share: the trace grid's state manager as the trace sheet builds it,
// and stored records made from the input as texts (read from a file) or as live frames.

#include "grid/korvo_grid_state_manager.h"
#include "trace/live_frame.h"
#include "trace/stored_record.h"
#include "trace/trace_grid_configuration.h"
#include "trace/trace_grid_rows.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

namespace velmar::fuzz {

inline std::unique_ptr<KorvoGridStateManager> traceGrid(bool isLin) {
    KorvoGridStateManager::Columns columns;
    for (const trace_grid::Column& traceColumn : trace_grid::columns(isLin, 240)) {
        auto column = std::make_unique<KorvoColumn>(
            traceColumn.title, traceColumn.field,
            traceColumn.isNumber ? KorvoColumnType::number()
                                 : KorvoColumnType::text(traceColumn.defaultValue));
        column->width = traceColumn.width;
        columns.push_back(std::move(column));
    }
    // The grid takes over the columns and starts without rows. Callers pick their filter types
    // from the configuration set next.
    auto grid =
        std::make_unique<KorvoGridStateManager>(std::move(columns), KorvoGridStateManager::Rows{});
    grid->setConfiguration(trace_grid::configuration(QStringLiteral("dark")));
    return grid;
}

inline StoredRecord textRecord(FuzzedDataProvider& input, StoredRecordBuilder& builder) {
    // Every field is added before finish(), even if empty. A backslash followed by another
    // character ends a string early, so fields vary in length below 40 bytes.
    for (int field = 0; field < StoredRecord::FIELD_COUNT; ++field)
        builder.add(QByteArrayView(input.ConsumeRandomLengthString(40)));
    return builder.finish();
}

inline LiveFrame liveFrame(FuzzedDataProvider& input, bool isLin) {
    LiveFrame frame;
    frame.timeOfDayMicros = input.ConsumeIntegral<qint64>();
    frame.deltaMicros = input.ConsumeIntegral<qint64>();
    frame.timeStamp = input.ConsumeIntegral<qint64>();
    frame.identifier = input.ConsumeIntegral<qint64>();
    frame.received = input.ConsumeBool();
    frame.channel = input.ConsumeBool() ? 1 : 0; // the frame dispatcher's two channels
    frame.messageIndex = input.ConsumeIntegral<qint64>();
    frame.dataShown = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(64);
    frame.data.append(reinterpret_cast<const quint8*>(bytes.data()), qsizetype(bytes.size()));
    // Only a LIN frame carries these five texts; otherwise the list stays empty. Invalid UTF-8
    // becomes replacement characters.
    if (isLin) {
        for (int i = 0; i < 5; ++i)
            frame.linTexts.append(QString::fromUtf8(input.ConsumeRandomLengthString(12)));
    }
    return frame;
}

} // namespace velmar::fuzz
