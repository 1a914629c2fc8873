#pragma once

#include "trace/live_frame.h"
#include "trace/stored_record.h"

namespace velmar::test {

// The 16 texts that the trace keeps of a live frame, as a TraceRecord.
inline TraceRecord textsOf(const LiveFrame& frame) {
    StoredRecordBuilder builder(0);
    return builder.frame(frame, {}).fields().mid(0, trace_record::SIZE);
}

} // namespace velmar::test
