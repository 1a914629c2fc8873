#pragma once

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
// takes back the responses.
class DataBlockEditorView : public QWidget {
    Q_OBJECT
public:
    enum class Place { Dialog, Window };
    static constexpr int TOOLTIP_MS = 750;
    static constexpr int LONG_PRESS_MS = 500;

    // `fields` is the editor's own row of fields; the view takes it.
    DataBlockEditorView(DataBlockEditor& editor, Place place, QWidget* fields,
                        QWidget* parent = nullptr);

    DataBlockEditor& editor() { return _editor; }
    int gridColumns() const { return _gridColumns; }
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
    void rebuildGrid();
    void zoom(int columns);
    int shownColumns() const;
    void onLoadReleased();
    void showToast(const QString& text, int seconds);

    DataBlockEditor& _editor;
    QWidget* _controls;
    ToggleSwitch* _hexSwitch;
    QWidget* _zoomRow;
    QSlider* _slider;
    QScrollArea* _scroll;
    QWidget* _gridPage;
    QGridLayout* _grid;
    QList<QLineEdit*> _fields;
    int _gridColumns = -1;
    int _builtColumns = 0; // the column count the grid was last laid out with
    qint64 _loadPressedAt = 0;
};

} // namespace velmar
