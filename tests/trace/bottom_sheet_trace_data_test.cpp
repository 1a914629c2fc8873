#include "trace/ui/bottom_sheet_trace_data.h"

#include "allocated_bytes.h"
#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/korvo_cell.h"
#include "grid/korvo_filter_helper.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"
#include "shell/app_theme.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/theme_switcher.h"
#include "support/accessible_names.h"
#include "support/keyboard_reach.h"
#include "support/control_contrast.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/paint_counter.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/held_record_counts.h"
#include "trace/recent_key_map.h"
#include "trace/trace_file_format.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_file_saver.h"
#include "trace/trace_grid_configuration.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace/trace_sheet_columns.h"
#include "trace/ui/time_stamp_dialog.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_sheet_dialogs.h"
#include "trace/ui/trace_toolbar.h"
#include "trace/ui/transmit_panel.h"
#include "trace_test_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

class SheetViewTest : public ::testing::Test {
protected:
    SheetViewTest() { PrefService::setDouble(MEMORY_PREF_TAG, 1e9); }

    // A sheet over `recording`, as a page makes it (none: a recording of the sheet's own).
    void makeSheet() {
        sheet.reset();
        state.reset();
        state = std::make_unique<BottomSheetDemoState>(
            QStringList{"1A0", "2B0"}, timers,
            [this] { return qint64(timers.elapsed().count()) * 1000; }, nullptr, recording);
        sheet = std::make_unique<BottomSheetTraceData>(*state, port, busModel);
        sheet->resize(1100, 800);
        sheet->show();
    }
    void deliver(const QString& key, const QString& data, int count = 1) {
        for (int i = 0; i < count; ++i) {
            timers.advance(1ms);
            state->onLiveRecord(test::liveRecord(key, data));
        }
    }
    void flushRefresh() { timers.advance(600ms); }
    // Waits for the search of the held records, if one runs; false when it does not end. The
    // bound only catches a search that never ends: 50,000 matches take seconds under the
    // sanitizers on a loaded machine.
    bool matchesListed() {
        if (!sheet->searching())
            return true;
        QSignalSpy listed(sheet.get(), &BottomSheetTraceData::filterMatchesShown);
        return listed.wait(120'000);
    }

    // Closes the identifier filter's dialog with `flags` stored. While paused, waits for the
    // re-filter and for the search it starts to list its matches; false when they do not come.
    bool closeFilterDialogWith(TraceIdentifierFilter& filter, const QStringList& flags) {
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
        QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
        filter.dialogClosed();
        return !state->tracePaused() || (refiltered.wait(5000) && matchesListed());
    }

    // The lines under the toolbar that show, top to bottom, one text a line.
    QString lines() {
        QStringList texts;
        for (QLabel* line : sheet->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (sheet->layout()->indexOf(line) >= 0 && line->isVisibleTo(sheet.get()))
                texts << line->text();
        return texts.join(u'\n');
    }

    // The notices showing at the top of the window, oldest first.
    QStringList notices() {
        QStringList texts;
        for (const SnackBar* bar : SnackBar::shown(sheet.get()))
            texts << bar->text();
        return texts;
    }
    // Loads a file of `count` lines of 1A0 with data 01, a millisecond apart, as a dropped file
    // named bench.csv; false when its rows do not come.
    bool loadBenchFile(int count) {
        QFile file(settings.folder() + QStringLiteral("/bench.csv"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(trace_file::header(false));
        for (int i = 0; i < count; ++i)
            file.write("1A0/" + QByteArray::number(1'000'000 + 1000 * i) + "/01/////\n");
        file.close();
        QSignalSpy loaded(&state->recording(), &TraceRecording::fileLoaded);
        sheet->loader().loadDroppedFile(file.fileName());
        return QTest::qWaitFor([&] { return loaded.count() == 1; }, 20'000);
    }
    // `count` live frames of 0x1A0 with one data byte, a millisecond apart; then the held counts
    // are told.
    void liveFrames(int count) {
        for (int i = 0; i < count; ++i, ++framesSent) {
            timers.advance(1ms);
            LiveFrame frame;
            frame.identifier = 0x1A0;
            frame.received = true;
            frame.timeStamp = frame.timeOfDayMicros = 5'000'000 + 1000 * framesSent;
            frame.deltaMicros = 1000;
            frame.data = {quint8(framesSent)};
            state->onLiveFrame(frame);
        }
        timers.advance(BottomSheetDemoState::HELD_COUNTS_PACE);
    }
    qint64 framesSent = 0;

    KorvoGridStateManager& grid() { return sheet->gridView().stateManager(); }
    KorvoColumn* column(const QString& field) {
        for (KorvoColumn* column : grid().columnList().originalList())
            if (column->field == field)
                return column;
        return nullptr;
    }
    QStringList shownDataFields() {
        QStringList fields;
        for (const char* field :
             {"messageIdData", "messageIdDataAscii", "messageIdDataInteger", "messageIdDataBinary"})
            if (!column(QString::fromLatin1(field))->hide)
                fields.append(QString::fromLatin1(field));
        return fields;
    }
    void rightClickRow(qint64 rowIdx) {
        KorvoGrid& view = sheet->gridView().grid();
        const QPoint at = view.rowRect(rowIdx).center().toPoint();
        QTest::mouseClick(&view, Qt::RightButton, {}, at);
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    test::FakeBoxLinkContext context;
    ApplPort port{context, 1};
    ParameterCanObj busModel;
    std::shared_ptr<TraceRecording> recording;
    std::unique_ptr<BottomSheetDemoState> state;
    std::unique_ptr<BottomSheetTraceData> sheet;
};

} // namespace

TEST_F(SheetViewTest, ToolbarModesSurviveARestart) {
    makeSheet();
    EXPECT_EQ(shownDataFields(), QStringList{"messageIdData"}); // "Hex" when unset
    EXPECT_TRUE(column("timeStampDifferent")->hide);
    EXPECT_FALSE(column("timeStamp")->hide);

    TraceToolbar& toolbar = sheet->toolbar();
    toolbar.timeStampModeButton()->click();
    toolbar.scrollModeButton()->click();
    emit toolbar.numberTypeBox()->activated(2); // "Binary"
    EXPECT_EQ(shownDataFields(), QStringList{"messageIdDataBinary"});
    EXPECT_FALSE(column("timeStampDifferent")->hide);
    EXPECT_TRUE(column("timeStamp")->hide);
    EXPECT_TRUE(sheet->pageArea()->isVisible());
    sheet->collapseButton()->click();
    EXPECT_FALSE(sheet->pageArea()->isVisible());
    ASSERT_TRUE(PrefService::flush());

    sheet.reset();
    state.reset();
    settings.reload();
    EXPECT_EQ(PrefService::getString(NUMBER_TYPE), QStringLiteral("Binary"));
    EXPECT_EQ(PrefService::getBool(INTEGER_HEX), true);
    makeSheet();
    EXPECT_TRUE(state->timeStampMode());
    EXPECT_TRUE(state->fixedMode());
    EXPECT_TRUE(state->sheetCollapsed());
    EXPECT_FALSE(sheet->pageArea()->isVisible());
    EXPECT_EQ(shownDataFields(), QStringList{"messageIdDataBinary"});
    EXPECT_EQ(sheet->toolbar().numberTypeBox()->currentText(), QStringLiteral("Binary"));
    EXPECT_FALSE(column("timeStampDifferent")->hide);
    EXPECT_TRUE(column("timeStamp")->hide);

    emit sheet->toolbar().numberTypeBox()->activated(0); // "Integer"
    EXPECT_EQ(PrefService::getBool(INTEGER_HEX), false);
}

TEST_F(SheetViewTest, AnUnknownStoredNumberTypeLeavesAllFourDataColumnsShown) {
    PrefService::setString(NUMBER_TYPE, QStringLiteral("Octal"));
    makeSheet();
    EXPECT_EQ(shownDataFields().size(), 4);
}

TEST_F(SheetViewTest, TheStoredDataWidthIsTheFirstDataColumnsEvenWhenItIsHidden) {
    PrefService::setString(NUMBER_TYPE, QStringLiteral("Integer"));
    makeSheet();
    const double hexWidth = column("messageIdData")->width;
    grid().resizeColumn(column("messageIdDataInteger"), 60);
    EXPECT_EQ(PrefService::getDouble(MESSAGE_ID_DATA_WIDTH), hexWidth);
    grid().resizeColumn(column("messageIdData"), 30);
    EXPECT_EQ(PrefService::getDouble(MESSAGE_ID_DATA_WIDTH), column("messageIdData")->width);
}

TEST_F(SheetViewTest, MemoryBarTellsTheFillInItsTooltip) {
    EXPECT_EQ(trace_sheet_columns::memoryBufferText(0.125), QStringLiteral("Memory Buffer 12.50%"));
    TraceToolbar toolbar;
    toolbar.showState({.memoryFill = 0.125});
    EXPECT_EQ(toolbar.memoryBar()->toolTip(), QStringLiteral("Memory Buffer 12.50%"));
    EXPECT_EQ(toolbar.getToolTips(),
              QStringList({"", "Memory Buffer 12.50%", "Select number type", "set Message Filter",
                           "toogle timeStamp Mode", "toogle Scroll Mode", "load trace data",
                           "save trace data to disc", "clear trace data", "run/pause",
                           "step down /long press to oldest list",
                           "step up /long press to newest list", "go to Timestamp"}));
}

// The memory bar's tooltip showing while a job ends says at once that no job keeps records any
// more: it is not left telling of a save that has ended until it is hovered again.
TEST_F(SheetViewTest, TheMemoryBarsTooltipOnShowFollowsTheEndOfAJob) {
    makeSheet();
    deliver(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01-02"), 300);
    QProgressBar* bar = sheet->toolbar().memoryBar();
    std::optional<ChunkLease> job = state->heldChunks();
    QCoreApplication::processEvents();
    const QString whileKept = bar->toolTip();
    ASSERT_TRUE(whileKept.contains(QStringLiteral("under way"))) << whileKept.toStdString();
    QToolTip::showText(bar->mapToGlobal(bar->rect().center()), whileKept, bar);
    ASSERT_TRUE(QToolTip::isVisible());

    job.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(),
              trace_sheet_columns::memoryBufferText(state->chunkStore().memoryFill()));
    QToolTip::hideText();
}

// A job (a save, a search) keeps the chunks lent to it until it ends, also once the store has
// dropped them: the memory bar's tooltip says so from the job's start, and then how much of them
// the buffer no longer holds, as much as goes when the job ends; it says only the fill again once
// the job has ended, on its own thread.
TEST_F(SheetViewTest, MemoryBarTellsWhatARunningJobKeepsUntilItEnds) {
    PrefService::setDouble(MEMORY_PREF_TAG, 64 * 1024);
    makeSheet();
    deliver(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01-02"), 300);
    const TraceChunkStore& store = state->chunkStore();
    const QProgressBar* bar = sheet->toolbar().memoryBar();
    const auto fill = [&store] {
        return trace_sheet_columns::memoryBufferText(store.memoryFill());
    };
    const QString keeps =
        QStringLiteral("\nA save or search under way keeps the records it was given until it ends");
    ASSERT_EQ(bar->toolTip(), fill());

    std::optional<ChunkLease> job = state->heldChunks(); // what a Save All is given
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->toolTip(), fill() + keeps + u'.');

    const quint64 lentUpTo = store.nextChunkId();
    while (store.nextChunkId() - quint64(store.chunkCount()) < lentUpTo)
        deliver(QStringLiteral("0x1A0(RX0)"), QStringLiteral("03-04"), 100);
    QCoreApplication::processEvents();
    const QString whileKept = bar->toolTip();
    const QRegularExpressionMatch beyond =
        QRegularExpression(QRegularExpression::escape(fill() + keeps) +
                           QStringLiteral(", ([0-9.]+) KB of them no longer in the buffer\\.$"))
            .match(whileKept);
    ASSERT_TRUE(beyond.hasMatch()) << whileKept.toStdString();

    const qint64 whileLent = test::allocatedBytes();
    job.reset();
    const double givenKb = double(whileLent - test::allocatedBytes()) / 1024;
    EXPECT_NEAR(beyond.captured(1).toDouble(), givenKb,
                (test::COUNTED_AS_THE_TRACE_COUNTS ? 0.02 : 0.1) * givenKb);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->toolTip(), fill());

    // A job ends on a thread of its own.
    job = state->heldChunks();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->toolTip(), fill() + keeps + u'.');
    std::thread([&job] { job.reset(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->toolTip(), fill());
}

// A state arrives with every stored chunk: a new fill moves the memory bar alone, a mode change
// draws its button's icon anew.
TEST_F(SheetViewTest, AFillChangeRedrawsNoButtonAndAModeChangeItsIcon) {
    TraceToolbar toolbar;
    toolbar.resize(1100, 80);
    toolbar.show();
    QCoreApplication::processEvents();
    const qint64 timerIcon = toolbar.timeStampModeButton()->icon().cacheKey();
    test::PaintCounter paints(toolbar);

    toolbar.showState({.memoryFill = 0.5});
    QCoreApplication::processEvents();
    EXPECT_GT(paints.painted.value(toolbar.memoryBar()), 0);
    for (QToolButton* button : toolbar.findChildren<QToolButton*>())
        EXPECT_EQ(paints.painted.value(button), 0) << button->toolTip().toStdString();
    EXPECT_EQ(toolbar.timeStampModeButton()->icon().cacheKey(), timerIcon);

    toolbar.showState({.memoryFill = 0.5, .timeStampMode = true});
    QCoreApplication::processEvents();
    EXPECT_NE(toolbar.timeStampModeButton()->icon().cacheKey(), timerIcon);
    EXPECT_GT(paints.painted.value(toolbar.timeStampModeButton()), 0);
}

TEST_F(SheetViewTest, RunPauseAppearsWithTheFirstChunkAndBrowsingOnlyWhilePaused) {
    makeSheet();
    TraceToolbar& toolbar = sheet->toolbar();
    EXPECT_FALSE(toolbar.runPauseButton()->isVisibleTo(&toolbar));
    deliver("0x1A0(RX0)", "01", 100);
    EXPECT_TRUE(toolbar.runPauseButton()->isVisibleTo(&toolbar));
    EXPECT_FALSE(toolbar.stepUpButton()->isVisibleTo(&toolbar));

    toolbar.runPauseButton()->click();
    EXPECT_TRUE(state->tracePaused());
    EXPECT_TRUE(grid().showColumnFilter());
    EXPECT_EQ(grid().rowList().originalLength(), 100);
    for (QWidget* button : {static_cast<QWidget*>(toolbar.stepDownButton()),
                            static_cast<QWidget*>(toolbar.stepUpButton()),
                            static_cast<QWidget*>(toolbar.goToTimeStampButton())})
        EXPECT_TRUE(button->isVisibleTo(&toolbar));

    toolbar.runPauseButton()->click();
    EXPECT_FALSE(toolbar.stepUpButton()->isVisibleTo(&toolbar));
    EXPECT_FALSE(grid().showColumnFilter());
}

TEST_F(SheetViewTest, ALongPressJumpsAndATapSteps) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 300);
    sheet->toolbar().runPauseButton()->click();
    LongPressButton* down = sheet->toolbar().stepDownButton();
    QSignalSpy taps(down, &LongPressButton::tapped);
    QSignalSpy holds(down, &LongPressButton::longPressed);
    QTest::mousePress(down, Qt::LeftButton);
    timers.advance(std::chrono::milliseconds(LongPressButton::LONG_PRESS_MS + 200));
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(holds.count(), 1);
    EXPECT_EQ(taps.count(), 0);
    EXPECT_EQ(state->chunkStore().chunkIndex(), 0);

    QTest::mouseClick(sheet->toolbar().stepUpButton(), Qt::LeftButton);
    EXPECT_EQ(state->chunkStore().chunkIndex(), 1);
}

TEST_F(SheetViewTest, ANarrowWindowWrapsTheToolbar) {
    makeSheet();
    EXPECT_FALSE(sheet->toolbar().wrapped());
    sheet->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->toolbar().wrapped());
    sheet->resize(1100, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->toolbar().wrapped());
}

TEST_F(SheetViewTest, AToolbarNarrowerThanItsControlsWrapsInsteadOfOverlappingThem) {
    QWidget window;
    window.resize(1200, 300);
    TraceToolbar toolbar(TimerSource::system(), &window);
    TraceToolbar::ShownState paused; // every control shown
    paused.hasStoredChunk = true;
    paused.runPauseIndex = 1;
    paused.tracePaused = true;
    toolbar.showState(paused);
    toolbar.setWrapped(false); // the window is wide, the pane holding the toolbar is not
    const QList<QWidget*> controls = toolbar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const int width : {1150, 560}) {
        toolbar.setGeometry(0, 0, width, toolbar.height());
        window.show();
        QCoreApplication::processEvents();
        toolbar.layout()->activate();
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                if (!controls[i]->isVisible() || !controls[j]->isVisible())
                    continue;
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << width << ": " << controls[i]->toolTip().toStdString() << " / "
                    << controls[j]->toolTip().toStdString();
            }
        }
        EXPECT_EQ(toolbar.wrapped(), width == 560);
    }
}

TEST_F(SheetViewTest, ARightClickOnARowPostsItsIdentifierKey) {
    makeSheet();
    QSignalSpy out(sheet.get(), &BottomSheetTraceData::identifierKeyOut);
    deliver("0x1A0(RX0)", "01");
    deliver("0x1A0(RX0)", "02"); // a change mark on the key in fixed mode
    flushRefresh();
    QCoreApplication::processEvents();
    ASSERT_GT(grid().rowList().length(), 0);
    rightClickRow(0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.takeFirst().at(0).toString(), QStringLiteral("1A0"));

    sheet->toolbar().scrollModeButton()->click(); // fixed mode
    deliver("0x1A0(RX0)", "03");
    flushRefresh();
    QCoreApplication::processEvents();
    rightClickRow(0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.takeFirst().at(0).toString(), QStringLiteral("1A0"));
}

// The keyboard's way to a row's identifier: the context menu key on the grid posts the current
// row's, as a right click on it does.
TEST_F(SheetViewTest, TheMenuKeyOnTheCurrentRowPostsItsIdentifierKey) {
    makeSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QSignalSpy out(sheet.get(), &BottomSheetTraceData::identifierKeyOut);
    deliver("0x1A0(RX0)", "01");
    deliver("0x2B0(RX0)", "02");
    flushRefresh();
    sheet->gridView().grid().repaint();
    KorvoGrid& view = sheet->gridView().grid();
    ASSERT_GT(grid().rowList().length(), 1);
    const QString second =
        grid().getRowByIdx(1)->cell(QStringLiteral("messageId"))->value().toString();
    grid().setCurrentCell(grid().getRowByIdx(1)->cell(QStringLiteral("messageId")), 1);
    view.setFocus(Qt::TabFocusReason);
    // The cell menu that may come with it goes at once.
    QTimer::singleShot(0, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              view.mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(&view, &menuKey);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(QStringLiteral("0x") + out.takeFirst().at(0).toString() + QStringLiteral("(RX0)"),
              second);
}

// The identifier posted is the one of the row the user saw under the pointer, not of a row that
// a refresh put there after the last frame was painted.
TEST_F(SheetViewTest, ARightClickPostsTheIdentifierOfTheRowPaintedThere) {
    makeSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QSignalSpy out(sheet.get(), &BottomSheetTraceData::identifierKeyOut);
    deliver("0x1A0(RX0)", "01", 20);
    flushRefresh();
    sheet->gridView().grid().repaint();
    deliver("0x2B0(RX0)", "02", 20);
    flushRefresh(); // in the grid, not yet painted
    ASSERT_EQ(grid().getRowByIdx(0)->cell(QStringLiteral("messageId"))->value().toString(),
              QStringLiteral("0x2B0(RX0)"));
    rightClickRow(0);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.takeFirst().at(0).toString(), QStringLiteral("1A0"));
}

TEST_F(SheetViewTest, ClearEmptiesTheGridButKeepsTheStoredChunks) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 150);
    flushRefresh();
    ASSERT_GT(grid().rowList().originalLength(), 0);
    sheet->toolbar().clearButton()->click();
    EXPECT_EQ(grid().rowList().originalLength(), 0);
    EXPECT_EQ(state->chunkStore().chunkCount(), 2);

    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(grid().rowList().originalLength(), 50); // the newest chunk, the silence's short one
}

// Paused, a changed filter has a worker find the rows: a search of every record held for the
// grid's filter, a re-filter of the newest chunk for the identifier filter. A clear before the
// answer leaves the grid empty.
TEST_F(SheetViewTest, AClearBeforeAFiltersAnswerLeavesTheGridEmpty) {
    for (const bool gridFilter : {true, false}) {
        makeSheet();
        TraceIdentifierFilter filter(*state, 2);
        sheet->followIdentifierFilter(filter);
        deliver("0x1A0(RX0)", "01", 50);
        deliver("0x2B0(RX0)", "02", 50);
        sheet->toolbar().runPauseButton()->click();
        ASSERT_EQ(grid().rowList().originalLength(), 100);

        if (gridFilter) {
            grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
                QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
            ASSERT_TRUE(sheet->searching());
        } else {
            PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"1", "0"});
            filter.dialogClosed();
        }
        sheet->toolbar().clearButton()->click();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20'000));
        QCoreApplication::processEvents(); // the worker's answer, had it been kept
        ASSERT_TRUE(matchesListed());
        EXPECT_EQ(grid().rowList().originalLength(), 0) << gridFilter;
        EXPECT_TRUE(state->displayRows().isEmpty()) << gridFilter;
        PrefService::remove(QString::fromLatin1(FILTER_PREF));
    }
}

// Every write of the settings file waits for the disk: a sheet made again over the settings of the
// sheet before it, as a rebuilt page makes it, has nothing to write.
TEST_F(SheetViewTest, ASheetMadeAgainWritesNoSettings) {
    makeSheet();
    ASSERT_TRUE(PrefService::getDouble(MESSAGE_ID_DATA_WIDTH).has_value());
    ASSERT_TRUE(PrefService::flush());
    ASSERT_TRUE(QFile::remove(settings.filePath())); // a write would bring it back
    makeSheet();
    QCoreApplication::processEvents();
    ASSERT_TRUE(PrefService::flush());
    EXPECT_FALSE(QFile::exists(settings.filePath()));
}

TEST_F(SheetViewTest, AModeSwitchWhilePausedShowsTheFirstWaitingRecord) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 100);
    sheet->toolbar().runPauseButton()->click();
    deliver("0x2B0(RX0)", "AA");
    deliver("0x2B0(RX0)", "BB");
    const qsizetype waiting = state->pendingRows().size();
    sheet->toolbar().timeStampModeButton()->click();
    EXPECT_EQ(grid().rowList().originalLength(), 101);
    EXPECT_EQ(state->pendingRows().size(), waiting - 1);
}

TEST_F(SheetViewTest, PagesAreHandedInAndTheDotsSwitchThem) {
    makeSheet();
    auto* transmit = new QWidget;
    auto* boxInfo = new QWidget;
    sheet->setTransmitPanel(transmit);
    sheet->setBoxInformationPage(boxInfo);
    EXPECT_EQ(sheet->currentPage(), 0);
    state->onLiveRecord(QStringList(9, QStringLiteral("ODHINFODATA")));
    EXPECT_EQ(sheet->currentPage(), 1);
    EXPECT_TRUE(boxInfo->isVisible());
    sheet->pageAnim(0);
    EXPECT_TRUE(transmit->isVisible());
}

// A screen reader says what each control of the sheet is for: the header's arrow, which shows or
// hides the information area, "delete all dynamic messages" and "send", the transmit panel's
// fields by the labels beside them, the toolbar's controls and the grid's page buttons.
TEST_F(SheetViewTest, EveryControlTheKeyboardReachesHasAName) {
    makeSheet();
    auto* panel = new TransmitPanel(nullptr);
    sheet->setTransmitPanel(panel);
    deliver("0x1A0(RX0)", "01", 40);
    flushRefresh();
    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    EXPECT_EQ(test::controlsWithoutAName(sheet.get()), QStringList());
    EXPECT_EQ(test::keyboardReachProblems(sheet.get()), QStringList());
    EXPECT_EQ(name(sheet->collapseButton()), QStringLiteral("collapse Informations"));
    EXPECT_EQ(name(panel->idField()), QStringLiteral("Message ID (HEX)"));
    EXPECT_EQ(name(panel->dataField()).trimmed(), QStringLiteral("Message Data (HEX)"));
    EXPECT_EQ(name(panel->cycleField()).trimmed(), QStringLiteral("Cycle time (ms)"));
    QStringList header;
    for (QToolButton* button :
         sheet->collapseButton()->parentWidget()->findChildren<QToolButton*>())
        header.append(name(button));
    EXPECT_EQ(header,
              QStringList({"collapse Informations", "delete all dynamic messages", "send"}));

    sheet->collapseButton()->click();
    EXPECT_EQ(name(sheet->collapseButton()), QStringLiteral("expand Informations"));
}

// Frames stream into the sheet and its grid is shown again at every refresh: a page button of the
// pager that has the focus (Shift+Tab from the next control) keeps it, refresh after refresh, and
// the pager's buttons stay the same widgets.
TEST_F(SheetViewTest, AFocusedPageButtonKeepsTheFocusWhileFramesStream) {
    makeSheet();
    auto* pager = sheet->findChild<KorvoPagination*>();
    ASSERT_NE(pager, nullptr);
    deliver("0x1A0(RX0)", "01", 70); // 5 pages of 15
    flushRefresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid().totalPage(), 5);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    QToolButton* five = nullptr;
    for (QToolButton* button : pager->findChildren<QToolButton*>())
        if (button->isVisibleTo(pager) && button->text() == QStringLiteral("5"))
            five = button;
    ASSERT_NE(five, nullptr);
    five->setFocus(Qt::BacktabFocusReason);
    const QList<QToolButton*> buttons = pager->findChildren<QToolButton*>();

    for (int refresh = 0; refresh < 20; ++refresh) {
        deliver(refresh % 2 ? "0x1A0(RX0)" : "0x2B0(RX1)", "02", 5);
        flushRefresh();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), five)
            << "refresh " << refresh << ", " << grid().totalPage() << " pages";
        ASSERT_EQ(five->text(), QStringLiteral("5"));
    }
    EXPECT_GT(grid().totalPage(), 5);
    EXPECT_EQ(pager->findChildren<QToolButton*>(), buttons);
}

// Pixels of an image of the sheet near colour inside the grid's cell of a row and column.
int pixelsNear(const QImage& image, BottomSheetTraceData& sheet, qint64 rowIdx,
               const QString& field, QColor color) {
    KorvoGrid& grid = sheet.gridView().grid();
    const KorvoColumn* column = nullptr;
    for (const KorvoColumn* shown : grid.stateManager().columnList())
        if (shown->field == field)
            column = shown;
    const QRectF cell = grid.cellRect(rowIdx, column);
    const QRect inSheet = QRect(grid.mapTo(&sheet, cell.topLeft().toPoint()), cell.size().toSize())
                              .intersected(image.rect());
    const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    int count = 0;
    for (int y = inSheet.top(); y <= inSheet.bottom(); ++y)
        for (int x = inSheet.left(); x <= inSheet.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (near(qRed(pixel), color.red()) && near(qGreen(pixel), color.green()) &&
                near(qBlue(pixel), color.blue()))
                ++count;
        }
    return count;
}

TEST_F(SheetViewTest, ScreenshotOfTheSheet) {
    makeSheet();
    sheet->resize(1200, 900);
    // Byte 0 changes from each record of an identifier to its next: the newest rows mark it.
    for (int i = 0; i < 30; ++i)
        deliver(i % 2 ? "0x1A0(RX0)" : "0x2B0(RX1)",
                QStringLiteral("%1-22-33-44").arg(i, 2, 10, QLatin1Char('0')));
    flushRefresh();
    QCoreApplication::processEvents();
    const QImage shot = sheet->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString path = QDir(VELMAR_BINARY_DIR).filePath(QStringLiteral("trace_sheet.png"));
    ASSERT_TRUE(shot.save(path));
    const QColor primary = sheet->gridView().palette().color(QPalette::Highlight);
    EXPECT_GT(pixelsNear(shot, *sheet, 0, QStringLiteral("messageIdData"), primary), 20);
    EXPECT_GT(pixelsNear(shot, *sheet, 0, QStringLiteral("messageId"), primary), 20);
    EXPECT_EQ(pixelsNear(shot, *sheet, 0, QStringLiteral("messagedlc"), primary), 0);

    // Narrow: the grid keeps the sheet's margins of 10 on both sides.
    sheet->resize(560, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->grab().toImage().save(
        QDir(VELMAR_BINARY_DIR).filePath(QStringLiteral("trace_sheet_narrow.png"))));
    EXPECT_EQ(sheet->gridView().geometry(),
              QRect(10, sheet->gridView().y(), 540, sheet->gridView().height()));
}

// A keyboard user in the trace while frames stream in: Tab from the toolbar marks a cell of the
// grid in both themes, the refreshes that replace the rows keep the marked cell where it is, the
// next Tab moves it, and Control + Tab leaves the rows for the page buttons below them, Control +
// Shift + Tab for the toolbar before the grid.
TEST_F(SheetViewTest, TabMarksAStreamingGridsCellThatFollowsTabAndControlTabLeavesTheGrid) {
    // Tab reaches buttons too, as on the desktops the program runs on.
    const Qt::TabFocusBehavior tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PrefService::setString(APPL_THEME, QLatin1String(theme));
        makeSheet();
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        deliver("0x1A0(RX0)", "01-02", 20);
        flushRefresh();
        KorvoGrid& view = sheet->gridView().grid();
        const KorvoGridStyleConfig& style = view.configuration().style;
        ASSERT_EQ(style.activatedBorderColor,
                  trace_grid::configuration(QLatin1String(theme)).style.activatedBorderColor);
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QCoreApplication::processEvents();
        };
        // The marked cell: the style's border around it, a line standing out 3:1 inside.
        const auto expectMarked = [&](qint64 columnIdx) {
            const QRect cell = view.cellRect(0, grid().columnAtDisplayPosition(columnIdx)).toRect();
            ASSERT_FALSE(cell.isEmpty());
            const QImage image = view.grab().toImage();
            const int y = cell.center().y();
            EXPECT_EQ(image.pixelColor(cell.left(), y),
                      QColor::fromRgba(style.activatedBorderColor));
            EXPECT_GE(
                ColorUtils::contrastRatio(image.pixelColor(cell.left() + 1, y),
                                          image.pixelColor(cell.center().x(), cell.top() + 4)),
                3.0);
        };

        QWidget* beforeGrid = sheet->toolbar().clearButton();
        beforeGrid->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 3 && QApplication::focusWidget() != &view; ++presses) {
            beforeGrid = QApplication::focusWidget();
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), &view);
        EXPECT_EQ(grid().currentCellPosition(), (KorvoGridCellPosition{0, 0}));
        deliver("0x2B0(RX0)", "03", 3);
        flushRefresh();
        EXPECT_EQ(grid().currentCellPosition(), (KorvoGridCellPosition{0, 0}));
        expectMarked(0);
        press(Qt::Key_Tab);
        deliver("0x1A0(RX0)", "04-05", 3);
        flushRefresh();
        EXPECT_EQ(grid().currentCellPosition(), (KorvoGridCellPosition{1, 0}));
        expectMarked(1);

        press(Qt::Key_Tab, Qt::ControlModifier);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, &view);
        const auto* pager = view.findChild<KorvoPagination*>();
        ASSERT_NE(pager, nullptr);
        EXPECT_TRUE(pager->isAncestorOf(next));
        view.setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), beforeGrid);
    }
    QGuiApplication::styleHints()->setTabFocusBehavior(tabFocus);
}

TEST(TimeStampDialogTest, TheChoiceIsRememberedAcrossOpenings) {
    TimeStampDialog::chosenTimeStamp().reset();
    {
        TimeStampDialog dialog({"10:00:01.000", "10:00:02.000"});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select timeStamp:"));
        EXPECT_EQ(dialog.comboBox()->currentIndex(), 0);
        emit dialog.comboBox()->activated(1);
        dialog.goButton()->click();
        EXPECT_EQ(dialog.answer(), QStringLiteral("10:00:02.000"));
    }
    {
        // Not in the new list: nothing shows as selected and "Go" still answers it.
        TimeStampDialog dialog({"11:00:00.000"});
        EXPECT_EQ(dialog.comboBox()->currentIndex(), -1);
        dialog.goButton()->click();
        EXPECT_EQ(dialog.answer(), QStringLiteral("10:00:02.000"));
    }
    {
        TimeStampDialog dialog({"10:00:02.000"});
        EXPECT_EQ(dialog.comboBox()->currentIndex(), 0);
        dialog.cancelButton()->click();
        EXPECT_EQ(dialog.answer(), QString());
    }
}

TEST_F(SheetViewTest, ASilenceWhilePausedStoresTheChunkButLeavesTheBrowsedRows) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 100);
    sheet->toolbar().runPauseButton()->click();
    deliver("0x2B0(RX0)", "AA", 5);
    const qsizetype waiting = state->pendingRows().size();
    flushRefresh();
    EXPECT_EQ(state->chunkStore().chunkCount(), 2);
    EXPECT_EQ(grid().rowList().originalLength(), 100);
    EXPECT_EQ(state->pendingRows().size(), waiting);
}

namespace {

// Answers the next modal message box: clicks the button with `text`, or closes the box.
void answerNextQuestion(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Do you want to Save All?"));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button->click();
        box->close();
    });
}

} // namespace

TEST(TraceSheetDialogsTest, SaveQuestionAnswersEachButtonAndClosingSavesAll) {
    QWidget context;
    TraceSheetDialogs dialogs(&context);
    using Choice = TraceDialogs::SaveChoice;
    const std::pair<QString, Choice> cases[] = {{"Save All", Choice::SaveAll},
                                                {"Save only Trace Data", Choice::SaveView},
                                                {"Cancel", Choice::Cancel},
                                                {"", Choice::SaveAll}};
    for (const auto& [button, choice] : cases) {
        answerNextQuestion(button);
        EXPECT_EQ(dialogs.getAllToBeSave(), choice) << button.toStdString();
    }
}

TEST_F(SheetViewTest, AChangedIdentifierFilterNeverDropsFixedModesRows) {
    makeSheet();
    TraceIdentifierFilter filter(*state, 2);
    sheet->followIdentifierFilter(filter);
    sheet->toolbar().scrollModeButton()->click(); // fixed mode
    deliver("0x1A0(RX0)", "01");
    deliver("0x2B0(RX0)", "02");
    flushRefresh();
    ASSERT_EQ(grid().rowList().originalLength(), 2);

    // Running: 2B0 sends nothing more, and hiding it must not take its row away.
    ASSERT_TRUE(closeFilterDialogWith(filter, {"1", "0"}));
    deliver("0x1A0(RX0)", "03");
    flushRefresh();
    EXPECT_EQ(state->fixedRows().size(), 2);
    EXPECT_EQ(grid().rowList().originalLength(), 2);

    // Paused in fixed mode: the refresh hides 2B0 while it is filtered out and shows it again.
    sheet->toolbar().runPauseButton()->click();
    sheet->toolbar().scrollModeButton()->click();
    ASSERT_TRUE(state->fixedMode());
    ASSERT_TRUE(closeFilterDialogWith(filter, {"1", "0"}));
    ASSERT_EQ(grid().rowList().originalLength(), 1);
    EXPECT_EQ(grid().rowList()[0]->cell("messageId")->value().toString(), "0x1A0(RX0)**");
    ASSERT_TRUE(closeFilterDialogWith(filter, {"1", "1"}));
    EXPECT_EQ(grid().rowList().originalLength(), 2);
    EXPECT_EQ(state->fixedRows().size(), 2);
}

TEST_F(SheetViewTest, ClearingTheGridFilterWhilePausedListsWhatTheIdentifierFilterPasses) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 50);
    deliver("0x2B0(RX0)", "02", 50);
    state->setFilterFlags({"1", "0"});
    sheet->toolbar().runPauseButton()->click();
    emit sheet->toolbar().newestRequested(); // the whole chunk; the refresh hides 2B0
    ASSERT_EQ(grid().rowList().originalLength(), 50);

    sheet->gridView().setRowFilter([](const KorvoRow& row) {
        return row.cell(QStringLiteral("messageIdData"))->value().toString() == "01";
    });
    sheet->gridView().setRowFilter({});
    ASSERT_TRUE(matchesListed());
    // The identifier filter still hides 2B0: its rows stay out.
    EXPECT_EQ(grid().rowList().originalLength(), 50);
    EXPECT_EQ(sheet->matchCount()->text(),
              QStringLiteral("identifier filter: 1 of 2 identifiers hidden; 50 records match"));
}

TEST_F(SheetViewTest, AFilterWhilePausedSearchesEveryRecordHeldAndSaysHowManyMatch) {
    makeSheet();
    const auto listed = [this] { return qsizetype(grid().rowList().filterOrOriginal().size()); };
    TraceIdentifierFilter filter(*state, 2);
    sheet->followIdentifierFilter(filter);
    for (int i = 0; i < 175; ++i) {
        deliver("0x1A0(RX0)", "01");
        deliver("0x2B0(RX0)", "02");
    }
    flushRefresh(); // 3 full chunks and one of 50
    ASSERT_EQ(state->chunkStore().chunkCount(), 4);
    sheet->toolbar().runPauseButton()->click();
    ASSERT_EQ(grid().rowList().originalLength(), 50); // the newest chunk
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved"));

    // The column filter: every held 2B0 record, in pages of 15.
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2B0"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(listed(), 175);
    EXPECT_EQ(grid().page(), 1);
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved\n175 records match"));
    grid().setFilterWithFilterRows({});
    EXPECT_EQ(listed(), 50); // the browsed chunk again
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved"));

    // The identifier filter: every held 1A0 record, not just the newest chunk's.
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"1", "0"});
    QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
    filter.dialogClosed();
    ASSERT_TRUE(refiltered.wait(5000));
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(listed(), 175);
    EXPECT_EQ(grid().page(), 1);
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved\nidentifier filter: 1 of 2 "
                                      "identifiers hidden; 175 records match"));

    // Both at once, and a filter that matches one record.
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2B0"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(sheet->matchCount()->text(),
              QStringLiteral("identifier filter: 1 of 2 identifiers hidden; 0 records match"));
    state->onLiveRecord(test::liveRecord("0x1A0(RX0)", "77"));
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageIdData"), KorvoFilterTypes::equals(), QStringLiteral("77"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(sheet->matchCount()->text(),
              QStringLiteral("identifier filter: 1 of 2 identifiers hidden; 1 record matches"));
}

TEST_F(SheetViewTest, AFileLoadedUnderAColumnFilterIsSearchedWhole) {
    makeSheet();
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2B0"))});
    QList<StoredRecord> file;
    for (int i = 0; i < 250; ++i)
        file.append(StoredRecord(test::liveRecord(i % 2 ? "0x2B0" : "0x1A0", "01"), {}));
    emit sheet->loader().bulkRecords(file); // three chunks
    ASSERT_TRUE(state->tracePaused());
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(grid().rowList().filterOrOriginal().size(), 125u);
    EXPECT_EQ(sheet->matchCount()->text(), QStringLiteral("125 records match"));
}

// Connected while a loaded file is shown: the live records go on into the store, but a filter
// searches the file the sheet shows; running again searches the recording.
TEST_F(SheetViewTest, AFilterOnALoadedFileSearchesTheFileNotTheLiveRecordsStoredMeanwhile) {
    makeSheet();
    QList<StoredRecord> file;
    for (int i = 0; i < 250; ++i)
        file.append(StoredRecord(test::liveRecord(i % 2 ? "0x2B0" : "0x1A0", "01"), {}));
    emit sheet->loader().bulkRecords(file);
    ASSERT_TRUE(state->tracePaused());
    deliver("0x1A0(RX0)", "02", 150); // a chunk stored and 50 being filled
    ASSERT_EQ(state->chunkStore().chunkCount(), 4);

    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(grid().rowList().filterOrOriginal().size(), 125u);
    EXPECT_EQ(sheet->matchCount()->text(), QStringLiteral("125 records match"));

    state->setTracePaused(false);
    qsizetype held = 0;
    for (const PackedChunk& chunk : state->heldChunks())
        held += chunk.size();
    EXPECT_EQ(held, 400);
}

// Paused on a loaded file while live frames go on into the store, the line tells both: the file's
// records and the live ones, which no save has written and closing would discard. It follows the
// frames as they come, also between two full chunks.
TEST_F(SheetViewTest, TheHeldLineTellsTheLoadedFilesRecordsAndTheLiveOnes) {
    makeSheet();
    const auto line = [this] { return lines(); };
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("bench.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(trace_file::header(false));
    for (int i = 0; i < 1250; ++i)
        file.write("1A0/" + QByteArray::number(1000 * i) + "/01/////\n");
    file.close();
    QSignalSpy loaded(&state->recording(), &TraceRecording::fileLoaded);
    sheet->loader().loadDroppedFile(file.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 20000));
    EXPECT_EQ(line(), QStringLiteral("bench.csv: 1,250 records held"));

    deliver("0x1A0(RX0)", "02", 150); // a chunk stored and 50 being filled
    flushRefresh();
    EXPECT_EQ(line(),
              QStringLiteral("bench.csv: 1,250 records held; 150 live records held, not saved"));
    deliver("0x1A0(RX0)", "02", 7);
    flushRefresh();
    EXPECT_EQ(line(),
              QStringLiteral("bench.csv: 1,250 records held; 157 live records held, not saved"));

    // Running again and pausing: the file's records are the oldest of the recording now.
    sheet->toolbar().runPauseButton()->click();
    deliver("0x1A0(RX0)", "02", 1);
    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(line(),
              QStringLiteral("bench.csv: 1,250 records held; 158 live records held, not saved"));
}

// Records the user did not ask to drop are told with their count: those a load leaves out under
// the memory limit at once, and the first time live frames stored behind the shown file push out
// its oldest records; the line then keeps the count.
TEST_F(SheetViewTest, RecordsOfALoadedFileDroppedByTheMemoryLimitAreTold) {
    // A chunk of 100 frames of one key with one data byte takes 1,542 bytes: a head of 32, 13 a
    // record (100 x 13 = 1,300), 9 for the key and 1, 2 bytes of payload a record (data and
    // change bits, 200). Under a limit this small it has a block of its own: 1,544 bytes (whole
    // words) and 64 beside it, and the store counts 48 for its entries (1,656 in all; 1,574 for
    // the chunk with 32 beside its block). Under 17 KB (17,408 bytes) 10 such chunks fit (16,560
    // bytes) and 11 do not (18,216).
    PrefService::setDouble(MEMORY_PREF_TAG, 17408);
    makeSheet();
    const int narrowest = sheet->minimumSizeHint().width();
    const auto line = [this] { return lines(); };
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 1500; ++i)
        text += "1A0/" + QByteArray::number(1'000'000 + 1000 * i) + "/01/////\n";
    const std::optional<TraceChunk> read = trace_file::read(text, {});
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(PackedChunk(read->mid(100, 100)).heapBytes(), 1574);

    // 15 chunks: the oldest 5 are left out.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("bench.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QSignalSpy loaded(&state->recording(), &TraceRecording::fileLoaded);
    sheet->loader().loadDroppedFile(file.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 20000));
    EXPECT_EQ(notices(), QStringList{"the oldest 500 records of bench.csv were left out: the trace "
                                     "memory limit is 17 KB"});
    EXPECT_EQ(line(), QStringLiteral("bench.csv: 1,000 records held, 500 left out at loading"));

    liveFrames(99); // the chunk being filled takes no room from the file yet
    EXPECT_EQ(notices().size(), 1);
    EXPECT_EQ(line(), QStringLiteral("bench.csv: 1,000 records held, 500 left out at loading; 99 "
                                     "live records held, not saved"));

    // The first live chunk: 11 chunks do not fit, the file's oldest goes, and with it the records
    // the grid lists.
    liveFrames(1);
    EXPECT_EQ(notices(), QStringList{"the oldest 500 records of bench.csv were left out, and live "
                                     "frames now push out its oldest records: the trace memory "
                                     "limit is 17 KB"});
    EXPECT_EQ(line(),
              QStringLiteral("bench.csv: 900 records held, 500 left out at loading, 100 "
                             "pushed out by live frames; 100 live records held, not saved\nthe "
                             "rows listed below were pushed out by the trace memory limit: Save "
                             "All does not write them"));

    // Two chunks more push out two more of the file's, told by the line alone.
    liveFrames(250);
    EXPECT_EQ(notices().size(), 1);
    EXPECT_EQ(line(),
              QStringLiteral("bench.csv: 700 records held, 500 left out at loading, 300 "
                             "pushed out by live frames; 350 live records held, not saved\nthe "
                             "rows listed below were pushed out by the trace memory limit: Save "
                             "All does not write them"));
    // A long line wraps: the sheet, beside the main column, gets no wider for it.
    EXPECT_LE(sheet->minimumSizeHint().width(), narrowest);
}

// A load that leaves records out under the memory limit, while a box streams: the first live
// chunks soon push out the file's oldest records too. The notice of the cut is not replaced before
// it is read: while it is not acknowledged it tells both, or, once its "ok" was pressed, the
// push-out is told alone. Neither names a count that goes on while it shows; the line counts.
// Each stays until its "ok", however long that takes.
TEST_F(SheetViewTest, ThePushOutIsToldWithoutReplacingTheNoticeOfTheCutUnread) {
    // 17 KB holds 10 of the file's chunks of 100 records (see the test above): 500 of 1,500 lines
    // are left out, and every live chunk pushes out one more of the file's chunks.
    PrefService::setDouble(MEMORY_PREF_TAG, 17408);
    const QString cut = QStringLiteral(
        "the oldest 500 records of bench.csv were left out: the trace memory limit is 17 KB");
    struct Case {
        const char* name;
        bool acknowledgedBeforeFrames;
        QString told;
    };
    const Case cases[] = {
        {"frames before the first notice is acknowledged", false,
         QStringLiteral("the oldest 500 records of bench.csv were left out, and live frames now "
                        "push out its oldest records: the trace memory limit is 17 KB")},
        {"frames once the first notice is acknowledged", true,
         QStringLiteral("live frames push out the oldest records of bench.csv: the trace memory "
                        "limit is 17 KB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSheet();
        ASSERT_TRUE(loadBenchFile(1500));
        EXPECT_EQ(notices(), QStringList{cut});
        timers.advance(1min);
        ASSERT_EQ(notices(), QStringList{cut});
        if (c.acknowledgedBeforeFrames)
            SnackBar::current(sheet.get())->actionButton()->click();

        liveFrames(100); // the first live chunk: pushed out 100 ms after the first frame
        EXPECT_EQ(notices(), QStringList{c.told});
        liveFrames(250); // two more chunks: 300 of the file's records pushed out
        EXPECT_EQ(notices(), QStringList{c.told});
        EXPECT_EQ(lines(),
                  QStringLiteral("bench.csv: 700 records held, 500 left out at loading, 300 "
                                 "pushed out by live frames; 350 live records held, not saved\n"
                                 "the rows listed below were pushed out by the trace memory "
                                 "limit: Save All does not write them"));

        timers.advance(1min);
        EXPECT_EQ(notices(), QStringList{c.told});
        SnackBar::current(sheet.get())->actionButton()->click();
        EXPECT_EQ(notices(), QStringList());
    }
}

// The notice of what a lowered limit dropped of a shown file is not replaced by the next one, that
// live frames now push out its records: both show, each until its "ok", whatever else happens.
TEST_F(SheetViewTest, TheNoticeOfALoweredLimitStaysBesideTheNextUntilAcknowledged) {
    recording = std::make_shared<TraceRecording>();
    makeSheet();
    ASSERT_TRUE(loadBenchFile(1500));
    PrefService::setDouble(MEMORY_PREF_TAG, 17408); // 10 chunks of the file (see above)
    makeSheet();
    sheet->showHeldRecords();
    QCoreApplication::processEvents();
    const QString dropped = QStringLiteral(
        "The lowered trace memory limit (17 KB) dropped the oldest 500 records of bench.csv.");
    const QString pushedOut = QStringLiteral(
        "live frames push out the oldest records of bench.csv: the trace memory limit is 17 KB");
    ASSERT_EQ(notices(), QStringList{dropped});

    liveFrames(100); // the first live chunk pushes out the file's oldest held
    EXPECT_EQ(notices(), (QStringList{dropped, pushedOut}));
    liveFrames(1000);
    timers.advance(1min);
    EXPECT_EQ(notices(), (QStringList{dropped, pushedOut}));

    const QList<SnackBar*> shown = SnackBar::shown(sheet.get());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_LT(shown[0]->geometry().bottom(), shown[1]->y()) << "one under the other";
    shown[0]->actionButton()->click();
    EXPECT_EQ(notices(), QStringList{pushedOut});
}

// The page rebuilt after the memory limit was lowered while a loaded file is shown: its sheet
// still shows the file, paused on the chunk browsed (now the oldest held), names it in its line
// with what the new limit dropped of it, so that the line adds up to the file's lines, and tells
// the drop once.
TEST_F(SheetViewTest, ASheetRebuiltUnderALowerLimitStillShowsTheFileAndTellsWhatWasDropped) {
    recording = std::make_shared<TraceRecording>();
    makeSheet();
    ASSERT_TRUE(loadBenchFile(1500));
    ASSERT_EQ(lines(), QStringLiteral("bench.csv: 1,500 records held"));

    // 17 KB holds 10 of the file's chunks (see above): the oldest 500 lines go.
    PrefService::setDouble(MEMORY_PREF_TAG, 17408);
    makeSheet();
    sheet->showHeldRecords();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->tracePaused());
    EXPECT_EQ(state->runPauseIndex(), 1);
    EXPECT_EQ(lines(), QStringLiteral(
                           "bench.csv: 1,000 records held, 500 dropped by a lowered memory limit"));
    EXPECT_EQ(notices(),
              QStringList{"The lowered trace memory limit (17 KB) dropped the oldest 500 "
                          "records of bench.csv."});
    ASSERT_EQ(state->displayRows().size(), 100);
    EXPECT_EQ(state->displayRows().first().field(trace_record::RawTimeStamp),
              QStringLiteral("1500000")); // line 500
    EXPECT_EQ(grid().rowList().originalLength(), 100);

    // Rebuilt again under the same limit: nothing more is dropped, nothing told again.
    makeSheet();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices(), QStringList());
    EXPECT_EQ(lines(), QStringLiteral(
                           "bench.csv: 1,000 records held, 500 dropped by a lowered memory limit"));
}

// A Save All while a loaded file is shown takes the file's records held out of the store: the line
// names the file they went to, so that its counts still add up to the file's lines, and that file
// holds what the line says: the file's records and the live ones it wrote.
TEST_F(SheetViewTest, ASaveAllOfAShownFileNamesWhereItsRecordsWent) {
    PrefService::setDouble(MEMORY_PREF_TAG, 17408); // 10 chunks of the file (see above)
    PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder());
    makeSheet();
    ASSERT_TRUE(loadBenchFile(1500)); // lines 500 to 1,499 held
    liveFrames(350);                  // 3 live chunks push out lines 500 to 799; 50 being filled
    ASSERT_EQ(sheet->heldLine()->text(),
              QStringLiteral("bench.csv: 700 records held, 500 left out at loading, 300 pushed out "
                             "by live frames; 350 live records held, not saved"));

    QSignalSpy saved(&sheet->saver(), &TraceFileSaver::saved);
    answerNextQuestion(QStringLiteral("Save All"));
    sheet->toolbar().saveButton()->click();
    ASSERT_TRUE(saved.wait(20'000));
    const QString savedPath = saved.first().first().toString();
    // 0 + 500 + 300 + 700 = 1,500 lines of bench.csv; 700 + 300 records written.
    EXPECT_EQ(sheet->heldLine()->text(),
              QStringLiteral("bench.csv: 0 records held, 500 left out at loading, 300 pushed out "
                             "by live frames, 700 saved to %1; 300 live records saved to %1; 50 "
                             "live records held, not saved")
                  .arg(QFileInfo(savedPath).fileName()));

    // The file: the header, lines 800 to 1,499 of bench.csv, then the 300 live records stored.
    QFile file(savedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = file.readAll().split('\n');
    ASSERT_EQ(written.size(), 1 + 700 + 300 + 1); // the last line ends the file
    EXPECT_EQ(written[1], QByteArray("1A0/1800000/01/////"));
    EXPECT_EQ(written[700], QByteArray("1A0/2499000/01/////"));
    EXPECT_EQ(written[701], QByteArray("1A0/5000000/00/////"));
    EXPECT_EQ(written[1000], QByteArray("1A0/5299000/2B/////")); // frame 299: data 0x12B cut to 2B
}

// Live frames go on while a Save All writes the shown file: they push out records lent to the save,
// which its file holds once written. Written, the line counts them as saved, so that it adds up to
// the file's lines and to what the saved file holds, and the rows listed from them are not lost;
// not written, they are lost: pushed out, and the rows listed say so. While the file is written,
// the rows listed are not said to be left out of it.
TEST_F(SheetViewTest, RecordsPushedOutWhileASaveAllWritesThemAreSavedOnceItIsWritten) {
    PrefService::setDouble(MEMORY_PREF_TAG, 17408); // 10 chunks of the file (see above)
    const QString lost = QStringLiteral("the rows listed below were pushed out by the trace memory "
                                        "limit: Save All does not write them");
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "not written");
        QTemporaryDir work;
        PrefService::setString(APPL_WORK_LOCAL_PATH, work.path());
        if (!written) { // a file where the folder of the saves should be: the write fails
            QFile blocker(work.filePath(QStringLiteral("DataRocorded")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        makeSheet();
        // Held: the file's chunks f5 to f14 (lines 500 to 1,499). Three live chunks push out f5 to
        // f7; 50 frames are being filled. The grid lists f9.
        ASSERT_TRUE(loadBenchFile(1500));
        liveFrames(350);
        QTest::mouseClick(sheet->toolbar().stepUpButton(), Qt::LeftButton);
        ASSERT_EQ(lines(), QStringLiteral("bench.csv: 700 records held, 500 left out at loading, "
                                          "300 pushed out by live frames; 350 live records held, "
                                          "not saved"));

        // Save All is lent f8 to f14 and the three live chunks. While it writes them, three more
        // live chunks push out f8 to f10, the rows listed among them.
        QSignalSpy saved(&sheet->saver(), &TraceFileSaver::saved);
        QSignalSpy failed(&sheet->saver(), &TraceFileSaver::saveFailed);
        answerNextQuestion(QStringLiteral("Save All"));
        sheet->toolbar().saveButton()->click();
        ASSERT_TRUE(sheet->saver().saving());
        liveFrames(250);
        // The 300 live records lent are being saved, not held unsaved; the file's records held
        // are counted once, as held and being saved.
        EXPECT_EQ(lines(), QStringLiteral("bench.csv: 400 records held and being saved to %1, 500 "
                                          "left out at loading, 600 pushed out by live frames; "
                                          "300 live records being saved to %1; 300 live records "
                                          "held, not saved")
                               .arg(state->recording().fileBeingSaved()));

        if (!written) {
            ASSERT_TRUE(failed.wait(20'000));
            // 400 + 500 + 600 = 1,500.
            EXPECT_EQ(lines(), QStringLiteral("bench.csv: 400 records held, 500 left out at "
                                              "loading, 600 pushed out by live frames; 600 live "
                                              "records held, not saved\n") +
                                   lost);
            // f8 to f10 were lent to the save and pushed out: no file holds them now.
            const QStringList told = notices();
            ASSERT_FALSE(told.isEmpty());
            EXPECT_TRUE(told.last().endsWith(
                QStringLiteral("\n300 records of bench.csv that the trace memory limit "
                               "dropped while they were being saved are no longer held.")))
                << told.last().toStdString();
            continue;
        }
        ASSERT_TRUE(saved.wait(20'000));
        const QString savedPath = saved.first().first().toString();
        // 0 + 500 + 300 + 700 = 1,500 lines of bench.csv; 700 + 300 records written.
        EXPECT_EQ(lines(), QStringLiteral("bench.csv: 0 records held, 500 left out at loading, 300 "
                                          "pushed out by live frames, 700 saved to %1; 300 live "
                                          "records saved to %1; 300 live records held, not saved")
                               .arg(QFileInfo(savedPath).fileName()));
        QFile file(savedPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> savedLines = file.readAll().split('\n');
        ASSERT_EQ(savedLines.size(), 1 + 700 + 300 + 1); // the last line ends the file
        EXPECT_EQ(savedLines[1], QByteArray("1A0/1800000/01/////"));
        EXPECT_EQ(savedLines[700], QByteArray("1A0/2499000/01/////"));
        EXPECT_EQ(savedLines[701], QByteArray("1A0/5000000/00/////"));
    }
}

// The rows a paused grid lists are copies that stay while live frames push out the records they
// show, or a save takes them: the sheet says when the memory limit has pushed out all or some of
// them, and names them as the rows listed, beside the records of the file still held. Rows a save
// has written are not lost.
TEST_F(SheetViewTest, TheSheetSaysWhenTheRowsItListsAreNoLongerHeld) {
    PrefService::setDouble(MEMORY_PREF_TAG, 17408); // 10 chunks of the file (see above)
    PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder());
    const QString none = QStringLiteral("the rows listed below were pushed out by the trace memory "
                                        "limit: Save All does not write them");
    const QString some = QStringLiteral("some of the rows listed below were pushed out by the "
                                        "trace memory limit: Save All does not write them");
    makeSheet();
    // Held: the file's chunks f0 to f9 (lines 500 to 1,499); the grid lists f0.
    ASSERT_TRUE(loadBenchFile(1500));
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 1,000 records held, 500 left out at loading"));
    liveFrames(100); // f0 pushed out
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 900 records held, 500 left out at loading, 100 "
                                      "pushed out by live frames; 100 live records held, not "
                                      "saved\n") +
                           none);
    QTest::mouseClick(sheet->toolbar().stepUpButton(), Qt::LeftButton); // lists f2, held
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 900 records held, 500 left out at loading, 100 "
                                      "pushed out by live frames; 100 live records held, not "
                                      "saved"));

    // A search lists the matches among f1 to f9; the live frames push out f1, then the rest.
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 900 records held, 500 left out at loading, 100 "
                                      "pushed out by live frames; 100 live records held, not "
                                      "saved\n900 records match"));
    liveFrames(100);
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 800 records held, 500 left out at loading, 200 "
                                      "pushed out by live frames; 200 live records held, not "
                                      "saved\n900 records match\n") +
                           some);
    liveFrames(800);
    EXPECT_EQ(lines(), QStringLiteral("bench.csv: 0 records held, 500 left out at loading, 1,000 "
                                      "pushed out by live frames; 1,000 live records held, not "
                                      "saved\n900 records match\n") +
                           none);

    // A live recording paused on its newest chunk, which Save All then writes: the line names
    // what it wrote, and the rows listed are in that file, not lost.
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    makeSheet();
    deliver("0x1A0(RX0)", "01", 250);
    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(lines(), QStringLiteral("250 live records held, not saved"));
    QSignalSpy saved(&sheet->saver(), &TraceFileSaver::saved);
    answerNextQuestion(QStringLiteral("Save All"));
    sheet->toolbar().saveButton()->click();
    ASSERT_TRUE(saved.wait(20'000));
    const QString savedName = QFileInfo(saved.last().first().toString()).fileName();
    EXPECT_EQ(lines(),
              QStringLiteral("200 live records saved to %1; 50 live records held, not saved")
                  .arg(savedName));

    // A second save writes the 50 and the 100 stored since; the rows listed stay written.
    deliver("0x1A0(RX0)", "01", 100);
    timers.advance(BottomSheetDemoState::SILENCE_TIMEOUT); // the 150 stored as a chunk
    answerNextQuestion(QStringLiteral("Save All"));
    sheet->toolbar().saveButton()->click();
    ASSERT_TRUE(saved.wait(20'000));
    EXPECT_EQ(lines(), QStringLiteral("150 live records saved to %1")
                           .arg(QFileInfo(saved.last().first().toString()).fileName()));
    // Running again, the saves are past: paused later, the line tells what is held.
    sheet->toolbar().runPauseButton()->click();
    deliver("0x1A0(RX0)", "01", 100);
    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(lines(), QStringLiteral("100 live records held, not saved"));
}

namespace {

// Pixels of a tool button, as it is drawn, near `colour`.
int buttonPixelsNear(QToolButton* button, QColor colour) {
    const QImage image = button->grab().toImage();
    const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) &&
                     near(pixel.blue(), colour.blue());
        }
    return count;
}

} // namespace

// With the identifier filter on, the sheet still tells what is held and shows that the filter is
// on: the funnel in the colour of an active mode, and while paused the line names the filter.
// After "clear trace data" the line tells what is held, not the matches of a listing gone.
TEST_F(SheetViewTest, UnderTheIdentifierFilterTheSheetTellsWhatIsHeldAndThatTheFilterIsOn) {
    makeSheet();
    TraceIdentifierFilter filter(*state, 2);
    sheet->followIdentifierFilter(filter);
    const QColor activeGreen(0x4C, 0xAF, 0x50); // as the timer's icon in time-stamp mode
    const auto funnelGreen = [&] {
        QCoreApplication::processEvents();
        return buttonPixelsNear(sheet->toolbar().filterButton(), activeGreen) > 10;
    };
    for (int i = 0; i < 175; ++i) {
        deliver("0x1A0(RX0)", "01");
        deliver("0x2B0(RX0)", "02");
    }
    flushRefresh();
    EXPECT_FALSE(funnelGreen());

    ASSERT_TRUE(closeFilterDialogWith(filter, {"1", "0"})); // running: hides 2B0 from now on
    EXPECT_TRUE(funnelGreen());
    EXPECT_EQ(lines(), QString());
    sheet->toolbar().runPauseButton()->click();
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved\nidentifier filter: 1 of 2 "
                                      "identifiers hidden; 175 records match"));

    sheet->toolbar().clearButton()->click();
    EXPECT_EQ(grid().rowList().originalLength(), 0);
    EXPECT_EQ(lines(), QStringLiteral("350 live records held, not saved\nidentifier filter: 1 of 2 "
                                      "identifiers hidden"));
    deliver("0x2B0(RX0)", "02", 50);
    flushRefresh();
    EXPECT_EQ(lines(), QStringLiteral("400 live records held, not saved\nidentifier filter: 1 of 2 "
                                      "identifiers hidden"));
    EXPECT_TRUE(funnelGreen());

    ASSERT_TRUE(closeFilterDialogWith(filter, {"1", "1"}));
    EXPECT_FALSE(funnelGreen());
    EXPECT_EQ(lines(), QStringLiteral("400 live records held, not saved"));
}

// The green of an active mode (the identifier filter on, time-stamp mode) is a state the user must
// see: it stands out 3:1 from the toolbar in both themes, on the window's background and on the
// fields' surface, and stays green, apart from the icons of the modes that are off.
TEST(TraceToolbarLook, TheGreenOfAnActiveModeStandsOutInBothThemes) {
    const auto greenInk = [](const QImage& image) {
        const test::InkMeasure ink = test::measureInk(image);
        QColor strongest = ink.background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (ColorUtils::contrastRatio(pixel, ink.background) >
                    ColorUtils::contrastRatio(strongest, ink.background))
                    strongest = pixel;
            }
        return std::pair{ink, strongest};
    };
    const auto isGreen = [](const QColor& colour) {
        return colour.hslHue() >= 100 && colour.hslHue() <= 145 && colour.hslSaturationF() >= 0.35;
    };
    for (const ThemeType type : {ThemeType::FlockGreen, ThemeType::FlockGreen_Dark}) {
        const QPalette palette = AppTheme::fromType(type).palette();
        for (const QPalette::ColorRole under : {QPalette::Window, QPalette::Base}) {
            SCOPED_TRACE(themeTypeName(type).toStdString() +
                         (under == QPalette::Window ? " on the window" : " on a field's surface"));
            QWidget window;
            QPalette shown = palette;
            shown.setColor(QPalette::Window, palette.color(under));
            window.setPalette(shown);
            TraceToolbar toolbar(TimerSource::system(), &window);
            toolbar.resize(1100, 80);
            window.show();
            toolbar.showState({.identifierFilterOn = true, .timeStampMode = true});
            QCoreApplication::processEvents();
            for (QToolButton* button : {toolbar.filterButton(), toolbar.timeStampModeButton()}) {
                const auto [ink, strongest] = greenInk(button->grab().toImage());
                EXPECT_EQ(ink.background, palette.color(under)) << button->toolTip().toStdString();
                EXPECT_GE(ink.ratio, ColorUtils::READABLE) << button->toolTip().toStdString();
                EXPECT_TRUE(isGreen(strongest))
                    << button->toolTip().toStdString() << ": " << strongest.name().toStdString();
            }
            toolbar.showState({});
            QCoreApplication::processEvents();
            for (QToolButton* button : {toolbar.filterButton(), toolbar.timeStampModeButton()})
                EXPECT_FALSE(isGreen(greenInk(button->grab().toImage()).second))
                    << button->toolTip().toStdString() << " while off";
        }
    }
}

// The counts and the limit as every message of the trace writes them.
TEST(HeldRecordTexts, CountsAndLimitsHaveOneFormat) {
    EXPECT_EQ(held_records::countText(1'170'900), QStringLiteral("1,170,900"));
    EXPECT_EQ(held_records::countText(999), QStringLiteral("999"));
    EXPECT_EQ(held_records::limitText(100 * 1048576), QStringLiteral("100 MB"));
    EXPECT_EQ(held_records::limitText(1048576 * 3 / 2), QStringLiteral("1.5 MB"));
    EXPECT_EQ(held_records::limitText(16384), QStringLiteral("16 KB"));
    EXPECT_EQ(
        held_records::leftOutAtLoadNotice(329'100, "messageData_14_03_22_123.csv", 100 * 1048576),
        QStringLiteral("the oldest 329,100 records of messageData_14_03_22_123.csv were left "
                       "out: the trace memory limit is 100 MB"));
    EXPECT_EQ(held_records::leftOutAtLoadNotice(1, QString(), 2048),
              QStringLiteral("the oldest record of the loaded file was left out: the trace memory "
                             "limit is 2 KB"));
    EXPECT_EQ(held_records::heldLine({}, QString()), QStringLiteral("no records held"));
    HeldRecordCounts one;
    one.live = 1;
    EXPECT_EQ(held_records::heldLine(one, QString()),
              QStringLiteral("1 live record held, not saved"));
    EXPECT_EQ(held_records::closeDetail(one),
              QStringLiteral("1 trace record is held and not saved: closing discards it."));
    HeldRecordCounts savedOne;
    savedOne.liveSaved = 1;
    savedOne.liveSavedTo = QStringLiteral("messageData_14_03_22_123.csv");
    EXPECT_EQ(held_records::heldLine(savedOne, QString()),
              QStringLiteral("1 live record saved to messageData_14_03_22_123.csv"));
    EXPECT_EQ(held_records::closeDetail(savedOne), QString());
}

// Stepped past a loaded file's last chunk, with live chunks stored after it: a cleared filter
// lists the file's last chunk again, not a live one.
TEST_F(SheetViewTest, AClearedFilterPastALoadedFilesEndListsTheFilesLastChunk) {
    makeSheet();
    QList<StoredRecord> file;
    for (int i = 0; i < 250; ++i)
        file.append(StoredRecord(test::liveRecord(i % 2 ? "0x2B0" : "0x1A0", "01"), {}));
    emit sheet->loader().bulkRecords(file); // chunks of 100, 100 and 50 records
    deliver("0x1A0(RX0)", "02", 150);
    ASSERT_EQ(state->chunkStore().chunkCount(), 4);
    for (int step = 0; step < 3; ++step)
        QTest::mouseClick(sheet->toolbar().stepUpButton(), Qt::LeftButton);
    ASSERT_EQ(state->chunkStore().chunkIndex(), 3);

    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2B0"))});
    ASSERT_TRUE(matchesListed());
    grid().setFilterWithFilterRows({});
    ASSERT_TRUE(matchesListed());
    QStringList keys;
    for (const KorvoRow* row : grid().rowList().filterOrOriginal())
        keys.append(row->cell(QStringLiteral("messageId"))->value().toString());
    EXPECT_EQ(keys.size(), 50);
    EXPECT_FALSE(keys.join(u' ').contains(QStringLiteral("RX0"))) << keys.join(u' ').toStdString();
}

// A theme switch gives the grid a new configuration while the application walks its widgets: the
// page buttons drawn anew meanwhile must not leave the walk a deleted one.
TEST_F(SheetViewTest, TheThemeSwitchesTwiceOverPagedRows) {
    makeSheet();
    QList<StoredRecord> file;
    for (int i = 0; i < 2000; ++i)
        file.append(StoredRecord(test::liveRecord(i % 2 ? "0x2B0" : "0x1A0", "01"), {}));
    emit sheet->loader().bulkRecords(file);
    QCoreApplication::processEvents();
    ASSERT_GT(grid().totalPage(), 1);
    auto* pagination = sheet->findChild<KorvoPagination*>();
    ASSERT_NE(pagination, nullptr);
    const QList<qint64> numbers = pagination->shownPageNumbers();
    ASSERT_FALSE(numbers.isEmpty());

    ThemeSwitcher switcher(ThemeSettings::startupTheme(), std::make_unique<QWidget>(), timers);
    for (const char* theme : {"dark", "light"}) {
        switcher.switchTheme(ThemeSettings::toggleTheme(ThemeSettings::currentThemeName()));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(PrefService::getString(APPL_THEME), QLatin1String(theme));
        EXPECT_EQ(grid().configuration(), trace_grid::configuration(QLatin1String(theme)));
        EXPECT_EQ(pagination->shownPageNumbers(), numbers);
    }
}

TEST_F(SheetViewTest, APausedSearchListsAtMostTheNewest50000MatchesAndSaysSo) {
    makeSheet();
    const auto listed = [this] { return qsizetype(grid().rowList().filterOrOriginal().size()); };
    deliver("0x1A0(RX0)", "01", 100);
    flushRefresh();
    sheet->toolbar().runPauseButton()->click();
    ASSERT_TRUE(state->tracePaused());
    for (int i = 0; i < 49'900; ++i)
        state->onLiveRecord(test::liveRecord("0x1A0(RX0)", "02"));
    state->onLiveRecord(test::liveRecord("0x2B0(RX0)", "02"));

    // Exactly at the cap: 100 + 49,900 records of 1A0, all listed.
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
    EXPECT_TRUE(sheet->searching());
    EXPECT_EQ(sheet->matchCount()->text(), QStringLiteral("searching the held records: 0 %"));
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(sheet->matchCount()->text(), QStringLiteral("50,000 records match"));
    EXPECT_EQ(listed(), 50'000);

    // One more: the oldest match (a record with data 01) is left out.
    state->onLiveRecord(test::liveRecord("0x1A0(RX0)", "02"));
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(sheet->matchCount()->text(),
              QStringLiteral("50,001 records match, the newest 50,000 are listed"));
    ASSERT_EQ(listed(), 50'000);
    qsizetype oldData = 0;
    for (const KorvoRow* row : grid().rowList().filterOrOriginal())
        oldData += row->cell(QStringLiteral("messageIdData"))->value().toString().startsWith("01");
    EXPECT_EQ(oldData, 99);
}

// The grid takes a search's rows a batch per turn of the event loop: a filter typed on while it
// takes them lists the new matches alone, once each.
TEST_F(SheetViewTest, AFilterTypedWhileMatchesAreListedReplacesThem) {
    makeSheet();
    const auto listed = [this] { return qsizetype(grid().rowList().filterOrOriginal().size()); };
    deliver("0x1A0(RX0)", "01", 100);
    flushRefresh();
    sheet->toolbar().runPauseButton()->click();
    for (int i = 0; i < 9'900; ++i)
        state->onLiveRecord(test::liveRecord("0x1A0(RX0)", "02"));
    for (int i = 0; i < 500; ++i)
        state->onLiveRecord(test::liveRecord("0x1A1(RX0)", "02"));

    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
    QSignalSpy gridChanged(&grid(), &KorvoGridStateManager::notified);
    while (listed() == 0 && gridChanged.wait(120'000)) {
    }
    ASSERT_GT(listed(), 0);
    ASSERT_LT(listed(), 10'000); // the first batch of 10,000 matches
    ASSERT_TRUE(sheet->searching());

    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(sheet->matchCount()->text(), QStringLiteral("10,500 records match"));
    EXPECT_EQ(listed(), 10'500);
    QCoreApplication::processEvents(); // a turn the former listing would have taken
    EXPECT_EQ(listed(), 10'500);
}

TEST_F(SheetViewTest, BrowsingWhileASearchRunsDropsTheSearch) {
    makeSheet();
    deliver("0x1A0(RX0)", "01", 300);
    flushRefresh();
    sheet->toolbar().runPauseButton()->click();
    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("1A0"))});
    ASSERT_TRUE(sheet->searching());
    emit sheet->toolbar().oldestRequested();
    EXPECT_FALSE(sheet->searching());
    EXPECT_FALSE(sheet->matchCount()->isVisibleTo(sheet.get()));
}

namespace {

// What a paused sheet shows a person: the line under the toolbar, how many rows the grid lists
// and on how many pages, and the times of day of the rows on the page shown.
struct PausedView {
    QString line;
    qsizetype listed = 0;
    qint64 pages = 0;
    QStringList pageTimes;
    bool operator==(const PausedView&) const = default;
};

// The time of day of a record time-stamped `millis` after midnight, as a row shows it.
QString timeOfDay(int millis) {
    return QString::asprintf("00:00:%02d.%03d", millis / 1000, millis % 1000);
}

} // namespace

// A column filter typed while the trace runs, then a pause, shows what the same filter typed after
// the pause shows: the search of every record held, with its count, its pages, the newest match on
// top, and the same step back to the previous chunk.
TEST_F(SheetViewTest, PausingUnderAFilterSetWhileRunningSearchesAsTypingItAfterPausingDoes) {
    const auto viewNow = [this] {
        PausedView view;
        view.line =
            sheet->matchCount()->isVisibleTo(sheet.get()) ? sheet->matchCount()->text() : QString();
        view.listed = qsizetype(grid().rowList().filterOrOriginal().size());
        view.pages = grid().totalPage();
        for (const KorvoRow* row : grid().rowList())
            view.pageTimes.append(row->cell(QStringLiteral("timeStamp"))->value().toString());
        return view;
    };
    const auto setFilter = [this] {
        grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
            QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("614"))});
    };
    // Held: 3,000 records a millisecond apart, in 30 chunks; every seventh is 0x614.
    const auto pauseWithFilter = [&](bool typedWhileRunning) {
        makeSheet();
        for (int i = 0; i < 3000; ++i) {
            timers.advance(1ms);
            state->onLiveRecord(test::liveRecord(
                i % 7 == 0 ? QStringLiteral("0x614(RX0)") : QStringLiteral("0x1A0(RX0)"),
                QStringLiteral("01"), QStringLiteral("00:00:00.001"), qint64(i) * 1000));
        }
        flushRefresh();
        if (typedWhileRunning)
            setFilter();
        sheet->toolbar().runPauseButton()->click();
        if (!typedWhileRunning)
            setFilter();
        EXPECT_TRUE(matchesListed());
        const PausedView paused = viewNow();
        QTest::mouseClick(sheet->toolbar().stepDownButton(), Qt::LeftButton);
        return std::pair{paused, viewNow()};
    };

    // Records 0, 7, ..., 2996 match: 429 of them, on 29 pages of 15; the newest on top.
    PausedView searched{QStringLiteral("429 records match"), 429, 29, {}};
    for (int i = 2996; i >= 2898; i -= 7)
        searched.pageTimes.append(timeOfDay(i));
    // One step back: the matches of chunk 28 (records 2800 to 2899), newest on top.
    PausedView stepped{QString(), 15, 1, {}};
    for (int i = 2898; i >= 2800; i -= 7)
        stepped.pageTimes.append(timeOfDay(i));

    for (const bool typedWhileRunning : {false, true}) {
        SCOPED_TRACE(typedWhileRunning ? "typed while running" : "typed after pausing");
        const auto [paused, afterStep] = pauseWithFilter(typedWhileRunning);
        EXPECT_EQ(paused.line, searched.line);
        EXPECT_EQ(paused.listed, searched.listed);
        EXPECT_EQ(paused.pages, searched.pages);
        EXPECT_EQ(paused.pageTimes, searched.pageTimes);
        EXPECT_EQ(afterStep.line, stepped.line);
        EXPECT_EQ(afterStep.listed, stepped.listed);
        EXPECT_EQ(afterStep.pageTimes, stepped.pageTimes);
    }
}

// Paused without a filter, the line under the toolbar says how many records are held, as it says
// how many match under one; records stored meanwhile count too.
TEST_F(SheetViewTest, PausedWithoutAFilterTheLineSaysHowManyRecordsAreHeld) {
    makeSheet();
    const auto line = [this] { return lines(); };
    deliver("0x1A0(RX0)", "01", 250); // two chunks and 50 records being filled
    EXPECT_EQ(line(), QString());
    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(line(), QStringLiteral("250 live records held, not saved"));
    deliver("0x2B0(RX0)", "02", 100);
    flushRefresh();
    EXPECT_EQ(line(), QStringLiteral("350 live records held, not saved"));

    grid().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2B0"))});
    ASSERT_TRUE(matchesListed());
    EXPECT_EQ(line(), QStringLiteral("350 live records held, not saved\n100 records match"));
    grid().setFilterWithFilterRows({});
    EXPECT_EQ(line(), QStringLiteral("350 live records held, not saved"));
    QTest::mouseClick(sheet->toolbar().stepDownButton(), Qt::LeftButton);
    EXPECT_EQ(line(), QStringLiteral("350 live records held, not saved"));

    sheet->toolbar().runPauseButton()->click();
    EXPECT_EQ(line(), QString());
}

// The identifier filter lists a few thousand identifiers; the records of those beyond the list are
// shown while running, and a paused search under the identifier filter lists them too.
TEST_F(SheetViewTest, APausedSearchListsTheIdentifiersBeyondTheFilterList) {
    makeSheet();
    TraceIdentifierFilter filter(*state, 2);
    sheet->followIdentifierFilter(filter);
    const auto keyOf = [](qsizetype i) {
        return QStringLiteral("0x%1(RX0)").arg(QString::number(0x10000 + i, 16).toUpper());
    };
    // 1A0 and 2B0, then new identifiers up to the list's end and 10 beyond it: one record each.
    const qsizetype beyond = 10;
    const qsizetype newOnes = IDENTIFIERS_KEPT - 2 + beyond;
    deliver("0x1A0(RX0)", "01");
    deliver("0x2B0(RX0)", "01");
    for (qsizetype i = 0; i < newOnes; ++i)
        deliver(keyOf(i), "01");
    flushRefresh();
    ASSERT_EQ(state->identifierKeys().size(), IDENTIFIERS_KEPT);
    sheet->toolbar().runPauseButton()->click();

    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"1", "0"}); // hides 2B0
    QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
    filter.dialogClosed();
    ASSERT_TRUE(refiltered.wait(5000));
    ASSERT_TRUE(matchesListed());
    const qsizetype held = 2 + newOnes;
    const QLocale english(QLocale::English);
    EXPECT_EQ(sheet->matchCount()->text(),
              QStringLiteral("identifier filter: 1 of %1 identifiers hidden; %2 records match")
                  .arg(english.toString(IDENTIFIERS_KEPT), english.toString(held - 1)));
    QStringList keys;
    for (const KorvoRow* row : grid().rowList().filterOrOriginal())
        keys.append(row->cell(QStringLiteral("messageId"))->value().toString());
    EXPECT_EQ(keys.size(), held - 1);
    EXPECT_FALSE(keys.contains(QStringLiteral("0x2B0(RX0)")));
    // The newest record, on top, is of the last identifier beyond the list.
    EXPECT_EQ(keys.value(0), keyOf(newOnes - 1));
}

// Run/pause in reach: shown, and whole within the sheet.
TEST_F(SheetViewTest, APausedTraceKeepsItsRunButtonAfterSaveAllAndWithALoadedFile) {
    PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder());
    makeSheet();
    TraceToolbar& toolbar = sheet->toolbar();
    QToolButton* runPause = toolbar.runPauseButton();
    const auto inReach = [&] {
        QCoreApplication::processEvents(); // the toolbar lays out its controls anew
        return runPause->isVisible() &&
               sheet->rect().contains(
                   QRect(runPause->mapTo(sheet.get(), QPoint()), runPause->size()));
    };
    const auto saveAll = [&] {
        QSignalSpy saved(&sheet->saver(), &TraceFileSaver::saved);
        answerNextQuestion(QStringLiteral("Save All"));
        toolbar.saveButton()->click();
        return saved.wait(20'000);
    };

    deliver("0x1A0(RX0)", "01", 250);
    EXPECT_TRUE(inReach()); // live
    runPause->click();
    ASSERT_TRUE(state->tracePaused());
    EXPECT_TRUE(inReach()); // paused

    // Every stored chunk is saved and leaves the store; the trace must still run again.
    ASSERT_TRUE(saveAll());
    ASSERT_EQ(state->chunkStore().chunkCount(), 0);
    EXPECT_TRUE(inReach());
    runPause->click();
    EXPECT_FALSE(state->tracePaused());

    // A loaded file is shown paused; saved, it leaves the store too.
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 150; ++i)
        text += "1A0/" + QByteArray::number(1000 * i) + "/01/////\n";
    const auto file = trace_file::read(text, {});
    ASSERT_TRUE(file.has_value());
    state->onBulkRecords(*file);
    ASSERT_TRUE(state->tracePaused());
    EXPECT_TRUE(inReach());
    ASSERT_TRUE(saveAll());
    ASSERT_EQ(state->chunkStore().chunkCount(), 0);
    EXPECT_TRUE(inReach());
    runPause->click();
    EXPECT_FALSE(state->tracePaused());

    // Running with nothing stored there is nothing to pause at: the button comes back with the
    // next stored chunk.
    EXPECT_FALSE(runPause->isVisibleTo(&toolbar));
    deliver("0x1A0(RX0)", "01", 100);
    EXPECT_TRUE(inReach());
}

// Under a limit of 0 MB nothing fits, yet the newest chunk stays: the memory bar reads full
// while records are held, live ones or a loaded file's.
TEST_F(SheetViewTest, UnderALimitOfZeroTheMemoryBarReadsFullWhileRecordsAreHeld) {
    PrefService::setDouble(MEMORY_PREF_TAG, 0);
    makeSheet();
    const QProgressBar* bar = sheet->toolbar().memoryBar();
    EXPECT_EQ(bar->value(), bar->minimum());
    ASSERT_TRUE(loadBenchFile(50));
    QCoreApplication::processEvents();
    EXPECT_EQ(state->chunkStore().recordCount(), 50);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Memory Buffer 100.00%"));

    liveFrames(250); // recorded behind the file: two chunks stored, half of the next filled
    QCoreApplication::processEvents();
    EXPECT_EQ(state->chunkStore().recordCount(), 150);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Memory Buffer 100.00%"));
}

// A file dropped on the sheet under a limit below one chunk (the settings page takes 0 MB): the
// grid lists the file's newest chunk, the line counts what is held, and the paused trace browses
// and runs again.
TEST_F(SheetViewTest, AFileLoadedUnderALimitBelowOneChunkShowsItsNewestChunk) {
    PrefService::setDouble(MEMORY_PREF_TAG, 0);
    makeSheet();
    const QString path = settings.folder() + QStringLiteral("/small-limit.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(trace_file::header(false));
    for (int i = 0; i < 230; ++i)
        file.write("1A0/" + QByteArray::number(1000 * i) + "/01/////\n");
    file.close();

    QSignalSpy loaded(&state->recording(), &TraceRecording::fileLoaded);
    sheet->loader().loadDroppedFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 20'000));
    ASSERT_TRUE(state->tracePaused());
    const auto timeStamps = [&] {
        QStringList stamps;
        for (const KorvoRow* row : grid().rowList().filterOrOriginal())
            stamps.append(row->cell(QStringLiteral("timeStamp"))->value().toString());
        return stamps;
    };
    const QStringList shown = timeStamps();
    ASSERT_EQ(shown.size(), 30);
    // Newest first: the file's lines 229 down to 200.
    EXPECT_EQ(shown.first(), QStringLiteral("00:00:00.229"));
    EXPECT_EQ(shown.last(), QStringLiteral("00:00:00.200"));
    EXPECT_EQ(lines(), QStringLiteral("small-limit.csv: 30 records held, 200 left out at loading"));
    EXPECT_EQ(state->chunkStore().chunkCount(), 1);

    QTest::mouseClick(sheet->toolbar().stepDownButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->toolbar().stepUpButton(), Qt::LeftButton);
    EXPECT_EQ(timeStamps(), shown); // the only chunk held
    sheet->toolbar().runPauseButton()->click();
    EXPECT_FALSE(state->tracePaused());
}
