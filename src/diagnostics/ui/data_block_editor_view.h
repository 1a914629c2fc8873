#pragma once

#include "shell/timer_source.h"

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QScrollArea;
class QSlider;
class QToolButton;

namespace velmar {

class DataBlockEditor;
class ToggleSwitch;

// The page of a data-block editor: the controls ("integer/HEX", "save data", "load data", "read
// All", "write All"), the editor's own fields (the DID fields or the protocol's address), the
// zoom controls on a page wider than 500 pixels and the grid of entry fields. Typed values are
// clamped to the entry's size; a changed entry's label turns red. In a dialog the page has a
// close and an "open in new window" control; in a secondary window the host has the control that
// takes back the responses. On a wide page a grid cell's width-to-height ratio follows the column
// count (EditorGrid::aspectRatio); on a narrow one the cells are square. The controls' and the
// cells' tooltips show once the pointer has rested TOOLTIP_MS on them.
class DataBlockEditorView : public QWidget {
    Q_OBJECT
public:
    enum class Place { Dialog, Window };
    static constexpr int TOOLTIP_MS = 750;

    // `fields` is the editor's own row of fields; the view takes it.
    DataBlockEditorView(DataBlockEditor& editor, Place place, QWidget* fields,
                        QWidget* parent = nullptr, TimerSource& timers = TimerSource::system());

    DataBlockEditor& editor() { return _editor; }
    int gridColumns() const { return _gridColumns; }
    // The width-to-height ratio of the grid's cells as laid out now.
    double cellRatio() const;
    QLineEdit* entryField(int index) const;
    // How much wider and taller the page would have to be to show the whole grid without
    // scrolling (zero where it fits).
    QSize growthToShowGrid() const;

signals:
    void closeRequested();
    void openInNewWindowRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addControl(const QString& text, const QString& tooltip, const char* name);
    QToolButton* addControl(QToolButton* button, const QString& text, const QString& tooltip,
                            const char* name);
    void rebuildGrid();
    void zoom(int columns);
    int shownColumns() const;
    void loadAgain();
    void showToast(const QString& text, int seconds);

    DataBlockEditor& _editor;
    TimerSource& _timers;
    QWidget* _controls;
    ToggleSwitch* _hexSwitch;
    QWidget* _zoomRow;
    QSlider* _slider;
    QScrollArea* _scroll;
    QWidget* _gridPage;
    QGridLayout* _grid;
    QList<QLineEdit*> _fields;
    int _gridColumns = -1;
    int _builtColumns = 0;  // the column count the grid was last laid out with
    double _builtRatio = 0; // and its cell ratio
};

} // namespace velmar
