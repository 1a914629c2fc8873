#pragma once

#include "mainwindow/icon_assignment_loader.h"
#include "mainwindow/icon_pages_state.h"
#include "shell/timer_source.h"
#include "visualisation/signal_catalog.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QVariantAnimation;

namespace velmar {

class DotsIndicator;
class IconSlots;
class SignalIconTile;

// The main page's paged grid of the 30 signal icons (appBarWidget): pages of `iconsPerPage`
// tiles that snap when swiped, with page dots under them. It reads the icon slots that the frame
// dispatcher keeps up to date; refresh() shows their current state. Tile gestures act on the
// slots: a double tap sets the slot's toggle request, a double tap on the counter row clears its
// counter and history, a long press opens the signal chooser for the slot's layout key. The
// keyboard reaches the tiles of the page shown (the page's own keys do what the gestures do) and
// the page dots, whose arrow keys turn the pages.
class SignalIconPages : public QWidget {
    Q_OBJECT
public:
    static constexpr int PAGE_ANIMATION_MS = 500;
    static constexpr auto NO_DATABASE_TEXT = "Please first import DBC or LDF File";

    // `catalog` is the loaded bus model for the chooser (empty without one); `scope` names the
    // layout keys.
    SignalIconPages(IconSlots& icons, SignalCatalog catalog, LayoutScope scope,
                    SharedFilterLink filter = {}, TimerSource& timers = TimerSource::system(),
                    QWidget* parent = nullptr);

    IconPagesState& pagesState() { return _pages; }
    const IconPagesState& pagesState() const { return _pages; }
    // Three columns (12 icons per page) when the page's split weight is above 0.5, else two.
    void setIconColumns(int columns);
    void zoomIn();
    void zoomOut();
    void zoomTo(int iconsPerPage);
    // Animates to `page` in 500 ms.
    void pageAnim(int page);

    // The tile showing `slot`, or null.
    SignalIconTile* tileForSlot(int slot) const;
    // Tiles per page as built, empty places included.
    int builtPageCount() const { return int(_pageWidgets.size()); }
    QList<int> slotsOfPage(int page) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

public slots:
    // Shows the slots' current state (the dispatcher's rebuild request).
    void refresh();

signals:
    // The page or the layout changed (the signal-group header follows it).
    void layoutChanged();
    // The chooser stored a new assignment for a slot.
    void assignmentChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Swipes over the tiles and the pages move the pages.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double windowWidth() const;
    void rebuildPages();
    void placeStrip(double page);
    void openChooser(int slot);
    void layoutTiles();
    // Tab comes to the tiles of the page being shown and to none of the others.
    void offerShownPageToTheKeyboard();

    IconSlots& _icons;
    SignalCatalog _catalog;
    LayoutScope _scope;
    SharedFilterLink _filter;
    TimerSource& _timers;
    IconPagesState _pages;
    QWidget* _viewport = nullptr;
    QWidget* _strip = nullptr;
    DotsIndicator* _dots = nullptr;
    QList<QWidget*> _pageWidgets;
    QList<SignalIconTile*> _tiles;
    QVariantAnimation* _animation = nullptr;
    double _shownPage = 0;
    bool _narrow = false;
    std::optional<double> _dragStartX;
    double _dragStartPage = 0;
};

} // namespace velmar
