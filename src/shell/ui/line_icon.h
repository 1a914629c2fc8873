#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

namespace velmar {

// An icon drawn as a line figure in one colour, for controls whose symbol no font on the machine
// is sure to carry. drawFigure draws on a 24 x 24 grid with a pen 2 wide in the colour; the
// picture has twice that resolution, so it stays sharp on high-density screens. A valid `disc`
// colour fills the grid's circle under the figure, for a figure that would not read on the
// background it stands on.
QIcon lineIcon(const QColor& colour, const std::function<void(QPainter&)>& drawFigure,
               const QColor& disc = QColor());

} // namespace velmar
