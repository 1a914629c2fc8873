#pragma once

#include "shell/timer_source.h"
#include "trace/lent_blocks.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;

namespace velmar {

class LongPressButton;

// The toolbar above the trace grid: the title, the memory bar, the number type, then the buttons
// for the identifier filter, time-stamp mode, scroll mode, load, save, clear, run/pause, the two
// browsing steps (long press: oldest and newest chunk) and go to time stamp. It shows what the
// sheet hands to showState() and reports every action as a signal; it decides nothing itself.
//
// Controls shown in one line, the space spread between them, or wrapped onto two lines when the
// window is narrow (setWrapped) or the one line would not hold them. User-interface thread only.
class TraceToolbar : public QWidget {
    Q_OBJECT
public:
    // Windows at most this wide wrap the toolbar.
    static constexpr double WRAP_WIDTH = 600;

    struct ShownState {
        double memoryFill = 0;
        // What jobs keep of the chunks lent to them: the memory bar's tooltip tells it.
        LentBlocks::Kept keptByJobs;
        QString numberType;
        bool noIdSelected = false;
        // The identifier filter hides some identifier: the funnel is drawn in the colour of an
        // active mode.
        bool identifierFilterOn = false;
        bool timeStampMode = false;
        bool fixedMode = false;
        // The run/pause button appears with the first chunk, and stays while paused: a save may
        // have taken every chunk, and the trace must be able to run again.
        bool hasStoredChunk = false;
        int runPauseIndex = 0;
        bool tracePaused = false; // the browsing buttons
    };

    // The step buttons tell a long press by timers.
    explicit TraceToolbar(TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

    void showState(const ShownState& state);
    // The window is narrow: wrap whatever the toolbar's width.
    void setWrapped(bool wrapped);
    bool wrapped() const { return _wrapped; }

    // The tooltips of the controls, in toolbar order (getToolTips).
    QStringList getToolTips() const;

    QProgressBar* memoryBar() const { return _memoryBar; }
    QComboBox* numberTypeBox() const { return _numberType; }
    QToolButton* filterButton() const { return _filter; }
    QToolButton* timeStampModeButton() const { return _timeStampMode; }
    QToolButton* scrollModeButton() const { return _scrollMode; }
    QToolButton* loadButton() const { return _load; }
    QToolButton* saveButton() const { return _save; }
    QToolButton* clearButton() const { return _clear; }
    QToolButton* runPauseButton() const { return _runPause; }
    LongPressButton* stepDownButton() const { return _stepDown; }
    LongPressButton* stepUpButton() const { return _stepUp; }
    QToolButton* goToTimeStampButton() const { return _goToTimeStamp; }

signals:
    void numberTypeChosen(const QString& numberType);
    void filterRequested();
    void timeStampModeToggled();
    void scrollModeToggled();
    void loadRequested();
    void saveRequested();
    void clearRequested();
    void runPauseRequested();
    void stepDownRequested();
    void oldestRequested();
    void stepUpRequested();
    void newestRequested();
    void goToTimeStampRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateWrap();
    // Also on the tooltip showing, if it is the memory bar's.
    void showMemoryBarToolTip(const QString& toolTip);
    int oneLineWidth() const;
    QToolButton* addButton(const QString& toolTip);
    void placeControls();
    void paintIcons();

    QList<QWidget*> _controls; // in toolbar order
    QLabel* _title;
    QProgressBar* _memoryBar;
    QComboBox* _numberType;
    QToolButton* _filter;
    QToolButton* _timeStampMode;
    QToolButton* _scrollMode;
    QToolButton* _load;
    QToolButton* _save;
    QToolButton* _clear;
    QToolButton* _runPause;
    LongPressButton* _stepDown;
    LongPressButton* _stepUp;
    QToolButton* _goToTimeStamp;
    QHBoxLayout* _firstLine;
    QHBoxLayout* _secondLine;
    ShownState _shown;
    // What the icons were last drawn for.
    struct IconLook {
        bool noIdSelected = false;
        bool identifierFilterOn = false;
        bool timeStampMode = false;
        bool fixedMode = false;
        int runPauseIndex = 0;
        QRgb text = 0;
        QRgb active = 0;
        friend bool operator==(const IconLook&, const IconLook&) = default;
    };
    std::optional<IconLook> _paintedLook;
    bool _narrowWindow = false;
    bool _wrapped = false;
};

} // namespace velmar
