#pragma once

#include <QAbstractButton>

namespace velmar {

// An on/off switch: a rounded track with a knob, the track in the given colour when on, or
// without one in the theme's primary colour at each paint.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QColor onColour = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _onColour;
};

} // namespace velmar
