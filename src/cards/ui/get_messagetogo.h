#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListView;
class QModelIndex;

namespace velmar {

class GoToEntries;
class SharedFilterText;

// The go-to dialog: the card titles of all messages in their status colours, narrowed by the
// shared filter text; a tap on an entry, or Enter on the entry chosen with the arrow keys, closes
// it with that message's identifier text. The entries are items of a list view, which draws only
// those in sight (a database of thousands of messages opens and filters at once) and offers each
// to accessibility tools.
class GetMessagetogo : public QDialog {
    Q_OBJECT
public:
    // `titles`, `statuses` and `identifierKeys` per message, in message-index order; an
    // identifier key is what an entry whose title has no identifier piece yields.
    GetMessagetogo(QStringList titles, QList<int> statuses, QStringList identifierKeys,
                   SharedFilterText& filter, QWidget* parent = nullptr);

    const QStringList& allTitles() const { return _allTitles; }
    const QStringList& shownTitles() const { return _shownTitles; }
    const QList<int>& shownColours() const { return _shownColours; }
    // The identifier text of the tapped entry; empty until an entry is tapped.
    const std::optional<QString>& pickedId() const { return _pickedId; }
    QLineEdit* filterField() const { return _filterField; }
    QListView* entryList() const { return _list; }

    // Taps entry `shownIndex` of the list. Only the first pick counts: a click that the style
    // also reports as an activation closes the dialog once.
    void pick(int shownIndex);

private:
    void pickIndex(const QModelIndex& index);
    void applyFilter(const QString& filter);
    void showEntries();

    QStringList _allTitles;
    QList<int> _statuses;
    QStringList _identifierKeys;
    QStringList _shownTitles;
    QList<int> _shownColours;
    QList<int> _shownIndexes;
    std::optional<QString> _pickedId;
    SharedFilterText& _filter;
    QLineEdit* _filterField;
    GoToEntries* _entries;
    QListView* _list;
};

} // namespace velmar
