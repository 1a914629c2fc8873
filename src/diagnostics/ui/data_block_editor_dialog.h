#pragma once

#include "diagnostics/data_block_editor.h"
#include "diagnostics/diagnose_drawer.h"
#include "diagnostics/ui/data_block_editor_view.h"

#include <QDialog>

namespace velmar {

// The editor page of a drawer entry: the UDS data-block editor for a "UDS" entry, else the
// raw-bytes protocol editor with the entry's handler. The editor is opened (its service file read
// or written) and belongs to the view.
DataBlockEditorView* makeDataBlockEditorView(const DiagnoseEntry& entry, DiagnoseInstance& instance,
                                             DataBlockEditor::CommandWriter writer,
                                             DataBlockEditorView::Place place,
                                             QWidget* parent = nullptr,
                                             TimerSource& timers = TimerSource::system());

// The editor of a drawer entry as the main window's dialog. Its commands go through `writer` (the
// page's box port); the page hands it its UDS responses and protocol data, and the dialog passes
// on those of its editor's kind. "open in new window" ends the dialog with OPEN_IN_WINDOW, after
// which the page opens the entry in a secondary window.
class DataBlockEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int OPEN_IN_WINDOW = 2;

    DataBlockEditorDialog(const DiagnoseEntry& entry, DiagnoseInstance& instance,
                          DataBlockEditor::CommandWriter writer, QWidget* parent = nullptr,
                          TimerSource& timers = TimerSource::system());

    const DiagnoseEntry& entry() const { return _entry; }
    DataBlockEditorView& view() { return *_view; }

    void onUdsResponse(const QList<qint64>& response);
    void onProtocolData(const QList<qint64>& data);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // On its first show at its own size: grows the dialog to show its whole grid, as far as the
    // screen allows, keeping its centre.
    void fitToGrid();

    DiagnoseEntry _entry;
    DataBlockEditorView* _view;
    bool _fitted = false;
};

} // namespace velmar
