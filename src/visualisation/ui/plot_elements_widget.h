#pragma once

#include "visualisation/entry_item_page_state.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmar {

// The filter text shared by every message filter field of the application: the chooser opens
// with the text last typed into any of them and hands each edit back.
struct SharedFilterLink {
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
};

// The signal chooser page: every message with its signals, the signals stored under one layout
// key marked; a tap on a signal writes the key at once, as Enter or Space on the current signal
// does. The page closes (undo icon, Escape) with finishedWithChange(changed).
class PlotElementsWidget : public QDialog {
    Q_OBJECT
public:
    PlotElementsWidget(const SignalCatalog& catalog, QString heading, QString preferenceKey,
                       QString nameKey, int index, SharedFilterLink filter = {},
                       QWidget* parent = nullptr);

    const EntryItemPageState& state() const { return _state; }
    QTreeWidget* list() const { return _list; }
    QLineEdit* filterField() const { return _filter; }
    QString heading() const { return _heading; }
    QString nameKey() const { return _nameKey; }
    int index() const { return _index; }
    // A tap on signal `signal` of message `message`, as the list delivers it.
    void tapSignal(int message, int signal);

signals:
    void finishedWithChange(bool changed);

public slots:
    // Leaves the page (undo icon or back key).
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTiles();
    void refreshMarks();

    EntryItemPageState _state;
    QString _heading;
    QString _nameKey;
    int _index;
    SharedFilterLink _filterLink;
    QLineEdit* _filter = nullptr;
    QTreeWidget* _list = nullptr;
};

// Opens the chooser as a page over `over`'s window; `done` gets whether the layout changed.
void openSignalChooser(QWidget* over, const SignalCatalog& catalog, const QString& preferenceKey,
                       const QString& heading, const QString& nameKey, int index,
                       SharedFilterLink filter, std::function<void(bool)> done = {});

} // namespace velmar
