#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_pagination_window.h"
#include "grid/korvo_state_with_change.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QToolButton;

namespace velmar {

// The grid's footer bar of page buttons: first, previous, a window of numbered pages around the
// current one (as many as the width allows, KorvoPaginationWindow), next and last. It shows the
// page range in force when created and rebuilds its buttons whenever the page, the number of pages
// or its width changes. Hand it to KorvoGrid as the footer.
//
// The state manager must outlive the bar. User-interface thread only.
class KorvoPagination : public QWidget, private KorvoStateWithChange {
    Q_OBJECT
public:
    static constexpr int BAR_HEIGHT = 46;

    // Drawn in the state manager's style, and again whenever it takes a new configuration.
    explicit KorvoPagination(KorvoGridStateManager& stateManager, QWidget* parent = nullptr);

    qint64 page() const { return _page.value_or(1); }
    qint64 totalPage() const { return _totalPage.value_or(0); }
    qint64 itemSize() const { return _itemSize; }
    // The numbers on the numbered buttons, in order.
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

private:
    void updateState(const KorvoNotifierEvent& event) override;
    void markNeedsRebuild() override { rebuild(); }
    void rebuild();
    void goTo(qint64 page);
    QToolButton* iconButton(const QString& glyph, const QString& tip);
    void styleArrows();
    std::optional<qint64> _page;
    std::optional<qint64> _totalPage;
    qint64 _itemSize = 0;
    QHBoxLayout* _numbers;
    QToolButton* _first;
    QToolButton* _previous;
    QToolButton* _next;
    QToolButton* _last;
};

} // namespace velmar
