#pragma once

#include "diagnostics/diagnose_drawer.h"
#include "shell/timer_source.h"

#include <QWidget>

#include <optional>
#include <utility>

class QToolButton;
class QVBoxLayout;

namespace velmar {

// The main page's drawer of diagnose entries: a header, a row of icons (edit mode, import, add)
// and one tile per entry. A tap on a tile opens the entry; the tile's icon renames it, or deletes
// it in edit mode. Refused names are reported with a toast. An entry whose service file is
// corrupted does not open.
class DiagnoseDrawerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ROW_ICON_SIZE = 32;

    explicit DiagnoseDrawerView(QWidget* parent = nullptr,
                                TimerSource& timers = TimerSource::system());

    DiagnoseDrawer& drawer() { return _drawer; }
    bool drawerEditMode() const { return _drawerEditMode; }

    // The edit dialog (buildeditList2): [type, name] on "ok", nothing on "cancel".
    static std::optional<std::pair<QString, QString>> buildeditList2(QWidget* parent,
                                                                     const QString& name);

    // What the icons and tiles do, callable without pointer input.
    void toggleEditMode();
    void addEntry();
    void importEntries();
    void editEntry(qsizetype index); // rename, or delete in edit mode
    void openEntry(qsizetype index);

signals:
    // The entry's editor is to open (its service file is readable or missing).
    void entryOpened(const velmar::DiagnoseEntry& entry);
    void closeRequested();

protected:
    // Escape closes the drawer.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A button of the icon row (edit mode, import, add, in that order), which a screen reader
    // calls `accessibleName`.
    QToolButton* rowButton(const QString& name, const QString& accessibleName);
    void paintRowIcons();

    void rebuild();
    void report(DiagnoseDrawer::Refusal refusal);
    QWidget* entryTile(qsizetype index);

    DiagnoseDrawer _drawer;
    TimerSource& _timers;
    bool _drawerEditMode = false;
    QVBoxLayout* _entries;
    QList<QToolButton*> _rowButtons;
};

} // namespace velmar
