#pragma once

#include "diagnostics/diagnose_service_tree.h"
#include "shell/timer_source.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace velmar {

// The "Diagnose Services :" section: a header with the run-all, load and save buttons and the
// services tree. A click on a line sends its service (a response line sends its service again);
// a long press (or the context menu) on a response line clears its service's responses and on
// any other line opens the edit dialog. A long press on load opens the file with its program.
// The keyboard does the same: Enter or Space on the tree's current line sends it, the context
// menu key is the long press, on a line and on load.
class DiagnoseServiceWidget : public QWidget {
    Q_OBJECT
public:
    // The state must outlive the widget; the page keeps it for its life.
    explicit DiagnoseServiceWidget(ItemStateFull& state, QWidget* parent = nullptr,
                                   TimerSource& timers = TimerSource::system());

    QTreeWidget* tree() const { return _tree; }
    // Runs the edit dialog ("edit service:") for a line; true when "ok" changed it.
    bool buildedit(const NewItemPtr& item);
    // A long press on a node.
    void longPress(const NewItemPtr& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a click on the line sends a service: a service's line or an answer's.
    bool sends(QTreeWidgetItem* item) const;
    // A click on a line: sends its service, when it is one.
    void send(QTreeWidgetItem* item);
    void rebuild();
    void addNode(const NewItemPtr& node, QTreeWidgetItem* parent);
    NewItemPtr nodeOf(QTreeWidgetItem* item) const;
    void updateRunAllIcon();

    ItemStateFull& _state;
    TimerSource& _timers;
    QTreeWidget* _tree;
    QToolButton* _runAll;
    QToolButton* _load;
    QHash<QTreeWidgetItem*, NewItemPtr> _nodes;
};

} // namespace velmar
