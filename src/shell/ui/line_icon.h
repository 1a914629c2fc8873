#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

namespace velmar {

// An icon drawn as a line figure in one colour, for controls whose symbol no font on the machine
// is sure to carry. drawFigure draws on a 24 x 24 grid with a pen 2 wide in the colour; the
// picture has twice that resolution, so it stays sharp on high-density screens.
QIcon lineIcon(const QColor& colour, const std::function<void(QPainter&)>& drawFigure);

} // namespace velmar
