#pragma once

#include <QWidget>

namespace velmar {

class LineAnimated;

// The row that greets the user while no box is linked: the "Velmar" card, an animated line in the
// theme's primary colour, and the small "VelmarBox" card, centred.
class WelcomeRow : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeRow(QWidget* parent = nullptr);

    LineAnimated* line() const { return _line; }

private:
    LineAnimated* _line;
};

} // namespace velmar
