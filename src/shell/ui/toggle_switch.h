#pragma once

#include <QAbstractButton>

namespace velmar {

// An on/off switch: a rounded track with a knob, the track in the given colour when on, or
// without one in the theme's primary colour at each paint. The track and the knob carry a rim
// that stands out 3:1 from the window's background, so that the switch and its state read even
// where the track's colour does not (the light set's pale primary, a grey off track). A text set
// with setText() is the switch's label, drawn beside the track; a click on it toggles too.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int TRACK_WIDTH = 40;
    static constexpr int TRACK_HEIGHT = 22;

    explicit ToggleSwitch(QColor onColour = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _onColour;
};

} // namespace velmar
