#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/korvo_filter_helper.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_chunk_browser.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace/trace_record_search.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_toolbar.h"

#include "allocated_bytes.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velmar;
namespace rec = velmar::trace_record;

namespace {

// Browsing without a grid: every batch counts as shown.
class GridlessView : public TraceBrowsingView {
public:
    void clearColumnSort() override {}
    bool showDisplayRows() override { return true; }
    void goToFirstPage() override {}
    void setColumnFilterShown(bool) override {}
    QString openTimeStamps(const QStringList&) override { return {}; }
};

constexpr qint64 FREQUENT = 0x100;
constexpr qint64 RARE = 0x1FF;

// A sheet over a store limited to 4 MB, whose chunks lie in blocks of 128 KB.
class KeptRecordsTest : public ::testing::Test {
protected:
    KeptRecordsTest() { PrefService::setDouble(MEMORY_PREF_TAG, 4e6); }

    // A new sheet over a new store, given live CAN frames of identifier 100 with one of 1FF after
    // every thousand until the store drops its oldest chunk: the 1FF records then lie in every
    // block of the store.
    void fillNewStore() {
        traceSheet.reset();
        recording = std::make_shared<TraceRecording>();
        store = &recording->store();
        sheet = newSheet();
        frames = 0;
        while (store->nextChunkId() == quint64(store->chunkCount()))
            feed(TraceChunkStore::CHUNK_SIZE);
        framesToFill = frames;
    }

    std::unique_ptr<BottomSheetDemoState> newSheet() {
        return std::make_unique<BottomSheetDemoState>(
            QStringList{"100", "1FF"}, timers, [] { return qint64(0); }, nullptr, recording);
    }

    // The sheet's view, paused as the user pauses it.
    void pauseTheShownSheet() {
        traceSheet = std::make_unique<BottomSheetTraceData>(*sheet, port, busModel);
        traceSheet->resize(1100, 800);
        traceSheet->show();
        traceSheet->toolbar().runPauseButton()->click();
    }
    KorvoGridStateManager& grid() { return traceSheet->gridView().stateManager(); }
    // Filters the "Message ID" column of the paused sheet and waits for the matches to be listed.
    void filterMessageIds(const QString& text) {
        QSignalSpy listed(traceSheet.get(), &BottomSheetTraceData::filterMatchesShown);
        grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
            QStringLiteral("messageId"), KorvoFilterTypes::contains(), text)});
        // The bound only catches a search that never ends.
        ASSERT_TRUE(listed.wait(120'000));
    }

    void feed(qint64 count) {
        for (const qint64 end = frames + count; frames < end; ++frames) {
            LiveFrame frame;
            frame.identifier = frames % 1000 == 999 ? RARE : FREQUENT;
            frame.received = true;
            frame.messageIndex = frame.identifier == RARE ? 1 : 0;
            frame.timeStamp = frames * 50;
            frame.timeOfDayMicros = 43'200'000'000 + frame.timeStamp;
            frame.deltaMicros = 3200;
            for (int b = 0; b < 8; ++b)
                frame.data.append(quint8(frames >> b));
            sheet->onLiveFrame(frame);
        }
    }

    // What the sheet keeps in its rows alone, once twice as many frames as filled the store have
    // come after `keep`: the bytes that emptying the rows gives back. (The store's own bytes stay
    // near its limit, give or take a block, and are not counted.)
    qint64 bytesHeldByRowsKept(const std::function<void()>& keep) {
        keep();
        feed(2 * framesToFill);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const BottomSheetDemoState& kept = *sheet;
        EXPECT_FALSE(kept.displayRows().isEmpty() && kept.fixedRows().isEmpty());
        StoredRecord::TextBuffer buffer;
        for (const TraceChunk* rows : {&kept.displayRows(), &kept.fixedRows()})
            for (const StoredRecord& record : *rows)
                EXPECT_TRUE(record.fieldUtf8(rec::IdentifierKey, buffer).startsWith("0x"));
        const qint64 whileKept = test::allocatedBytes();
        sheet->clearDisplay();
        return whileKept - test::allocatedBytes();
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::shared_ptr<TraceRecording> recording;
    TraceChunkStore* store = nullptr;
    std::unique_ptr<BottomSheetDemoState> sheet;
    test::FakeBoxLinkContext context;
    ApplPort port{context, 1};
    ParameterCanObj busModel;
    std::unique_ptr<BottomSheetTraceData> traceSheet;
    GridlessView view;
    qint64 frames = 0;
    qint64 framesToFill = 0;
};

// Each case keeps some records the store held, and then the live frames push every chunk they
// came from out of the store.
struct Keeping {
    const char* what;
    std::function<void()> keep;
};

} // namespace

TEST_F(KeptRecordsTest, RowsKeptWhileTheStoreMovesOnHoldTheirOwnBytesNotTheStoresBlocks) {
    const auto pause = [&] { TraceChunkBrowser(*sheet, view).runPause(); };
    const QList<Keeping> cases{
        {"the matches of a paused search for a rare identifier",
         [&] {
             pause();
             TraceSearchQuery query;
             query.chunks = sheet->heldChunks();
             query.identifiers = IdentifierVisibility{{{"100", false}, {"1FF", true}}};
             query.limit = 50'000;
             sheet->setDisplayRows(TraceRecordSearch::search(query).records);
         }},
        {"the matches a paused sheet lists for a filter on its \"Message ID\" column",
         [&] {
             pauseTheShownSheet();
             filterMessageIds(QStringLiteral("1FF"));
         }},
        {"the browsed chunk a paused sheet shows again once its filter is cleared",
         [&] {
             pauseTheShownSheet();
             filterMessageIds(QStringLiteral("1FF"));
             grid().setFilterWithFilterRows({});
         }},
        {"the waiting live record a paused sheet shows when its time column is switched",
         [&] {
             pauseTheShownSheet();
             feed(10);
             traceSheet->toolbar().timeStampModeButton()->click();
         }},
        {"a chunk stepped to while paused",
         [&] {
             pause();
             TraceChunkBrowser(*sheet, view).stepDown();
         }},
        {"the oldest chunk, shown by the long press",
         [&] {
             pause();
             TraceChunkBrowser(*sheet, view).jumpToOldest();
         }},
        {"the fixed rows of a chunk browsed in fixed mode",
         [&] {
             pause();
             sheet->setFixedMode(true);
             TraceChunkBrowser(*sheet, view).stepDown();
         }},
        {"the newest chunk filtered anew when the identifier filter changes while paused",
         [&] {
             pause();
             TraceIdentifierFilter filter(*sheet, 2);
             QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
             filter.getFiltereMessage();
             ASSERT_TRUE(refiltered.wait(5000));
         }},
        {"the newest records a rebuilt sheet lists, its streaming identifiers hidden",
         [&] {
             sheet->dispose();
             sheet = newSheet();
             sheet->setFilterFlags({"0", "0"});
             sheet->showHeldRecords();
         }},
        {"the first chunk of a loaded file, shown while live frames come",
         [&] {
             StoredRecordBuilder builder;
             QList<StoredRecord> file;
             for (int i = 0; i < 250; ++i) {
                 LiveFrame line;
                 line.fromFile = true;
                 line.identifier = RARE;
                 line.timeStamp = line.timeOfDayMicros = i * 1000;
                 line.data = {quint8(i)};
                 file.append(builder.frame(line, quint64(0)));
             }
             sheet->onBulkRecords(file);
         }},
    };
    for (const Keeping& keeping : cases) {
        SCOPED_TRACE(keeping.what);
        fillNewStore();
        // A few hundred records at most: kilobytes, not 128 KB for every block they lay in.
        EXPECT_LT(bytesHeldByRowsKept([&] { keeping.keep(); }), 64 * 1024);
    }
}
