#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_pagination_window.h"
#include "grid/korvo_state_with_change.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <optional>

class QToolButton;

namespace velmar {

class TimerSource;

// The grid's footer bar of page buttons: first, previous, a window of numbered pages around the
// current one (as many as the width allows, KorvoPaginationWindow), next and last. It shows the
// page range in force when created and shows it again whenever the page, the number of pages or
// its width changes. Hand it to KorvoGrid as the footer.
//
// The bar keeps its buttons for its whole life and changes their texts, visibility and state in
// place, laid out before anything is drawn: a trace that streams changes the number of pages many
// times a second. A page button with the keyboard focus keeps it on its page number while the
// window of numbers moves. While that number is out of the window, or the focused arrow disabled,
// the current page's button holds the focus, and hands it back once the user's button is there
// again; the focus never leaves the bar on its own. A focused number that a drop of the number
// of pages takes out of the window is first held for FOCUSED_NUMBER_HOLD: the number of pages of a
// streaming trace goes down and up again from one refresh to the next. The bar stays as it was
// drawn, with the focus where it is, and takes the latest change at once if the number comes back
// meanwhile, or when the hold ends. A screen reader thus reads no move of the focus away and back,
// and Tab and Shift+Tab go on from the number the user chose. A move to another page or a new
// width is shown at once.
//
// The state manager and the timers must outlive the bar. User-interface thread only.
class KorvoPagination : public QWidget, private KorvoStateWithChange {
    Q_OBJECT
public:
    static constexpr int BAR_HEIGHT = 46;
    // The most numbered buttons the bar ever shows.
    static constexpr int MAX_NUMBERED =
        int(KorvoPaginationWindow::pagesToMove(KorvoPaginationWindow::MAX_ITEM_SIZE));

    static constexpr std::chrono::milliseconds FOCUSED_NUMBER_HOLD{1000};

    // Drawn in the state manager's style, and again whenever it takes a new configuration.
    KorvoPagination(KorvoGridStateManager& stateManager, TimerSource& timers,
                    QWidget* parent = nullptr);

    qint64 page() const { return _page.value_or(1); }
    qint64 totalPage() const { return _totalPage.value_or(0); }
    qint64 itemSize() const { return _itemSize; }
    // The numbers on the shown numbered buttons, in order.
    QList<qint64> shownPageNumbers() const;

    QToolButton* firstButton() const { return _first; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QToolButton* lastButton() const { return _last; }

    QSize sizeHint() const override {
        return {int(KorvoPaginationWindow::FIXED_WIDTH), BAR_HEIGHT};
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateState(const KorvoNotifierEvent& event) override;
    void markNeedsRebuild() override { showPages(); }
    void showPages();
    // Whether the bar stays as drawn for now: a drop of the number of pages has taken the focused
    // number out of `range`, and the hold it starts then has not ended.
    bool holdsFocusedNumber(const QWidget* focused, KorvoPaginationWindow::Range range);
    // The shown numbered button of `number`, or null.
    QToolButton* pageButton(qint64 number) const;
    // The bar's control that has the focus (the bar itself while it holds it), or null.
    QWidget* focusedControl();
    // The focus the user put on `control`: what it stands for is kept.
    void keepFocusOf(QWidget* control);
    void goTo(qint64 page);
    QToolButton* iconButton(const QString& glyph, const QString& tip);
    void styleArrows();
    QString numberStyle(bool current) const;

    std::optional<qint64> _page;
    std::optional<qint64> _totalPage;
    qint64 _itemSize = 0;
    QToolButton* _first;
    QToolButton* _previous;
    QToolButton* _next;
    QToolButton* _last;
    std::array<QToolButton*, MAX_NUMBERED> _numbered{};
    // The page number each numbered button stands for, 0 while hidden.
    std::array<qint64, MAX_NUMBERED> _numberOf{};
    // Where the user put the focus: a page number, or an arrow; and the control that holds the
    // focus in its place while it is gone (null while the focus is where the user put it).
    qint64 _keptNumber = 0;
    QToolButton* _keptArrow = nullptr;
    QWidget* _standIn = nullptr;
    bool _movingFocus = false;
    TimerSource& _timers;
    // What the bar was last drawn for.
    qint64 _drawnTotalPage = 0;
    qint64 _drawnItemSize = 0;
    enum class Hold { None, Running, Ended } _hold = Hold::None;
    // Tells the hold's end from that of an earlier hold, already over.
    quint64 _holdCount = 0;
};

} // namespace velmar
