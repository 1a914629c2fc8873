/*
 * Holds the chooser's list as a tree of messages and signals, with the marks read from one layout
 * key. _allItems is the full list and carries the marks; _visibleItems holds copies of the entries
 * that pass the filter. A tap changes _allItems, stores the new selection at once and then
 * refreshes the copies. The stored text is read again on each tap, so it, rather than the marks,
 * decides which indices are kept.
 */
#include "visualisation/entry_item_page_state.h"

#include "shell/pref_service.h"
#include "visualisation/layout_slot.h"
#include "visualisation/visualisation_keys.h"

#include <algorithm>

namespace velmar {

namespace keys = visualisation_keys;

EntryItemPageState::EntryItemPageState(const SignalCatalog& catalog, QString preferenceKey)
    : _preferenceKey(std::move(preferenceKey)) {
    const LayoutSlotValue stored = LayoutSlotValue::parse(readLayoutValue(_preferenceKey));
    const std::optional<int> storedMessage = stored.message();
    // A value without a readable message index marks nothing, whatever signals it lists.
    const QStringList storedSignals = storedMessage ? stored.signalParts : QStringList();
    for (int m = 0; m < catalog.messageCount(); ++m) {
        const SignalCatalog::Message& message = catalog.messages[m];
        ExpansionListItems entry{false, messageTitle(message), m, m, {}};
        qsizetype nextStored = 0;
        for (int k = 0; k < message.signalLines.size(); ++k) {
            bool selected = false;
            // The stored list is ascending: walk it once alongside the signals.
            if (storedMessage == m && nextStored < storedSignals.size() &&
                decimalOrZero(storedSignals[nextStored]) == k) {
                selected = true;
                ++nextStored;
            }
            // A filler line is offered for no slot; its line index stays that of the line.
            if (!catalog.isFiller(m, k))
                entry.children.append({selected, message.signalLines[k], k, m, {}});
        }
        // Entries are appended in message order, so an entry's position equals its messageIndex.
        // signalEntry() and the refresh in tapSignal() index the list on that basis.
        _allItems.append(std::move(entry));
    }
    _visibleItems = _allItems;
}

// A header "Message 100 Engine Message 7" contributes " 100 Engine ". Without a second "Message"
// the rest of the header is taken, and without any the title ends after the separator.
QString EntryItemPageState::messageTitle(const SignalCatalog::Message& message) {
    const QString sender = message.hasSender ? message.sender : QStringLiteral("sender  : ");
    const QString word = QStringLiteral("Message");
    QString rest;
    const qsizetype first = message.header.indexOf(word);
    if (first >= 0) {
        const qsizetype start = first + word.size();
        const qsizetype second = message.header.indexOf(word, start);
        rest = second < 0 ? message.header.mid(start) : message.header.mid(start, second - start);
    }
    return sender + QStringLiteral(" : ") + rest;
}

QStringList EntryItemPageState::getItems() const {
    const QString value = readLayoutValue(_preferenceKey);
    if (value.isEmpty())
        return {};
    return LayoutSlotValue::parse(value).signalParts;
}

void EntryItemPageState::applyFilter(const QString& text) {
    _visibleItems.clear();
    if (!text.isEmpty())
        for (const ExpansionListItems& entry : std::as_const(_allItems))
            if (entry.title.contains(text))
                _visibleItems.append(entry);
    // An empty filter text and a filter without hits both end here, so the list is empty only when
    // the catalog has no messages.
    if (_visibleItems.isEmpty())
        _visibleItems = _allItems;
}

bool EntryItemPageState::isPlotKey() const {
    return _preferenceKey.contains(QLatin1String(keys::SET_PLOT_ELEMENTS));
}

ExpansionListItems* EntryItemPageState::signalEntry(int message, int signal) {
    if (message < 0 || message >= _allItems.size())
        return nullptr;
    // Looks for the index rather than the position, because left-out fillers shift the positions:
    // with a filler at index 1, signal 2 is the second child.
    for (ExpansionListItems& child : _allItems[message].children)
        if (child.ownIndex == signal)
            return &child;
    return nullptr;
}

// The message must be a valid index, as it is not checked here; tapSignal() makes sure of that
// through signalEntry(). Indices are compared as numbers against the message's children, which
// contain no fillers.
QStringList EntryItemPageState::offeredItems(int message) const {
    QStringList offered = getItems();
    const QList<ExpansionListItems>& children = _allItems[message].children;
    offered.removeIf([&children](const QString& part) {
        const int index = decimalOrZero(part);
        return std::none_of(children.begin(), children.end(),
                            [index](const auto& child) { return child.ownIndex == index; });
    });
    return offered;
}

void EntryItemPageState::tapSignal(int message, int signal) {
    ExpansionListItems* entry = signalEntry(message, signal);
    if (!entry)
        return;
    // A slot stored before its filler lines were left out may still name one: it is dropped.
    QStringList stored = offeredItems(message);
    const QString index = QString::number(signal);
    if (isPlotKey()) {
        // A plot shows signals of one message: a signal of another message starts a new list.
        const std::optional<int> storedMessage =
            LayoutSlotValue::parse(readLayoutValue(_preferenceKey)).message();
        // An unreadable stored message compares unequal to every index, so it starts a new list as
        // well.
        if (storedMessage != message) {
            stored.clear();
            for (ExpansionListItems& other : _allItems)
                if (other.messageIndex != message)
                    for (ExpansionListItems& child : other.children)
                        child.selected = false;
        }
        entry->selected = !entry->selected;
        if (entry->selected) {
            stored.append(index);
            // Sorted as numbers, since as texts "10" would come before "9" and break the walk in
            // the constructor.
            std::sort(stored.begin(), stored.end(), [](const QString& a, const QString& b) {
                return decimalOrZero(a) < decimalOrZero(b);
            });
        } else {
            // Removes every occurrence of the index, so a duplicate in the stored text does not
            // survive the tap.
            stored.removeIf([signal](const QString& s) { return decimalOrZero(s) == signal; });
        }
        write(message, stored);
    } else {
        entry->selected = stored.isEmpty();
        write(message, entry->selected ? QStringList{index} : QStringList());
    }
    PrefService::setBool(QLatin1String(keys::CONFIG_CHANGER), true);
    _changed = true;
    // The visible entries are copies: refresh the marks they show.
    for (ExpansionListItems& visible : _visibleItems)
        visible = _allItems[visible.messageIndex];
}

// Message 3 with signals 1 and 4 is stored as "3/1;4". With no signals "3/" remains, which still
// has its slash but defines no plot and assigns no gauge.
void EntryItemPageState::write(int message, const QStringList& signalIndexes) {
    PrefService::setString(_preferenceKey, QString::number(message) + QLatin1Char('/') +
                                               signalIndexes.join(QLatin1Char(';')));
}

// _changed is never reset, so this stays true after the first accepted tap, even if a second tap
// undid the selection.
bool EntryItemPageState::leave() {
    if (_changed)
        PrefService::setBool(QLatin1String(keys::CONFIG_CHANGER), true);
    return _changed;
}

} // namespace velmar
