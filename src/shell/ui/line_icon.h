#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

#include <functional>

class QPainter;
class QWidget;

namespace velmar {

// An icon drawn as a line figure in one colour, for controls whose symbol no font on the machine
// is sure to carry. drawFigure draws on a 24 x 24 grid with a pen 2 wide in the colour; the
// picture has twice that resolution, so it stays sharp on high-density screens. A valid `disc`
// colour fills the grid's circle under the figure, for a figure that would not read on the
// background it stands on.
QIcon lineIcon(const QColor& colour, const std::function<void(QPainter&)>& drawFigure,
               const QColor& disc = QColor());

// The colour `widget`'s icons are drawn in: the text colour of an enabled control in an active
// window, whatever state the widget is in when they are made. A disabled control draws its icon
// greyed from it, so an icon made while a cover has disabled the control shows the control's own
// state once the cover has gone, not the grey of the moment it was made.
QColor iconInk(const QWidget& widget, QPalette::ColorRole role = QPalette::WindowText);

} // namespace velmar
