// The card area on the offscreen platform: pages, titles, jumps, heights, the statistic tiles,
// the go-to dialog, the transmit editor and the refresh limit.
#include "cards/card_texts.h"
#include "cards/state_fixture.h"
#include "cards/ui/card_page_view.h"
#include "cards/ui/get_messagetogo.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/modal_backdrop.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "shell/app_theme.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/toggle_switch.h"
#include "support/control_contrast.h"
#include "support/manual_timer_source.h"
#include "support/tab_reaches_every_control.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace velmar;
using namespace velmar::test;
using namespace std::chrono_literals;

namespace {

class CardAreaTest : public StateFixture {
protected:
    CardAreaTest() {
        // 0x11A0 before 0x1A0: a key matches the identifier, not a part of it.
        messages.insert(5, testMessage("Wide", 0x11A0, 8, {{"A", 8}, {"Reserved_bits_0", 56}}));
        QList<TestField> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append({QStringLiteral("S%1").arg(i), 8});
        messages.append(testMessage("Twelve", 0x300, 8, twelve, "Gateway"));
    }

    MessagesPageCard& makeArea(int width = 1200) {
        state = makeState();
        port.receive(greeting());
        port.commands.clear();
        window = std::make_unique<QWidget>();
        window->resize(width, 1400);
        area = new MessagesPageCard(*state, std::make_shared<CardModel>(messages, false), &port,
                                    filter, hosts, timers, window.get());
        area->resize(width, 1400);
        window->show();
        return *area;
    }

    // The go-to dialog over 2000 more messages "Bulk0".."Bulk1999" (0x1000 on), in a window of
    // the given size, with the shared filter set to `filterText`.
    GetMessagetogo* openBulkGoTo(const QString& filterText, QSize windowSize = {1200, 1400}) {
        for (int k = 0; k < 2000; ++k)
            messages.append(
                testMessage(QStringLiteral("Bulk%1").arg(k), 0x1000 + k, 8, {{"A", 8}}));
        makeArea(windowSize.width());
        window->resize(windowSize);
        return openGoTo(filterText);
    }

    // The go-to dialog of the card area made last, with the shared filter set to `filterText`.
    GetMessagetogo* openGoTo(const QString& filterText) {
        filter.setText(filterText);
        area->openGoTo();
        return area->goToDialog();
    }

    int indexOfId(qint64 id) const {
        for (int i = 0; i < messages.size(); ++i)
            if (messages[i].id == id)
                return i;
        return -1;
    }

    // Ends the running page animation at once.
    void finishAnimation() {
        QPropertyAnimation* animation = area->pageView()->animation();
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }

    void press(QWidget* widget, QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    void tap(LongPressButton* button) {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    void longPress(QWidget* button) {
        QTest::mousePress(button, Qt::LeftButton);
        timers.advance(500ms);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    TransmitEditor* openEditor(int index) {
        area->openTransmitEditor(index);
        TransmitEditor* editor = area->transmitEditor();
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    ManualTimerSource timers;
    SharedFilterText filter;
    CardAreaHosts hosts;
    std::unique_ptr<MessagesPageCardState> state;
    std::unique_ptr<QWidget> window;
    MessagesPageCard* area = nullptr;
};

} // namespace

TEST_F(CardAreaTest, ViewportFractionFollowsTheWidth) {
    MessagesPageCard& cards = makeArea(1200);
    EXPECT_EQ(cards.pageView()->viewportFraction(), 0.5);
    // Two cards side by side: the one in focus and the next are both in sight.
    EXPECT_TRUE(cards.card(0)->isVisible());
    EXPECT_TRUE(cards.card(1)->isVisible());
    window->resize(600, 1400);
    cards.resize(600, 1400);
    EXPECT_EQ(cards.pageView()->viewportFraction(), 0.8);
    EXPECT_NEAR(cards.pageView()->pageWidth(), 0.8 * cards.pageView()->width(), 1e-9);
}

TEST_F(CardAreaTest, TitlesAndHeadings) {
    MessagesPageCard& cards = makeArea();
    EXPECT_EQ(cards.messageName(), "Body :   Clock:  0x10");
    EXPECT_EQ(cards.card(0)->headingText(), "TX Message:");
    EXPECT_EQ(cards.card(0)->content().dlcText, "DL :8");
    EXPECT_EQ(cards.card(0)->content().cycleText, "Cycle:  ms ");
    EXPECT_EQ(cards.card(0)->content().counterText, "Counter: 0");
    // Without a sender the title starts with "sender " and " : " twice.
    cards.onIdOut("A0");
    finishAnimation();
    EXPECT_EQ(cards.messageName(), "sender  :  :   Door:  0xA0");
}

TEST_F(CardAreaTest, IdOutJumpsToTheExactIdentifier) {
    MessagesPageCard& cards = makeArea();
    cards.onIdOut("1A0");
    EXPECT_TRUE(cards.jumpInProgress());
    EXPECT_EQ(cards.pageView()->animation()->duration(), 2000);
    finishAnimation();
    EXPECT_FALSE(cards.jumpInProgress());
    EXPECT_EQ(cards.pageView()->currentPage(), indexOfId(0x1A0));
    EXPECT_EQ(cards.currentCardIndex(), indexOfId(0x1A0));
    EXPECT_EQ(cards.messageName(), "sender  :  :   Light:  0x1A0");
    // A key that is only part of an identifier leaves everything where it is.
    cards.onIdOut("1A");
    EXPECT_FALSE(cards.jumpInProgress());
    EXPECT_EQ(cards.currentCardIndex(), indexOfId(0x1A0));
}

TEST_F(CardAreaTest, SecondJumpInterruptsTheFirstAndKeepsTheFlag) {
    MessagesPageCard& cards = makeArea();
    cards.onIdOut("1A0");
    cards.onIdOut("7FF");
    EXPECT_TRUE(cards.jumpInProgress());
    finishAnimation();
    EXPECT_FALSE(cards.jumpInProgress());
    EXPECT_EQ(cards.pageView()->currentPage(), indexOfId(0x7FF));
    EXPECT_EQ(cards.messageName(), state->cardTitles()[indexOfId(0x7FF)]);
}

TEST_F(CardAreaTest, GoToPicksLandOnTheirCards) {
    MessagesPageCard& cards = makeArea();
    filter.setText("Engine");
    cards.openGoTo();
    GetMessagetogo* dialog = cards.goToDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->filterField()->text(), "Engine");
    ASSERT_EQ(dialog->shownTitles(), QStringList{"Engine :   Engine:  0x50"});
    dialog->pick(0);
    finishAnimation();
    EXPECT_EQ(cards.currentCardIndex(), indexOfId(0x50));

    // A name pick (no sender) lands on the message of that name, not one containing it.
    filter.setText("");
    cards.openGoTo();
    dialog = cards.goToDialog();
    const int light = dialog->shownTitles().indexOf("sender  :  :   Light:  0x1A0");
    ASSERT_GE(light, 0);
    dialog->pick(light);
    finishAnimation();
    EXPECT_EQ(cards.currentCardIndex(), indexOfId(0x1A0));
}

TEST_F(CardAreaTest, GoToFilterIsSharedAndCaseSensitive) {
    MessagesPageCard& cards = makeArea();
    cards.openGoTo();
    GetMessagetogo* dialog = cards.goToDialog();
    QTest::keyClicks(dialog->filterField(), "engine");
    EXPECT_EQ(filter.text(), "engine");
    EXPECT_EQ(dialog->shownTitles().size(), messages.size()); // nothing matches: all shown
    dialog->filterField()->clear();
    QTest::keyClicks(dialog->filterField(), "Engine");
    EXPECT_EQ(dialog->shownTitles().size(), 1);
    // The backspace symbol closes with nothing picked; the cards stay.
    dialog->findChild<QToolButton*>("backspace")->click();
    EXPECT_FALSE(cards.jumpInProgress());
    EXPECT_EQ(cards.currentCardIndex(), 0);
}

TEST_F(CardAreaTest, GoToEntryWithoutIdentifierPieceDoesNotFail) {
    // "Message" a second time: the title is cut before the identifier.
    messages.append(testMessage("DiagMessage", 0x7DF, 8, {{"A", 8}}, "Tester"));
    MessagesPageCard& cards = makeArea();
    cards.openGoTo();
    GetMessagetogo* dialog = cards.goToDialog();
    const int diag = int(dialog->shownTitles().size()) - 1;
    EXPECT_EQ(dialog->shownTitles()[diag], "Tester :   Diag");
    dialog->pick(diag);
    EXPECT_EQ(dialog->pickedId(), "7DF");
    finishAnimation();
    EXPECT_EQ(cards.currentCardIndex(), diag);
}

TEST_F(CardAreaTest, DragPastTheMiddleSettlesOnTheNextCard) {
    MessagesPageCard& cards = makeArea(600);
    CardPageView* view = cards.pageView();
    MessageCardWidget* first = cards.card(0);
    const QPointF start(first->width() / 2.0, 100);
    const double pageWidth = view->pageWidth();
    press(first, QEvent::MouseButtonPress, start);
    press(first, QEvent::MouseMove, start - QPointF(pageWidth * 0.6, 0));
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(cards.messageName(), state->cardTitles()[1]);
    EXPECT_EQ(view->animation()->duration(), 500);
    EXPECT_EQ(view->animation()->state(), QAbstractAnimation::Running);
    press(first, QEvent::MouseButtonRelease, start - QPointF(pageWidth * 0.6, 0));
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->position(), 1.0);
    timers.advance(1s);
    EXPECT_EQ(cards.transmitEditor(), nullptr); // a drag is no tap

    // After a jump has ended, drags snap again.
    cards.onIdOut("7FF");
    finishAnimation();
    MessageCardWidget* last = cards.card(indexOfId(0x7FF));
    press(last, QEvent::MouseButtonPress, start);
    press(last, QEvent::MouseMove, start + QPointF(pageWidth * 0.6, 0));
    EXPECT_EQ(view->animation()->duration(), 500);
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->position(), indexOfId(0x7FF) - 1.0);
}

TEST_F(CardAreaTest, DoubleTapReturnsToTheFirstCard) {
    MessagesPageCard& cards = makeArea();
    cards.onIdOut("123");
    finishAnimation();
    MessageCardWidget* fifth = cards.card(4);
    QTest::mouseDClick(fifth, Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(cards.pageView()->animation()->duration(), 500);
    finishAnimation();
    EXPECT_EQ(cards.currentCardIndex(), 0);
    EXPECT_EQ(cards.messageName(), "Body :   Clock:  0x10");
    timers.advance(1s);
    EXPECT_EQ(cards.transmitEditor(), nullptr); // a double tap opens no editor
    QTest::mouseClick(cards.card(0), Qt::LeftButton, {}, QPoint(50, 100));
    timers.advance(1s);
    EXPECT_NE(cards.transmitEditor(), nullptr);
}

// Home on a focused card does what a double tap does: the row goes back to the first card, and
// the focus with it, since the card it was on leaves the row's sight.
TEST_F(CardAreaTest, HomeOnACardReturnsToTheFirstCardWithTheFocus) {
    MessagesPageCard& cards = makeArea();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    cards.onIdOut("123");
    finishAnimation();
    MessageCardWidget* fifth = cards.card(4);
    ASSERT_NE(fifth, nullptr);
    fifth->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(fifth->hasFocus());
    QTest::keyClick(fifth, Qt::Key_Home);
    EXPECT_EQ(cards.pageView()->animation()->duration(), 500);
    finishAnimation();
    EXPECT_EQ(cards.currentCardIndex(), 0);
    EXPECT_DOUBLE_EQ(cards.pageView()->position(), 0.0);
    EXPECT_EQ(QApplication::focusWidget(), cards.card(0));
    timers.advance(1s);
    EXPECT_EQ(cards.transmitEditor(), nullptr); // no tap
}

TEST_F(CardAreaTest, HeightButtonsFollowTheTable) {
    MessagesPageCard& cards = makeArea();
    cards.onIdOut("300");
    finishAnimation();
    ASSERT_EQ(state->cardRows()[cards.currentCardIndex()].size(), 12);
    longPress(cards.plusButton());
    EXPECT_EQ(cards.cardHeight(), 580);
    EXPECT_EQ(cards.pageView()->height(), 580);
    longPress(cards.minusButton());
    EXPECT_EQ(cards.cardHeight(), 400);
    for (int i = 0; i < 7; ++i)
        tap(cards.plusButton());
    EXPECT_EQ(cards.cardHeight(), 600);
    tap(cards.minusButton());
    EXPECT_EQ(cards.cardHeight(), 560);
}

TEST_F(CardAreaTest, StatisticTiles) {
    MessagesPageCard& cards = makeArea();
    tap(static_cast<LongPressButton*>(cards.statisticTitle(0)));
    ASSERT_NE(ShowToast::current(window.get()), nullptr);
    EXPECT_EQ(ShowToast::current(window.get())->text(), "no data received for this signal");
    EXPECT_EQ(static_cast<LongPressButton*>(cards.statisticTitle(2))->text(),
              "long Click to assign Signal :");
}

// The counter writes a count of thousands as every count of the program is written.
TEST_F(CardAreaTest, TheCounterGroupsItsThousands) {
    MessagesPageCard& cards = makeArea();
    for (int frame = 0; frame < 1000; ++frame)
        port.receive(canFrame(0x50, 1000 + frame, bytes({1, 0, 0, 0, 0, 0, 0, 0})));
    timers.advance(40ms);
    EXPECT_EQ(cards.card(1)->content().counterText, "Counter: 1,000");
}

TEST_F(CardAreaTest, StatusColoursAndTooltipsPerCard) {
    MessagesPageCard& cards = makeArea();
    port.receive(canFrame(0x50, 1000, bytes({1, 0, 0, 0, 0, 0, 0, 0})));
    timers.advance(40ms);
    EXPECT_EQ(cards.card(1)->content().status, 1);
    EXPECT_EQ(cards.card(0)->content().status, 0);
    EXPECT_EQ(cards.card(1)->content().counterText, "Counter: 1");
    // A fresh install shows decimal on the rows and in their tooltips alike: 2^32 - 1.
    EXPECT_EQ(cards.card(0)->rowsWidget()->tooltipOfRow(1),
              "start index 8 ,length 32bits,max  4294967295");
}

// The row's last card keeps its widget out of sight for the Tab order, but takes no refresh
// there (each change of its texts would be told to a screen reader): it shows its frames once it
// comes into sight.
TEST_F(CardAreaTest, TheLastCardOutOfSightTakesNoRefreshUntilItComesIntoSight) {
    MessagesPageCard& cards = makeArea();
    const int last = int(messages.size()) - 1;
    ASSERT_EQ(messages[last].id, 0x300);
    MessageCardWidget* card = cards.card(last);
    ASSERT_NE(card, nullptr) << "kept for the Tab order";
    ASSERT_FALSE(cards.pageView()->rect().intersects(card->geometry()));
    const int paints = card->repaintRequests();
    port.receive(canFrame(0x300, 1000, bytes({9, 0, 0, 0, 0, 0, 0, 0})));
    // A change on the card in focus has the cards refreshed.
    const int refreshes = cards.refreshCount();
    port.receive(canFrame(0x010, 1000, bytes({7, 0, 0, 0, 0, 0, 0, 0})));
    timers.advance(100ms);
    ASSERT_GT(cards.refreshCount(), refreshes);
    EXPECT_EQ(cards.card(0)->content().counterText, "Counter: 1");
    EXPECT_EQ(card->repaintRequests(), paints);
    EXPECT_EQ(card->content().counterText, "Counter: 0");
    cards.onIdOut("300");
    finishAnimation();
    timers.advance(40ms);
    ASSERT_EQ(cards.card(last), card);
    EXPECT_EQ(card->content().counterText, "Counter: 1");
}

TEST_F(CardAreaTest, CardsRefreshAtMostThirtyTimesASecondAndOnlyOnChange) {
    PrefService::setBool("integer/HEX", false);
    MessagesPageCard& cards = makeArea();
    const int before = cards.refreshCount();
    const int paintsBefore = cards.card(1)->repaintRequests();
    for (int frame = 0; frame < 1000; ++frame) {
        port.receive(canFrame(0x50, 1000 + frame, bytes({frame & 0xFF, 0, 0, 0, 0, 0, 0, 0})));
        timers.advance(1ms);
    }
    EXPECT_LE(cards.refreshCount() - before, 31);
    EXPECT_GE(cards.refreshCount() - before, 25);
    EXPECT_LE(cards.card(1)->repaintRequests() - paintsBefore, 31);
    // Unchanged data asks for no repaint.
    const int unchanged = cards.card(0)->repaintRequests();
    cards.refreshCards();
    EXPECT_EQ(cards.card(0)->repaintRequests(), unchanged);
}

TEST_F(CardAreaTest, TransmitEditorSendsTheExampleCommand) {
    PrefService::setString("CAN_CHANNEL", "channel1");
    PrefService::setString("NUMBER_TYPE", "Hex");
    MessagesPageCard& cards = makeArea();
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    ASSERT_EQ(editor->fieldCount(), 3);
    editor->field(0)->clear();
    QTest::keyClicks(editor->field(0), "12");
    editor->findChild<QToolButton*>("send")->click();
    ASSERT_EQ(port.commands.size(), 1);
    EXPECT_EQ(port.commands[0], "SEND_MESSAGEchannel10008000001A01200000000000000");
    // The LIN variant takes the LIN command whatever the channel says.
    PrefService::setString("CAN/LIN", "LIN Variant");
    editor = openEditor(indexOfId(0x1A0));
    editor->send();
    ASSERT_EQ(port.commands.size(), 2);
    EXPECT_TRUE(port.commands[1].startsWith("SEND_LIN_MESSAGE0008000001A0"))
        << port.commands[1].toStdString();
    Q_UNUSED(cards);
}

TEST_F(CardAreaTest, AFreshInstallSendsTheDecimalValuesTheCardShows) {
    MessagesPageCard& cards = makeArea();
    port.receive(canFrame(0x1A0, 1000, bytes({10, 5, 0, 0, 0, 0, 0, 0})));
    const int light = indexOfId(0x1A0);
    TransmitEditor* editor = openEditor(light);
    EXPECT_EQ(editor->field(0)->text(), "10");
    EXPECT_EQ(editor->fieldTooltip(0), "maximum value is   255 (start index 0 ,length 8bits)");
    editor->send();
    ASSERT_EQ(port.commands.size(), 1);
    // Switch 10 and Beam 5 go out as they came in.
    EXPECT_EQ(port.commands[0], "SEND_MESSAGEchannel00008000001A00A05000000000000");
    Q_UNUSED(cards);
}

TEST_F(CardAreaTest, TransmitEditorCloseAndCopyWriteNothing) {
    MessagesPageCard& cards = makeArea();
    QStringList copied;
    QObject::connect(&cards, &MessagesPageCard::transmitPanelFilled,
                     [&](const QString& id, const QString& data) { copied << id << data; });
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    editor->findChild<QToolButton*>("backspace")->click();
    editor = openEditor(indexOfId(0x1A0));
    editor->findChild<QToolButton*>("copy")->click();
    EXPECT_TRUE(port.commands.isEmpty());
    EXPECT_EQ(copied, (QStringList{"1A0", "0000000000000000"}));
    EXPECT_EQ(eventsOfKind(MessageBuilt), (QList<CardEvent>{{MessageBuilt, 1}}));
}

TEST_F(CardAreaTest, TransmitEditorClampsWithAToast) {
    PrefService::setBool("integer/HEX", false);
    MessagesPageCard& cards = makeArea();
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    editor->field(0)->clear();
    QTest::keyClicks(editor->field(0), "300");
    EXPECT_EQ(editor->field(0)->text(), "255");
    ASSERT_NE(ShowToast::current(editor), nullptr);
    EXPECT_EQ(ShowToast::current(editor)->text(),
              "maximum value is   255 (start index 0 ,length 8bits)");
    // The input filter refuses hexadecimal digits in decimal notation.
    QTest::keyClicks(editor->field(1), "f");
    EXPECT_EQ(editor->field(1)->text(), "0");
    // A 16th character is dropped (the 48-bit field takes 15 decimal digits).
    editor->field(2)->clear();
    QTest::keyClicks(editor->field(2), "1234567890123456");
    EXPECT_EQ(editor->field(2)->text(), "123456789012345");
    Q_UNUSED(cards);
}

TEST_F(CardAreaTest, NotationSwitchRewritesTheFields) {
    PrefService::setBool("integer/HEX", false);
    PrefService::setString("NUMBER_TYPE", "Hex");
    MessagesPageCard& cards = makeArea();
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    editor->field(0)->setText("255");
    editor->notationSwitch()->click();
    EXPECT_TRUE(editor->notationFlag());
    EXPECT_EQ(PrefService::getBool("integer/HEX"), true);
    EXPECT_EQ(editor->field(0)->text(), "ff");
    editor->notationSwitch()->click();
    EXPECT_EQ(editor->field(0)->text(), "255");
    EXPECT_EQ(PrefService::getBool("integer/HEX"), false);
    // Binary notation: a 16-bit field takes all sixteen ones.
    PrefService::remove("NUMBER_TYPE");
    editor->switchNotation(true);
    EXPECT_EQ(editor->field(0)->text(), "11111111");
    Q_UNUSED(cards);
}

TEST_F(CardAreaTest, SixteenBitFieldTakesItsWholeRangeInBinary) {
    messages.append(testMessage("Word", 0x400, 2, {{"Value", 16}, {"Reserved_bits_0", 16}}));
    PrefService::setString("NUMBER_TYPE", "Binary"); // integer/HEX unset follows it: binary
    MessagesPageCard& cards = makeArea();
    TransmitEditor* editor = openEditor(int(messages.size()) - 1);
    editor->field(0)->clear();
    QTest::keyClicks(editor->field(0), QString(16, '1'));
    EXPECT_EQ(editor->field(0)->text(), QString(16, '1'));
    editor->send();
    ASSERT_EQ(port.commands.size(), 1);
    EXPECT_EQ(port.commands[0], "SEND_MESSAGEchannel0000200000400FFFF");
    Q_UNUSED(cards);
}

TEST_F(CardAreaTest, StatisticTilesOpenTheirPagesAndEmpty) {
    PrefService::setString("CAN Variantchannel0SET_GRID_STAT_ELEMENTS1", "1/0");
    QStringList opened;
    hosts.openHeroChart = [&](int tile, const QString& title, const QMap<QString, int>& counts) {
        opened << QString::number(tile) << title << QString::number(counts.size());
    };
    hosts.openGridChooser = [&](int tile, const QString& key, std::function<void(bool)>) {
        opened << QString::number(tile) << key;
    };
    MessagesPageCard& cards = makeArea();
    auto* title = static_cast<LongPressButton*>(cards.statisticTitle(1));
    EXPECT_EQ(title->text(), "Speed");
    port.receive(canFrame(0x50, 1000, bytes({7, 0, 0, 0, 0, 0, 0, 0})));
    tap(title);
    EXPECT_EQ(opened, (QStringList{"1", "Speed", "1"}));
    cards.findChildren<QToolButton*>("closeTile").at(1)->click();
    tap(title);
    EXPECT_EQ(ShowToast::current(window.get())->text(), "no data received for this signal");
    opened.clear();
    longPress(cards.statisticTitle(2));
    EXPECT_EQ(opened, (QStringList{"2", "CAN Variantchannel0SET_GRID_STAT_ELEMENTS2"}));
}

// A signal the chooser assigns to a statistic tile titles the tile and is counted from the next
// frame on while frames keep arriving, without a restart; a chooser closed without a change
// leaves the tile as it was.
TEST_F(CardAreaTest, AStatisticTileTakesTheSignalTheChooserAssignsAtOnce) {
    const QString key = QStringLiteral("CAN Variantchannel0SET_GRID_STAT_ELEMENTS0");
    PrefService::setString(key, "1/0"); // Engine's Speed
    std::function<void(bool)> chooserClosed;
    hosts.openGridChooser = [&](int, const QString&, std::function<void(bool)> done) {
        chooserClosed = std::move(done);
    };
    QString openedTitle;
    QMap<QString, int> openedCounts;
    hosts.openHeroChart = [&](int, const QString& title, const QMap<QString, int>& counts) {
        openedTitle = title;
        openedCounts = counts;
    };
    MessagesPageCard& cards = makeArea();
    auto* title = static_cast<LongPressButton*>(cards.statisticTitle(0));
    EXPECT_EQ(title->text(), "Speed");
    // Speed 7 (bits 0-15), Gear 3 (bits 16-19, as the lines lie).
    const QByteArray gearThree = bytes({7, 0, 0x03, 0, 0, 0, 0, 0});
    port.receive(canFrame(0x050, 1000, gearThree));

    longPress(title);
    ASSERT_TRUE(chooserClosed);
    chooserClosed(false);
    EXPECT_EQ(title->text(), "Speed");
    EXPECT_EQ(state->statisticHistograms()[0], (QMap<QString, int>{{"7 digit", 1}}));

    longPress(title);
    PrefService::setString(key, "1/1"); // the chooser stores Gear while frames keep coming
    port.receive(canFrame(0x050, 2000, gearThree));
    timers.advance(1s);
    chooserClosed(true);
    EXPECT_EQ(title->text(), "Gear");
    port.receive(canFrame(0x050, 3000, bytes({7, 0, 0x05, 0, 0, 0, 0, 0})));
    port.receive(canFrame(0x050, 4000, bytes({7, 0, 0x05, 0, 0, 0, 0, 0})));
    tap(title);
    EXPECT_EQ(openedTitle, "Gear");
    EXPECT_EQ(openedCounts, (QMap<QString, int>{{"5 digit", 2}}));
}

TEST_F(CardAreaTest, CardsAwayFromTheFocusShowTheirFramesOnceInFocus) {
    MessagesPageCard& cards = makeArea();
    const int late = indexOfId(0x7FF);
    port.receive(canFrame(0x7FF, 1000, bytes({9, 0, 0, 0, 0, 0, 0, 0})));
    timers.advance(100ms);
    EXPECT_EQ(cards.card(late), nullptr); // out of sight: no card is made for it
    cards.onIdOut("7FF");
    finishAnimation();
    timers.advance(40ms);
    ASSERT_NE(cards.card(late), nullptr);
    EXPECT_EQ(cards.card(late)->content().counterText, "Counter: 1");
    EXPECT_EQ(cards.card(late)->content().status, 1);
}

TEST_F(CardAreaTest, TooltipsWaitForTheirDelay) {
    MessagesPageCard& cards = makeArea();
    const auto ask = [](QWidget* widget, QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
    };
    QToolButton* goTo = cards.findChild<QToolButton*>("goTo");
    ask(goTo, QPoint(5, 5));
    timers.advance(749ms);
    EXPECT_FALSE(QToolTip::isVisible());
    timers.advance(1ms);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "go to specific Message Card");

    CardRowsWidget* rows = cards.card(0)->rowsWidget();
    const QString rowTip = "start index 8 ,length 32bits,max  4294967295";
    ask(rows, QPoint(10, 45)); // the second row
    timers.advance(999ms);
    EXPECT_NE(QToolTip::text(), rowTip);
    timers.advance(1ms);
    EXPECT_EQ(QToolTip::text(), rowTip);
    QToolTip::hideText();
}

TEST_F(CardAreaTest, EveryTransmitEditorControlHasADelayedTooltip) {
    makeArea();
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    const QList<ToggleSwitch*> switches = editor->findChildren<ToggleSwitch*>();
    ASSERT_EQ(switches.size(), 2);
    const struct {
        QWidget* control;
        const char* text;
    } cases[] = {
        {editor->findChild<QToolButton*>("backspace"), "close without sending"},
        {switches[0], "RAW SIGNAL"},
        {switches[1], "integer/HEX"},
        {editor->findChild<QToolButton*>("copy"), "copy to Transmit message Card"},
        {editor->findChild<QToolButton*>("send"), "send to VelmarBox"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.text;
        EXPECT_EQ(c.control->toolTip(), c.text);
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), c.control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(c.control, &help);
        timers.advance(999ms);
        EXPECT_NE(QToolTip::text(), c.text) << "shown before its second";
        timers.advance(1ms);
        EXPECT_EQ(QToolTip::text(), c.text);
    }
    QToolTip::hideText();
}

// Each switch says beside it what it switches; a click on those words switches it too.
TEST_F(CardAreaTest, TheEditorsSwitchesCarryTheirLabelBesideThem) {
    makeArea();
    TransmitEditor* editor = openEditor(indexOfId(0x1A0));
    for (ToggleSwitch* toggle : {editor->rawSwitch(), editor->notationSwitch()}) {
        const QString label = toggle->toolTip();
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(toggle->text(), label);
        ASSERT_TRUE(label == "RAW SIGNAL" || label == "integer/HEX");
        // The words take their room beside the track and are drawn there.
        const int wordsWidth = toggle->fontMetrics().horizontalAdvance(label);
        EXPECT_GE(toggle->width(), ToggleSwitch::TRACK_WIDTH + wordsWidth);
        const QRect words(ToggleSwitch::TRACK_WIDTH, 0, toggle->width() - ToggleSwitch::TRACK_WIDTH,
                          toggle->height());
        EXPECT_GE(test::measureInk(toggle->grab(words).toImage()).ratio, ColorUtils::READABLE);
        const bool before = toggle->isChecked();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, words.center());
        EXPECT_NE(toggle->isChecked(), before);
    }
}

// The send symbol's random colour keeps its hue but reads 3:1 on the editor's background and
// fields in both colour sets, whatever the draw; a colour that reads already stays as drawn.
TEST(TransmitEditorColours, TheSendSymbolReadsWhateverColourIsDrawn) {
    for (const ThemeType type : {ThemeType::FlockGreen, ThemeType::FlockGreen_Dark}) {
        const AppTheme theme = AppTheme::fromType(type);
        for (const QRgb drawn : {0xFFFFFFu, 0xFFEB3Bu, 0xF5F7FDu, 0x9DB7EEu, 0x000000u, 0x121212u,
                                 0x000080u, 0x330066u, 0x808080u}) {
            const QColor shown =
                TransmitEditor::sendSymbolColour(0xAB000000u | drawn, theme.palette());
            SCOPED_TRACE(themeTypeName(type).toStdString() + " " +
                         QColor(drawn).name().toStdString());
            EXPECT_EQ(shown.alpha(), 255);
            EXPECT_GE(ColorUtils::contrastRatio(shown, theme.bg1), ColorUtils::READABLE);
            EXPECT_GE(ColorUtils::contrastRatio(shown, theme.surface), ColorUtils::READABLE);
            if (ColorUtils::contrastRatio(QColor(drawn), theme.bg1) >= ColorUtils::READABLE &&
                ColorUtils::contrastRatio(QColor(drawn), theme.surface) >= ColorUtils::READABLE) {
                EXPECT_EQ(shown.rgb(), QColor(drawn).rgb());
            } else if (QColor(drawn).hslSaturation() > 0) {
                EXPECT_NEAR(shown.hslHueF(), QColor(drawn).hslHueF(), 0.01);
            }
        }
    }
}

TEST_F(CardAreaTest, DialogsDimTheWindowWhileOpen) {
    MessagesPageCard& cards = makeArea();
    cards.openGoTo();
    EXPECT_EQ(window->findChildren<ModalBackdrop*>().size(), 1);
    cards.goToDialog()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<ModalBackdrop*>().isEmpty());
}

TEST_F(CardAreaTest, TheEditorGrowsOutOfItsCardOverADimmingWindow) {
    MessagesPageCard& cards = makeArea();
    const int door = indexOfId(0xA0);
    cards.onIdOut("A0");
    finishAnimation();
    MessageCardWidget* card = cards.card(door);
    const QRect cardOnScreen(card->mapToGlobal(card->cardRect().topLeft()),
                             card->cardRect().size());
    TransmitEditor* editor = openEditor(door);
    EXPECT_EQ(editor->heroTag(), MessageCardWidget::heroTag(door));
    EXPECT_EQ(editor->heroTag(), QStringLiteral("Tasks%1").arg(door));

    QPropertyAnimation* grow = nullptr;
    for (auto* animation : editor->findChildren<QPropertyAnimation*>())
        if (animation->targetObject() == editor && animation->propertyName() == "geometry")
            grow = animation;
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->duration(), 1000);
    EXPECT_EQ(grow->startValue().toRect(), cardOnScreen);
    EXPECT_EQ(editor->geometry(), cardOnScreen) << "the editor starts as its card";
    const QRect target = window->geometry().adjusted(20, 20, -20, -50);
    grow->setCurrentTime(1000);
    EXPECT_EQ(editor->geometry(), target);

    auto* backdrop = window->findChild<ModalBackdrop*>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->fade()->duration(), 200);
    backdrop->fade()->setCurrentTime(200);
    EXPECT_EQ(backdrop->alpha(), ModalBackdrop::ALPHA);
    editor->reject();
}

TEST_F(CardAreaTest, RowsOfAllCardsScrollTogether) {
    messages.append(messages.last());
    messages.last().id = 0x301;
    messages.last().idText = "301";
    MessagesPageCard& cards = makeArea();
    const int twelve = indexOfId(0x300);
    cards.onIdOut("300");
    finishAnimation();
    QCoreApplication::processEvents();
    QScrollBar* rows = cards.card(twelve)->rowController();
    ASSERT_GT(rows->maximum(), 40); // twelve rows of 40 pixels do not fit in 400
    rows->setValue(40);
    EXPECT_EQ(cards.card(twelve + 1)->rowController()->value(), 40);
}

TEST_F(CardAreaTest, ThousandsOfMessagesKeepWidgetsOnlyForTheCardsInSight) {
    for (int k = 0; k < 2000; ++k)
        messages.append(testMessage(QStringLiteral("Bulk%1").arg(k), 0x400 + k, 8, {{"A", 8}}));
    MessagesPageCard& cards = makeArea(1200);
    CardPageView* view = cards.pageView();
    ASSERT_EQ(view->pageCount(), messages.size());
    // Half the width per page: the card in focus and its neighbours, three at most, and the
    // first and the last card, which the Tab order holds; near an end, where fewer are in sight,
    // the cards not needed wait hidden for the next ones.
    const auto cardWidgets = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return cards.findChildren<MessageCardWidget*>().size();
    };
    EXPECT_LE(cardWidgets(), 3);
    // Through the messages to the end, as a user scrolling the pages.
    for (int page = 1; page < view->pageCount(); page += 97) {
        view->setPosition(page);
        ASSERT_NE(cards.card(page), nullptr) << page;
        EXPECT_EQ(cards.card(page)->index(), page);
        EXPECT_TRUE(cards.card(page)->isVisible());
        EXPECT_EQ(cards.card(page + 2), nullptr) << page;
        EXPECT_LE(cardWidgets(), 5) << page;
    }
    finishAnimation();
    const int last = int(messages.size()) - 1;
    cards.onIdOut(QString::number(0x400 + 1999, 16).toUpper());
    finishAnimation();
    ASSERT_NE(cards.card(last), nullptr);
    EXPECT_EQ(cards.messageName(), state->cardTitles()[last]);
    EXPECT_LE(cardWidgets(), 5);
}

// Held in a scroll view as the main page holds it: Tab goes from card to card in their order, the
// cards made as they come into sight included, and brings each card it focuses whole into the
// middle of the row; Shift+Tab goes the same way back.
TEST_F(CardAreaTest, TabGoesFromCardToCardAndBringsEachWholeIntoTheRow) {
    const Qt::TabFocusBehavior tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    MessagesPageCard& cards = makeArea(800);
    auto* column = new StyledScrollView(&cards, window.get());
    column->resize(window->size());
    column->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    CardPageView* view = cards.pageView();
    const auto cardOf = [](const QWidget* widget) -> const MessageCardWidget* {
        for (const QWidget* at = widget; at; at = at->parentWidget())
            if (const auto* card = qobject_cast<const MessageCardWidget*>(at))
                return card;
        return nullptr;
    };
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    cards.plusButton()->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QList<int> reached;
        for (const MessageCardWidget* card = cardOf(press(key)); card; card = cardOf(press(key))) {
            reached.append(card->index());
            const QRect inRow(card->mapTo(view, QPoint()), card->size());
            EXPECT_TRUE(view->rect().contains(inRow)) << "card " << card->index();
            EXPECT_EQ(view->currentPage(), card->index());
        }
        QList<int> expected;
        for (int index = 0; index < view->pageCount(); ++index)
            expected.append(key == Qt::Key_Tab ? index : view->pageCount() - 1 - index);
        EXPECT_EQ(reached, expected);
    }
    EXPECT_EQ(QApplication::focusWidget(), cards.plusButton());
    QGuiApplication::styleHints()->setTabFocusBehavior(tabFocus);
}

// The card a widget belongs to, or null.
const MessageCardWidget* cardOf(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (const auto* card = qobject_cast<const MessageCardWidget*>(at))
            return card;
    return nullptr;
}

// Held in a scroll view as the main page holds it, with a control after the row: Shift+Tab from
// there comes to every card, the last first, as Tab from before the row comes to every card, the
// first first, whatever cards the row has made (it has made the cards at its start, or those at
// its end): the row holds its two ends in the Tab order. Each card the focus comes to is a button
// named after its message for a screen reader, and Enter, Space or a screen reader's press opens
// its transmit editor.
TEST_F(CardAreaTest, TabAndShiftTabComeToEveryCardFromEitherEndEachANamedButton) {
    const TabReachesEveryControl tabReachesButtons;
    for (int k = 0; k < 8; ++k)
        messages.append(testMessage(QStringLiteral("More%1").arg(k), 0x600 + k, 8, {{"A", 8}}));
    MessagesPageCard& cards = makeArea(800);
    auto* column = new StyledScrollView(&cards, window.get());
    column->resize(window->width(), window->height() - 40);
    column->show();
    auto* after = new QPushButton(QStringLiteral("after the row"), window.get());
    after->setGeometry(0, window->height() - 40, 200, 40);
    after->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int count = cards.pageView()->pageCount();
    ASSERT_EQ(count, messages.size());
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    struct Round {
        Qt::Key key;
        QWidget* from;
        int rowAt; // the card the row shows before the round
    };
    for (const Round& round :
         {Round{Qt::Key_Backtab, after, 0}, Round{Qt::Key_Tab, cards.plusButton(), count - 1}}) {
        SCOPED_TRACE(QKeySequence(round.key).toString().toStdString());
        cards.pageView()->setPosition(round.rowAt);
        QCoreApplication::processEvents();
        round.from->setFocus(Qt::TabFocusReason);
        // The column's own stop and the statistic tiles' come between.
        QWidget* stop = press(round.key);
        for (int presses = 0; !cardOf(stop) && presses < 30; ++presses)
            stop = press(round.key);
        QList<int> reached;
        for (; cardOf(stop) && reached.size() <= count; stop = press(round.key)) {
            const MessageCardWidget* card = cardOf(stop);
            ASSERT_EQ(stop, card) << "the card itself is the stop";
            reached.append(card->index());
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(stop);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_EQ(button->text(QAccessible::Name), state->cardTitles()[card->index()]);
        }
        QList<int> expected;
        for (int index = 0; index < count; ++index)
            expected.append(round.key == Qt::Key_Tab ? index : count - 1 - index);
        EXPECT_EQ(reached, expected);
    }

    const int third = 2;
    cards.pageView()->setPosition(third);
    QCoreApplication::processEvents();
    QWidget* card = cards.card(third);
    ASSERT_NE(card, nullptr);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        card->setFocus(Qt::TabFocusReason);
        if (way == 2)
            QAccessible::queryAccessibleInterface(card)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        else
            QTest::keyClick(card, way == 0 ? Qt::Key_Return : Qt::Key_Space);
        QPointer<TransmitEditor> editor = area->transmitEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->heroTag(), MessageCardWidget::heroTag(third));
        editor->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(editor.isNull());
    }
}

// With a screen reader reading each stop as the focus comes to it (its name, role, rectangle and
// every ancestor's), Tab across every card and back: the row hands the card that leaves its sight
// to the message that comes into it, so that it deletes no widget and makes no more than the
// cards it shows at once and its two ends, and the reader finds each card under its message's
// name. A row that deleted and made a card at each step had the reader told of every widget
// deleted and made, and kept it busy for seconds.
TEST_F(CardAreaTest, TabAcrossEveryCardWithAScreenReaderDeletesNoWidget) {
    const TabReachesEveryControl tabReachesButtons;
    for (int k = 0; k < 20; ++k)
        messages.append(testMessage(QStringLiteral("More%1").arg(k), 0x600 + k, 8, {{"A", 8}}));
    MessagesPageCard& cards = makeArea(800);
    auto* column = new StyledScrollView(&cards, window.get());
    column->resize(window->size());
    column->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int count = cards.pageView()->pageCount();

    QStringList heard;
    const QMetaObject::Connection reader =
        QObject::connect(qApp, &QApplication::focusChanged, [&heard](QWidget*, QWidget* now) {
            QAccessibleInterface* stop = now ? QAccessible::queryAccessibleInterface(now) : nullptr;
            if (!stop)
                return;
            heard.append(stop->text(QAccessible::Name));
            for (QAccessibleInterface* at = stop; at && at->isValid(); at = at->parent()) {
                at->role();
                at->rect();
                at->text(QAccessible::Name);
            }
        });
    int deleted = 0;
    QSet<const QWidget*> watched;
    const auto watchRow = [&] {
        for (QWidget* widget : cards.pageView()->findChildren<QWidget*>())
            if (!watched.contains(widget)) {
                watched.insert(widget);
                QObject::connect(widget, &QObject::destroyed, [&deleted] { ++deleted; });
            }
    };
    watchRow();
    int mostCards = 0;
    QList<int> reached;
    cards.plusButton()->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        heard.clear();
        do {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            watchRow();
            mostCards = std::max(mostCards, int(cards.findChildren<MessageCardWidget*>().size()));
            if (const MessageCardWidget* card = cardOf(QApplication::focusWidget()))
                reached.append(card->index());
        } while (cardOf(QApplication::focusWidget()) && reached.size() < 3 * count);
        QStringList titles = state->cardTitles();
        if (key == Qt::Key_Backtab)
            std::reverse(titles.begin(), titles.end());
        EXPECT_EQ(heard.mid(0, count), titles);
    }
    QObject::disconnect(reader);
    EXPECT_EQ(reached.size(), 2 * count);
    EXPECT_EQ(deleted, 0) << "widgets deleted as Tab went across the cards";
    EXPECT_LE(mostCards, 5) << "the three cards in sight and the two ends at most";
}

TEST_F(CardAreaTest, ACardComingIntoSightTakesTheSharedRowOffset) {
    for (int copy = 1; copy <= 3; ++copy) {
        messages.append(messages.last());
        messages.last().id = 0x300 + copy;
        messages.last().idText = QString::number(0x300 + copy, 16);
    }
    // One more after them: the row's last card has its widget out of sight too.
    messages.append(testMessage("Tail", 0x400, 8, {{"A", 8}}));
    MessagesPageCard& cards = makeArea();
    const int twelve = indexOfId(0x300);
    cards.onIdOut("300");
    finishAnimation();
    QCoreApplication::processEvents();
    cards.card(twelve)->rowController()->setValue(40);
    ASSERT_EQ(cards.card(twelve + 3), nullptr); // not yet in sight
    cards.onIdOut("303");
    finishAnimation();
    QCoreApplication::processEvents(); // the new card's rows get their height
    ASSERT_NE(cards.card(twelve + 3), nullptr);
    EXPECT_EQ(cards.card(twelve + 3)->rowController()->value(), 40);
}

TEST_F(CardAreaTest, TappingAnEntryOfTheGoToListPicksIt) {
    GetMessagetogo* dialog = openBulkGoTo("Bulk199");
    ASSERT_NE(dialog, nullptr);
    // "Bulk199" and "Bulk1990" to "Bulk1999".
    ASSERT_EQ(dialog->shownTitles().size(), 11);
    QWidget* entries = dialog->entryList()->viewport();
    QCoreApplication::processEvents();
    // Entries are 36 pixels high, 6 apart: the middle of the third is at 42 * 2 + 18.
    QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, 102));
    EXPECT_EQ(dialog->pickedId(), "Bulk1991"); // without a sender the name is picked
    finishAnimation();
    EXPECT_EQ(area->messageName(), state->cardTitles()[indexOfId(0x1000 + 1991)]);
}

TEST_F(CardAreaTest, TheGoToListIsReachedAndPickedWithTheKeyboard) {
    GetMessagetogo* dialog = openBulkGoTo("Bulk199");
    ASSERT_NE(dialog, nullptr);
    QListView* list = dialog->entryList();
    // Tab leads from the filter field to the list.
    QWidget* next = dialog->filterField()->nextInFocusChain();
    while (next != dialog->filterField() && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, list);

    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(dialog->pickedId());
    QTest::keyClick(list, Qt::Key_Return);
    // "Bulk199", "Bulk1990", "Bulk1991": the third entry.
    EXPECT_EQ(dialog->pickedId(), "Bulk1991");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    finishAnimation();
    EXPECT_EQ(area->messageName(), state->cardTitles()[indexOfId(0x1000 + 1991)]);
}

TEST_F(CardAreaTest, TheGoToListOffersItsEntriesToAccessibilityTools) {
    makeArea();
    GetMessagetogo* dialog = openGoTo("Engine");
    ASSERT_NE(dialog, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog->entryList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Engine :   Engine:  0x50");

    dialog->reject();

    dialog = openGoTo("");
    list = QAccessible::queryAccessibleInterface(dialog->entryList());
    ASSERT_EQ(list->childCount(), messages.size());
    for (int i = 0; i < list->childCount(); ++i)
        EXPECT_EQ(list->child(i)->text(QAccessible::Name), dialog->shownTitles()[i]);
}

// At 1280x800 the dialog fits the window, its list shows as many whole entries as its height
// holds, and each entry is framed in its status colour.
TEST_F(CardAreaTest, TheGoToListAt1280x800) {
    GetMessagetogo* dialog = openBulkGoTo("", QSize(1280, 800));
    ASSERT_NE(dialog, nullptr);
    dialog->resize(dialog->sizeHint());
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->height(), 800);
    QListView* list = dialog->entryList();
    EXPECT_EQ(list->size(), QSize(300, 600));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    EXPECT_EQ(first.height(), 42);
    // Beside the scroll bar, which shows for 2000 entries.
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_TRUE(list->viewport()->rect().contains(first));
    EXPECT_GE(first.width(), list->viewport()->width() - 1);
    EXPECT_EQ(list->visualRect(list->model()->index(13, 0)).top(), 13 * 42);

    const QImage shot = dialog->grab().toImage();
    const QPoint listAt = list->viewport()->mapTo(dialog, QPoint(0, 0));
    const QColor frame = card_texts::statusColour(state->pagTextcolorint().value(0));
    // The left edge of the first entry's frame, halfway down its 36 pixels.
    EXPECT_EQ(shot.pixelColor(listAt + QPoint(0, 18)), frame);
    // Inside the frame, the list's own background.
    EXPECT_NE(shot.pixelColor(listAt + QPoint(4, 18)), frame);
    // The gap between the first and second entries holds no frame.
    EXPECT_NE(shot.pixelColor(listAt + QPoint(0, 39)), frame);
}
