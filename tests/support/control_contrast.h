#pragma once

#include "shell/app_theme.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace velmar::test {

// How well what a control paints reads against what it is painted on, measured on the rendered
// pixels, so that style sheets, styles and icons drawn in a fixed colour count as a user sees
// them. The background is the colour most of the control's area shows (the window behind it, or
// the control's own fill); the ink contrast is what its strokes reach: the contrast to the
// background that at least INK_PIXELS of its pixels reach, so that a glyph's or an icon's core
// counts and not one stray pixel.
struct InkMeasure {
    static constexpr int INK_PIXELS = 8;

    QColor background;
    double ratio = 1.0;
};

inline InkMeasure measureInk(const QImage& area) {
    InkMeasure measure;
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y) | 0xFF000000u];
    if (counts.isEmpty())
        return measure;
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    measure.background = QColor::fromRgb(most.key());
    std::vector<double> ratios;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio =
            ColorUtils::contrastRatio(QColor::fromRgb(it.key()), measure.background);
        ratios.insert(ratios.end(), std::size_t(it.value()), ratio);
    }
    const std::size_t rank = std::min<std::size_t>(InkMeasure::INK_PIXELS, ratios.size()) - 1;
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(rank), ratios.end(),
                     std::greater<>());
    measure.ratio = ratios[rank];
    return measure;
}

// Whether the user can operate or read `widget`: buttons of every kind (switches, radios, icons),
// fields, drop-downs, sliders, tab bars and labels that show something.
inline bool isControl(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<const QScrollBar*>(widget))
        return false; // the styled bars are measured with the views they scroll
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// A control's name in a failure report: its class, object name and what it says.
inline QString controlName(const QWidget* widget) {
    QString name = QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    QString says;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        says = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        says = button->text().isEmpty() ? button->toolTip() : button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        says = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    else if (auto* box = qobject_cast<const QComboBox*>(widget))
        says = box->currentText();
    if (!says.isEmpty())
        name += QStringLiteral(" \"") + says.left(40) + QLatin1Char('"');
    return name;
}

struct PoorControl {
    const QWidget* widget = nullptr;
    QString name;
    double ratio = 1.0;
    QColor background;
    QRect where; // in the window

    QString describe() const {
        return QStringLiteral("%1: %2:1 on %3 at %4,%5 %6x%7")
            .arg(name)
            .arg(ratio, 0, 'f', 2)
            .arg(background.name())
            .arg(where.x())
            .arg(where.y())
            .arg(where.width())
            .arg(where.height());
    }
};

// The part of `widget` that its window shows: its rectangle cut by those of its ancestors (the
// viewports of scroll views), in window coordinates.
inline QRect shownRect(const QWidget* widget) {
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* above = widget->parentWidget(); above && above != window;
         above = above->parentWidget())
        shown &= QRect(above->mapTo(window, QPoint(0, 0)), above->size());
    return shown & window->rect();
}

// Every visible, enabled control of `root` and below it (children of other windows left out) whose
// ink reaches less than `ratio` against its background in `shot`, a grab of root's window. A
// disabled control is greyed on purpose and left out, as the accessibility guidelines leave it.
inline QList<PoorControl> poorControls(QWidget* root, const QImage& shot,
                                       double ratio = FocusMark::MIN_CONTRAST) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QList<PoorControl> poor;
    for (QWidget* widget : std::as_const(widgets)) {
        if (widget->window() != root->window() || !widget->isVisible() || !widget->isEnabled() ||
            !isControl(widget))
            continue;
        const QRect where = shownRect(widget);
        if (where.width() < 4 || where.height() < 4)
            continue;
        const InkMeasure measure = measureInk(shot.copy(where));
        if (measure.ratio < ratio)
            poor.append({widget, controlName(widget), measure.ratio, measure.background, where});
    }
    return poor;
}

inline QStringList describe(const QList<PoorControl>& poor) {
    QStringList lines;
    for (const PoorControl& control : poor)
        lines.append(control.describe());
    return lines;
}

} // namespace velmar::test
