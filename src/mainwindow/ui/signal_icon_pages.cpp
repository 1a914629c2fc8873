/*
 * Builds the pages of signal tiles side by side on one strip and slides it behind a viewport.
 * IconPagesState holds the counts, the columns and the page index; rebuildPages() turns them into
 * widgets, layoutTiles() sizes these and placeStrip() puts the strip at a page, which may be
 * fractional during a drag or an animation. Zooming, a new column count and crossing the narrow
 * window width build everything anew, while other resizes only lay out again. The event filter
 * sees mouse events before the tiles, so it can take a drag and let a tap through.
 */
#include "mainwindow/ui/signal_icon_pages.h"

#include "mainwindow/icon_slots.h"
#include "mainwindow/ui/signal_icon_tile.h"
#include "shell/ui/dots_indicator.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/widget_disposal.h"
#include "visualisation/visualisation_keys.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace velmar {

namespace {

// A press counts as a swipe once it has moved further than this sideways; below that an unsteady
// double tap or long press still reaches the tile.
constexpr double SWIPE_START_PX = 10;
constexpr auto ICON_CHOOSER_TITLE = "Select Icons Element :";
constexpr auto ICON_CHOOSER_NAME_KEY = "SET_ICON_ELEMENTS_NAME";

} // namespace

SignalIconPages::SignalIconPages(IconSlots& icons, SignalCatalog catalog, LayoutScope scope,
                                 SharedFilterLink filter, TimerSource& timers, QWidget* parent)
    : QWidget(parent), _icons(icons), _catalog(std::move(catalog)), _scope(std::move(scope)),
      _filter(std::move(filter)), _timers(timers) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _viewport = new QWidget(this);
    _viewport->setObjectName(QStringLiteral("iconPagesViewport"));
    _viewport->installEventFilter(this);
    column->addWidget(_viewport, 1);
    _strip = new QWidget(_viewport);

    _animation = new QVariantAnimation(this);
    _animation->setDuration(PAGE_ANIMATION_MS);
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& page) { placeStrip(page.toDouble()); });
    // Comes last because it stops the animation and parents the pages to the strip.
    rebuildPages();
}

double SignalIconPages::windowWidth() const {
    return window() ? window()->width() : width();
}

void SignalIconPages::setIconColumns(int columns) {
    if (columns == _pages.iconColumns())
        return;
    _pages.setIconColumns(columns);
    rebuildPages();
}

void SignalIconPages::zoomIn() {
    _pages.zoomIn();
    rebuildPages();
}

void SignalIconPages::zoomOut() {
    _pages.zoomOut();
    rebuildPages();
}

void SignalIconPages::zoomTo(int iconsPerPage) {
    _pages.zoomTo(iconsPerPage);
    rebuildPages();
}

// Discards the pages, tiles and dots and makes them again from _pages, then shows the current page
// without animation. A running animation is stopped first, as its next step would move the strip
// off that page.
void SignalIconPages::rebuildPages() {
    _animation->stop();
    // Also runs in the pages' resize, which may come inside a theme switch's walk over all
    // widgets.
    for (QWidget* page : std::as_const(_pageWidgets))
        disposeWidget(page);
    _pageWidgets.clear();
    _tiles.clear();
    disposeWidget(_dots);
    // Remembered so that resizeEvent() can tell when the window crosses the limit; the grid places
    // and LED radii chosen below stay fixed until the next rebuild.
    _narrow = windowWidth() < IconPagesState::NARROW_WIDTH;
    const double width = windowWidth();
    const int columns = _pages.gridColumns(width);
    for (int page = 0; page < _pages.iconPageCount(); ++page) {
        auto* pageWidget = new QWidget(_strip);
        pageWidget->installEventFilter(this);
        auto* grid = new QGridLayout(pageWidget);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setAlignment(Qt::AlignTop);
        for (int position = 0; position < _pages.iconsPerPage(); ++position) {
            const int slot = _pages.slotAt(page, position);
            QWidget* cell = nullptr;
            if (slot < 0) {
                cell = new QWidget(pageWidget); // an empty place past the last slot
            } else {
                auto* tile = new SignalIconTile(_icons, slot, _pages.ledRadius(width),
                                                _pages.digitSize(), _timers, pageWidget);
                tile->setObjectName(QStringLiteral("iconTile%1").arg(slot));
                tile->installEventFilter(this);
                connect(tile, &SignalIconTile::toggleRequested, this,
                        [this](int s) { _icons.iconToggleRequests[s] = true; });
                connect(tile, &SignalIconTile::counterClearRequested, this, [this, tile](int s) {
                    _icons.iconHistories[s].clear();
                    _icons.iconChangeCounters[s] = 0;
                    tile->refresh();
                });
                connect(tile, &SignalIconTile::chooserRequested, this,
                        &SignalIconPages::openChooser);
                _tiles.append(tile);
                cell = tile;
            }
            grid->addWidget(cell, position / columns, position % columns);
        }
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // matters when the pages are rebuilt on screen.
        pageWidget->show();
        _pageWidgets.append(pageWidget);
    }
    _dots = new DotsIndicator(_pages.iconPageCount(), this);
    _dots->setPageWord(QStringLiteral("icon page"));
    layout()->addWidget(_dots);
    connect(_dots, &DotsIndicator::pageSelected, this, &SignalIconPages::pageAnim);
    _shownPage = _pages.iconPageIndex();
    layoutTiles();
    placeStrip(_shownPage);
    offerShownPageToTheKeyboard();
    updateGeometry();
    emit layoutChanged();
}

void SignalIconPages::offerShownPageToTheKeyboard() {
    // An empty place puts a negative slot in this list, which matches no tile.
    const QList<int> shown = slotsOfPage(_pages.iconPageIndex());
    for (SignalIconTile* tile : std::as_const(_tiles))
        tile->setFocusPolicy(shown.contains(tile->slot()) ? Qt::TabFocus : Qt::NoFocus);
}

void SignalIconPages::layoutTiles() {
    const QSize page = _viewport->size();
    _strip->resize(page.width() * int(_pageWidgets.size()), page.height());
    const double width = windowWidth();
    const int columns = _pages.gridColumns(width);
    // Rounded up so that a part-filled last row counts: 8 icons in 3 columns give (8 + 2) / 3 = 3
    // rows.
    const int rows = (_pages.iconsPerPage() + columns - 1) / columns;
    // The smaller of the height that column width and aspect ratio ask for and the height at which
    // the rows fit. With 4 rows in a viewport 400 px high the second is (400 - 8) / 4 - 6 = 92,
    // the 8 being the grid's top and bottom margins.
    const double tileHeight =
        std::min((page.width() / double(columns)) / _pages.tileAspectRatio(width),
                 (page.height() - 8.0) / rows - 6);
    for (int i = 0; i < _pageWidgets.size(); ++i)
        _pageWidgets[i]->setGeometry(i * page.width(), 0, page.width(), page.height());
    for (SignalIconTile* tile : std::as_const(_tiles))
        tile->setFixedHeight(std::max(24, int(tileHeight)));
}

// Page 1.5 in a viewport 600 px wide puts the strip at x = -900, with half of page 1 and half of
// page 2 in view.
void SignalIconPages::placeStrip(double page) {
    _shownPage = page;
    _strip->move(int(std::lround(-page * _viewport->width())), 0);
    if (_dots)
        _dots->setPage(page);
}

// Sets the state's page at once and lets the strip follow. The animation starts from the position
// shown, so a turn during a drag or another animation goes on without a jump, and it ends at the
// index read back from the state.
void SignalIconPages::pageAnim(int page) {
    _pages.setPageIndex(page);
    _animation->stop();
    _animation->setStartValue(_shownPage);
    _animation->setEndValue(double(_pages.iconPageIndex()));
    _animation->start();
    offerShownPageToTheKeyboard();
    emit layoutChanged();
}

SignalIconTile* SignalIconPages::tileForSlot(int slot) const {
    for (SignalIconTile* tile : _tiles)
        if (tile->slot() == slot)
            return tile;
    return nullptr;
}

QList<int> SignalIconPages::slotsOfPage(int page) const {
    QList<int> result;
    for (int position = 0; position < _pages.iconsPerPage(); ++position)
        result.append(_pages.slotAt(page, position));
    return result;
}

int SignalIconPages::heightForWidth(int width) const {
    const int dots = _dots ? _dots->sizeHint().height() : 0;
    return int(width / _pages.pagesAspectRatio(windowWidth())) + dots;
}

QSize SignalIconPages::sizeHint() const {
    return {600, heightForWidth(600)};
}

void SignalIconPages::refresh() {
    for (SignalIconTile* tile : std::as_const(_tiles))
        tile->refresh();
}

void SignalIconPages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((windowWidth() < IconPagesState::NARROW_WIDTH) != _narrow) {
        rebuildPages();
        return;
    }
    layoutTiles();
    placeStrip(_shownPage);
}

bool SignalIconPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _viewport && event->type() == QEvent::Resize) {
        layoutTiles();
        placeStrip(_shownPage);
        return false;
    }
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Global, because the tiles and pages move with the strip and a local x would shift during the
    // drag.
    const double x = mouse->globalPosition().x();
    const double pageWidth = std::max(1, _viewport->width());
    // The press goes on to the tile, which needs it for its long press. The second press of a
    // double tap comes as another event type and starts no drag.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        _dragStartX = x;
        _dragStartPage = _shownPage;
        return false;
    }
    if (!_dragStartX)
        return false;
    const double moved = x - *_dragStartX;
    if (type == QEvent::MouseMove && std::abs(moved) > SWIPE_START_PX) {
        // The tile must drop its pending long press here, since a release that ends a swipe is
        // kept from it.
        if (auto* tile = qobject_cast<SignalIconTile*>(watched))
            tile->cancelPress();
        _animation->stop();
        // Dragging left raises the page: from page 1 a move of -240 px in a 600 px viewport gives
        // 1.4. The clamp stops the strip at the first and last page.
        placeStrip(std::clamp(_dragStartPage - moved / pageWidth, 0.0,
                              double(_pages.iconPageCount() - 1)));
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        _dragStartX.reset();
        // The nearest page wins: released at 1.4 the strip goes back to page 1, at 1.6 on to page
        // 2.
        if (std::abs(moved) > SWIPE_START_PX) {
            pageAnim(int(std::lround(_shownPage)));
            return true;
        }
    }
    return false;
}

void SignalIconPages::openChooser(int slot) {
    if (_catalog.messageCount() == 0) {
        ShowToast::showToast(QLatin1String(NO_DATABASE_TEXT), this, ShowToast::defaultSeconds,
                             _timers);
        return;
    }
    // The QPointer turns null when the pages are deleted, so an answer that comes after that emits
    // nothing.
    openSignalChooser(this, _catalog, _scope.key(visualisation_keys::ICON_ELEMENTS, slot),
                      QLatin1String(ICON_CHOOSER_TITLE), QLatin1String(ICON_CHOOSER_NAME_KEY), slot,
                      _filter, [pages = QPointer(this)](bool changed) {
                          if (changed && pages)
                              emit pages->assignmentChanged();
                      });
}

} // namespace velmar
