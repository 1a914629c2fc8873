#pragma once

#include "cards/card_height.h"
#include "cards/card_model.h"
#include "cards/ui/card_area_hosts.h"
#include "shell/timer_source.h"

#include "cards/ui/get_messagetogo.h"
#include "cards/ui/transmit_editor.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;

namespace velmar {

class BoxPortLink;
struct CardContent;
class CardPageView;
class LongPressButton;
class MessageCardWidget;
class MessagesPageCardState;
class SharedFilterText;

// The card area of the main page: the title of the card in focus with the go-to and height
// buttons, one card page per message (with a widget while it is in sight), the hosted services
// tree, plot page and dashboard, and the six statistic tiles. It shows the receive state `state`
// and refreshes the cards at most REFRESH_MS apart, and only the cards whose shown texts changed.
class MessagesPageCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int REFRESH_MS = 33;
    static constexpr int SNAP_MS = 500;
    static constexpr int JUMP_MS = 2000;
    static constexpr int FIRST_CARD_MS = 500;
    static constexpr int BUTTON_TOOLTIP_MS = 750;

    enum class JumpKind { GoTo, IdOut, FirstCard };

    MessagesPageCard(MessagesPageCardState& state, std::shared_ptr<const CardModel> model,
                     BoxPortLink* port, SharedFilterText& filter, CardAreaHosts hosts = {},
                     TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

    CardPageView* pageView() const { return _pages; }
    // The card of message `index` while it has one (in sight, the first or the last), else nullptr.
    MessageCardWidget* card(int index) const;
    QString messageName() const;
    int currentCardIndex() const;
    bool jumpInProgress() const { return _jumpInProgress; }
    double cardHeight() const { return _height.value(); }
    LongPressButton* plusButton() const { return _plus; }
    LongPressButton* minusButton() const { return _minus; }
    QWidget* statisticTitle(int tile) const { return _tileTitles[tile]; }
    GetMessagetogo* goToDialog() const { return _goTo; }
    TransmitEditor* transmitEditor() const { return _editor; }
    int refreshCount() const { return _refreshCount; }

public slots:
    // The go-to dialog (getPopUpid); its pick jumps to the card.
    void openGoTo();
    // An identifier key of the trace sheet.
    void onIdOut(const QString& key);
    // The transmit editor of message `index` (getPopUpCardMessage).
    void openTransmitEditor(int index);
    // Shows the state's current texts on every card in sight whose texts changed.
    void refreshCards();

signals:
    // The transmit editor's copy: the transmit panel takes these identifier and data texts.
    void transmitPanelFilled(const QString& idText, const QString& dataText);

private:
    MessageCardWidget* makeCard(int index);
    CardContent contentOf(int index) const;
    void shareRowOffset(int offset);
    QWidget* buildTitleRow();
    QWidget* buildStatisticTiles();
    QWidget* hosted(const std::function<QWidget*()>& factory, const QString& name, int height);
    void scheduleRefresh();
    void onPageChanged(int page);
    void jumpToCard(int index, JumpKind kind);
    void jumpToKey(const QString& key, JumpKind kind);
    void applyHeight();
    void tapStatisticTitle(int tile);
    void longPressStatisticTitle(int tile);
    // The chooser gave the tile another signal: its title and counts are that signal's from now.
    void showStatisticAssignment(int tile);

    MessagesPageCardState& _state;
    std::shared_ptr<const CardModel> _model;
    BoxPortLink* _port;
    SharedFilterText& _filter;
    CardAreaHosts _hosts;
    TimerSource& _timers;

    QLabel* _title = nullptr;
    LongPressButton* _plus = nullptr;
    LongPressButton* _minus = nullptr;
    CardPageView* _pages = nullptr;
    int _rowOffset = 0;
    bool _sharingRowOffset = false;
    std::array<QWidget*, 6> _tileTitles{};
    CardHeight _height;
    bool _jumpInProgress = false;
    int _jumpAnimation = -1;
    bool _refreshPending = false;
    int _refreshCount = 0;
    QPointer<GetMessagetogo> _goTo;
    QPointer<TransmitEditor> _editor;
};

} // namespace velmar
