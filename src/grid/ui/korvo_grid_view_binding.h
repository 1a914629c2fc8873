#pragma once

#include "grid/korvo_grid_view_services.h"

namespace velmar {

class KorvoCellEditorHost;
class KorvoGrid;

// The grid view as its state manager reaches it: focus (the grid or its open editor), scrolling,
// the rows' real geometry, the held modifiers and the system clipboard.
class KorvoGridViewBinding : public KorvoGridViewServices {
public:
    KorvoGridViewBinding(KorvoGrid& grid, KorvoCellEditorHost& editors)
        : _grid(grid), _editors(editors) {}

    bool hasFocusNode() const override;
    void requestFocus() override;
    KorvoGridKeyPressed keyPressed() const override;
    void moveScrollByRow(KorvoMoveDirection direction, qint64 rowIdx) override;
    void moveScrollByColumn(KorvoMoveDirection direction, qint64 columnIdx) override;
    void scrollToEdge(KorvoMoveDirection direction) override;
    qint64 rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const override;
    std::optional<KorvoGridCellPosition> selectingPositionAt(QPointF offset) const override;
    void scrollUpdate(QPointF offset, KorvoGridScrollUpdateDirection direction) override;
    void stopScroll(KorvoGridScrollUpdateDirection direction) override;
    bool focusColumnFilter(const KorvoColumn* column) override;
    QString clipboardText() const override;
    void setClipboardText(const QString& text) override;

private:
    KorvoGrid& _grid;
    KorvoCellEditorHost& _editors;
};

} // namespace velmar
