/*
 * Builds the toolbar's controls once and afterwards only updates them from the state handed to
 * showState(). The list of controls, filled in the constructor, fixes their order for the layout,
 * the width measurement and the tooltips alike. Clicks leave as signals and change nothing here;
 * the look follows when the owner passes a new state. Resizing, a narrow window and controls that
 * appear or vanish all lead to updateWrap(), which rearranges the two lines only when the wrapping
 * really changes.
 */
#include "trace/ui/trace_toolbar.h"

#include "shell/app_theme.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/long_press_button.h"
#include "trace/trace_sheet_columns.h"
#include "trace/ui/trace_icons.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

namespace {

constexpr int ICON_SIZE = 30;
// The green of an active mode.
const QColor ACTIVE_GREEN(0x4C, 0xAF, 0x50);

// Sets the size in pixels, so the title does not grow with the screen's font resolution as a point
// size would.
QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(25);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

} // namespace

TraceToolbar::TraceToolbar(TimerSource& timers, QWidget* parent)
    : QWidget(parent), _title(titleLabel(QStringLiteral("Data Trace :"), this)),
      _memoryBar(new QProgressBar(this)), _numberType(new QComboBox(this)),
      _firstLine(new QHBoxLayout), _secondLine(new QHBoxLayout) {
    // From here on the order of the appends is the order on screen, so a new control must be
    // created at the place where it should appear.
    _controls.append(_title);

    _memoryBar->setFixedSize(40, 15);
    // The bar counts in ten-thousandths, so small changes of the fill still move it: a fill of
    // 0.4237 becomes 4237.
    _memoryBar->setRange(0, 10000);
    _memoryBar->setTextVisible(false);
    _controls.append(_memoryBar);

    _numberType->addItems(trace_sheet_columns::numberTypes());
    _numberType->setToolTip(QStringLiteral("Select number type"));
    _numberType->setAccessibleName(QStringLiteral("number type"));
    // activated fires only on a choice by the user. The setCurrentIndex() in showState() therefore
    // does not come back as a numberTypeChosen signal.
    connect(_numberType, &QComboBox::activated, this,
            [this](int index) { emit numberTypeChosen(_numberType->itemText(index)); });
    _controls.append(_numberType);

    _filter = addButton(QStringLiteral("set Message Filter"));
    connect(_filter, &QToolButton::clicked, this, &TraceToolbar::filterRequested);
    _timeStampMode = addButton(QStringLiteral("toogle timeStamp Mode"));
    connect(_timeStampMode, &QToolButton::clicked, this, &TraceToolbar::timeStampModeToggled);
    _scrollMode = addButton(QStringLiteral("toogle Scroll Mode"));
    connect(_scrollMode, &QToolButton::clicked, this, &TraceToolbar::scrollModeToggled);
    _load = addButton(QStringLiteral("load trace data"));
    connect(_load, &QToolButton::clicked, this, &TraceToolbar::loadRequested);
    _save = addButton(QStringLiteral("save trace data to disc"));
    connect(_save, &QToolButton::clicked, this, &TraceToolbar::saveRequested);
    _clear = addButton(QStringLiteral("clear trace data"));
    connect(_clear, &QToolButton::clicked, this, &TraceToolbar::clearRequested);
    _runPause = addButton(QStringLiteral("run/pause"));
    connect(_runPause, &QToolButton::clicked, this, &TraceToolbar::runPauseRequested);

    // The step buttons do not go through addButton() because they are of another class and need
    // the timers; the loop below gives them the same look and adds them to the list.
    _stepDown = new LongPressButton(timers, this);
    _stepDown->setToolTip(QStringLiteral("step down /long press to oldest list"));
    _stepDown->setAccessibleName(_stepDown->toolTip());
    connect(_stepDown, &LongPressButton::tapped, this, &TraceToolbar::stepDownRequested);
    connect(_stepDown, &LongPressButton::longPressed, this, &TraceToolbar::oldestRequested);
    _stepUp = new LongPressButton(timers, this);
    _stepUp->setToolTip(QStringLiteral("step up /long press to newest list"));
    _stepUp->setAccessibleName(_stepUp->toolTip());
    connect(_stepUp, &LongPressButton::tapped, this, &TraceToolbar::stepUpRequested);
    connect(_stepUp, &LongPressButton::longPressed, this, &TraceToolbar::newestRequested);
    for (LongPressButton* button : {_stepDown, _stepUp}) {
        button->setIconSize({ICON_SIZE, ICON_SIZE});
        button->setAutoRaise(true);
        _controls.append(button);
    }
    _goToTimeStamp = addButton(QStringLiteral("go to Timestamp"));
    connect(_goToTimeStamp, &QToolButton::clicked, this, &TraceToolbar::goToTimeStampRequested);

    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(_firstLine);
    lines->addLayout(_secondLine);
    // The width follows the window; a narrow one wraps the controls instead of widening it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The controls must be in the layouts before the first state is shown. showState() then hides
    // what the default state does not need and draws the first icons, and updateWrap() measures
    // the remaining controls. A later resize measures again with the real width.
    placeControls();
    showState(_shown);
    updateWrap();
}

QToolButton* TraceToolbar::addButton(const QString& toolTip) {
    auto* button = new QToolButton(this);
    button->setToolTip(toolTip);
    // An icon alone: a screen reader says what the tooltip says.
    button->setAccessibleName(toolTip);
    button->setIconSize({ICON_SIZE, ICON_SIZE});
    button->setAutoRaise(true);
    _controls.append(button);
    return button;
}

QStringList TraceToolbar::getToolTips() const {
    QStringList toolTips;
    for (const QWidget* control : _controls)
        toolTips.append(control->toolTip());
    return toolTips;
}

void TraceToolbar::showMemoryBarToolTip(const QString& toolTip) {
    if (toolTip == _memoryBar->toolTip())
        return;
    // A tooltip on show keeps its text until it is hovered again: it would go on telling of a save
    // that has ended.
    const bool onShow = QToolTip::isVisible() && QToolTip::text() == _memoryBar->toolTip();
    _memoryBar->setToolTip(toolTip);
    if (onShow)
        QToolTip::showText(QCursor::pos(), toolTip, _memoryBar);
}

void TraceToolbar::showState(const ShownState& state) {
    _shown = state;
    // The clamp keeps the value within the bar's range, because QProgressBar ignores a value
    // outside it and would keep showing the old fill.
    _memoryBar->setValue(int(std::clamp(state.memoryFill, 0.0, 1.0) * 10000));
    showMemoryBarToolTip(trace_sheet_columns::memoryBarToolTip(state.memoryFill, state.keptByJobs));
    // A number type that is not in the list gives -1, which leaves the box without a selection.
    const qsizetype typeIndex = trace_sheet_columns::numberTypes().indexOf(state.numberType);
    _numberType->setCurrentIndex(int(typeIndex));
    // The state arrives with every stored chunk, mostly with only the fill changed: the controls
    // are placed and drawn anew only when what they show changed.
    bool shownControlsChanged = false;
    const auto showControl = [&shownControlsChanged](QWidget* control, bool shown) {
        // isHidden() tells whether the control itself was hidden, even while the toolbar is not on
        // screen yet; isVisible() would be false for every control then, and changes would go
        // unnoticed.
        const bool hidden = control->isHidden();
        control->setVisible(shown);
        shownControlsChanged = shownControlsChanged || control->isHidden() != hidden;
    };
    showControl(_runPause, state.hasStoredChunk || state.tracePaused);
    showControl(_stepDown, state.tracePaused);
    showControl(_stepUp, state.tracePaused);
    showControl(_goToTimeStamp, state.tracePaused);
    paintIcons();
    if (shownControlsChanged)
        updateWrap();
}

void TraceToolbar::paintIcons() {
    const QColor text = iconInk(*this);
    // An active mode is a state the user must see: 3:1 against the toolbar, in either theme.
    const QColor active = ColorUtils::standingOutOf(ACTIVE_GREEN, palette());
    // Holds every input the icons below depend on. A new input must be added here too, or its
    // change would not repaint them. The colours are included so that a theme change repaints even
    // when the state is the same.
    const IconLook look{_shown.noIdSelected, _shown.identifierFilterOn, _shown.timeStampMode,
                        _shown.fixedMode,    _shown.runPauseIndex,      text.rgba(),
                        active.rgba()};
    // Before the first painting the optional is empty and equals no look, so the icons are drawn
    // at least once.
    if (look == _paintedLook)
        return;
    _paintedLook = look;
    _filter->setIcon(
        traceIcon(_shown.noIdSelected ? TraceIcon::FunnelOutlined : TraceIcon::FunnelWithLines,
                  _shown.identifierFilterOn ? active : text));
    _timeStampMode->setIcon(traceIcon(TraceIcon::Timer, _shown.timeStampMode ? active : text));
    _scrollMode->setIcon(
        traceIcon(_shown.fixedMode ? TraceIcon::ArrowsOpposed : TraceIcon::ArrowDown, text));
    _load->setIcon(traceIcon(TraceIcon::Upload, text));
    _save->setIcon(traceIcon(TraceIcon::Save, text));
    _clear->setIcon(traceIcon(TraceIcon::Clear, text));
    _runPause->setIcon(
        traceIcon(_shown.runPauseIndex == 0 ? TraceIcon::Pause : TraceIcon::Play, text));
    _stepDown->setIcon(traceIcon(TraceIcon::CircledLeft, text));
    _stepUp->setIcon(traceIcon(TraceIcon::CircledRight, text));
    _goToTimeStamp->setIcon(traceIcon(TraceIcon::CircledDropDown, text));
}

void TraceToolbar::setWrapped(bool wrapped) {
    _narrowWindow = wrapped;
    updateWrap();
}

void TraceToolbar::updateWrap() {
    // Squeezed into one line the controls would overlap: the title would lie under the bar.
    const bool wrap = _narrowWindow || oneLineWidth() > width();
    if (wrap == _wrapped)
        return;
    // Stored before placeControls(), which reads it and also sets the height. If that causes a
    // resize event, the nested updateWrap() finds nothing changed and stops.
    _wrapped = wrap;
    placeControls();
}

int TraceToolbar::oneLineWidth() const {
    int width = 0;
    int shown = 0;
    for (const QWidget* control : _controls) {
        if (control->isHidden())
            continue;
        width += control->sizeHint().width();
        ++shown;
    }
    // Adds one gap between each two shown controls: widths of 100, 40 and 60 with a spacing of 6
    // need 200 + 2 * 6 = 212. The inner maximum guards against a negative spacing, the outer one
    // against no shown control.
    return width + std::max(0, shown - 1) * std::max(0, _firstLine->spacing());
}

void TraceToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateWrap();
}

void TraceToolbar::placeControls() {
    for (QHBoxLayout* line : {_firstLine, _secondLine})
        while (QLayoutItem* item = line->takeAt(0))
            delete item; // spacers only: the controls stay children of the toolbar
    // One line with the space spread between the controls, or two lines packed to the left.
    const qsizetype perLine = _wrapped ? (_controls.size() + 1) / 2 : _controls.size();
    for (qsizetype i = 0; i < _controls.size(); ++i) {
        QHBoxLayout* line = i < perLine ? _firstLine : _secondLine;
        if (!_wrapped && i > 0)
            line->addStretch();
        line->addWidget(_controls[i]);
    }
    if (_wrapped) {
        _firstLine->addStretch();
        _secondLine->addStretch();
    }
    // Brings the layout up to date first, so that the height fixed next is that of the new
    // arrangement and not of the old one.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
}

void TraceToolbar::changeEvent(QEvent* event) {
    // The icons are pixmaps in fixed colours and do not follow the palette by themselves.
    if (event->type() == QEvent::PaletteChange)
        paintIcons();
    QWidget::changeEvent(event);
}

} // namespace velmar
