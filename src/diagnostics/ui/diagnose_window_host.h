#pragma once

#include "diagnostics/data_block_editor.h"
#include "diagnostics/parameter_diagnose.h"
#include "diagnostics/window_client.h"
#include "shell/program_arguments.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace velmar {

// The content of a secondary window: the host of one diagnostic editor (the UDS data-block
// editor or the raw-bytes protocol editor of the drawer entry named in the window's arguments).
// It links the window to the main window: "Data" from the main window arrives on dataReceived()
// for the editor, the editor's box commands leave with sendToBox(), and "receive here" claims the
// editor's kind of responses ("MAKE_ACTIVE"). While the main window cannot be reached (none was
// found at the start, or it has ended) a notice above the editor says so, and what would be sent
// is refused with the reason; the editor's own file stays in reach. The window keeps its own
// diagnostic values (instance()). Until an editor is placed with setEditor(), the host lists what
// it receives.
class DiagnoseWindowHost : public QWidget {
    Q_OBJECT
public:
    explicit DiagnoseWindowHost(SecondaryWindowRole role, QWidget* parent = nullptr);

    const SecondaryWindowRole& role() const { return _role; }
    DiagnoseInstance& instance() { return _instance; }
    WindowClient& client() { return _client; }

    // Puts the editor in the host's place (replacing the list of received data).
    void setEditor(QWidget* editor);
    // Sends one box command through the main window; the refusal when the main window cannot be
    // reached.
    DataBlockEditor::Refusal sendToBox(const QString& command);
    // Routes this window's kind of responses here; a toast says why when it cannot.
    void makeActive();

signals:
    void dataReceived(const QList<qint64>& bytes);

private:
    void showLinkState();

    SecondaryWindowRole _role;
    DiagnoseInstance _instance;
    WindowClient _client;
    QLabel* _linkNotice;
    QVBoxLayout* _editorPlace;
    QListWidget* _received;
};

// The secondary window's content for the program's role dispatch.
QWidget* makeDiagnoseWindowContent(const SecondaryWindowRole& role, QWidget* parent);

} // namespace velmar
