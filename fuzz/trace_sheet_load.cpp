// A trace file loaded into the trace sheet under a memory limit the input chooses, from none up
// to a few dozen chunks, then live frames stored behind the file while it is shown. The sheet
// must show rows of a chunk it holds, the file's newest records stay, and its counts agree.
//
// Input: the limit in units of 256 bytes (one byte), the number of live frames (one byte), then
// the file's text.
#include "fuzz_support.h"
#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_file_format.h"
#include "trace/trace_keys.h"

namespace {

using namespace velmar;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool sameRecord(const StoredRecordView& a, const StoredRecordView& b) {
    return a.fields() == b.fields() && a.changeList() == b.changeList();
}

// What the sheet shows and counts of a loaded file: rows of the oldest chunk it holds of the
// file, and the file's records from the newest back.
void checkShownFile(const BottomSheetDemoState& sheet, const TraceChunk& file) {
    const ChunkLease held = sheet.heldChunks();
    check(sheet.heldRecordCount() == held.recordCount());
    check(sheet.heldRecordCount() <= file.size());
    if (held.isEmpty())
        return;
    const qsizetype firstHeld = file.size() - sheet.heldRecordCount();
    for (qsizetype i = 0; i < held.size(); ++i)
        check(!held[i].isEmpty());
    check(sameRecord(held.front().first(), file[firstHeld]));
    check(sameRecord(held.back().last(), file.last()));
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qint64 limit = qint64(fuzz::takeByte(data, size)) * 256;
    const int liveFrames = fuzz::takeByte(data, size);
    const std::optional<TraceChunk> file =
        trace_file::read(QByteArrayView(data, qsizetype(size)), {{QStringLiteral("1A0"), 0}});
    if (!file)
        return 0;

    PrefService::setDouble(MEMORY_PREF_TAG, double(limit));
    BottomSheetDemoState sheet({QStringLiteral("1A0"), QStringLiteral("21")});
    sheet.onBulkRecords(*file);
    check(sheet.tracePaused() && sheet.showsLoadedFile());
    // However small the limit, the file's newest chunk stays and is shown.
    check(sheet.chunkStore().chunkCount() > 0);
    check(sheet.browsableChunkCount() == sheet.chunkStore().chunkCount());
    const PackedChunk& first = sheet.chunkStore().chunks().front();
    check(sheet.displayRows().size() == first.size());
    check(sameRecord(sheet.displayRows().first(), first.first()));
    checkShownFile(sheet, *file);
    sheet.rowsForRefresh(true, false);

    // Live frames go on into the store behind the shown file and may push its records out.
    LiveFrame frame;
    frame.received = true;
    for (int i = 0; i < liveFrames * 4; ++i) {
        frame.identifier = 0x1A0 + i % 3;
        frame.timeStamp = i;
        frame.deltaMicros = 1000;
        frame.data = {quint8(i), quint8(i >> 8)};
        sheet.onLiveFrame(frame);
    }
    check(sheet.browsableChunkCount() <= sheet.chunkStore().chunkCount());
    checkShownFile(sheet, *file);

    // Running again, every record held is the recording's.
    sheet.setTracePaused(false);
    check(sheet.heldRecordCount() == sheet.chunkStore().recordCount());
    check(sheet.heldRecordCount() == sheet.heldChunks().recordCount());
    return 0;
}
