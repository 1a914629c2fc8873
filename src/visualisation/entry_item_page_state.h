#pragma once

#include "visualisation/signal_catalog.h"

#include <QList>
#include <QString>

namespace velmar {

// One entry of the signal chooser's list: a message with its signals, or one signal.
struct ExpansionListItems {
    bool selected = false;
    QString title;
    int ownIndex = 0; // a signal's index within its message; a message's own index
    int messageIndex = 0;
    QList<ExpansionListItems> children;
};

// The logic of the signal chooser: it lists every message of the catalog with its signals (filler
// lines left out), marks the signals stored under one layout key, and writes that key at once on
// every tap ("<message>/" and the marked signal indices joined by ";" in ascending order), setting
// CONFIG_CHANGER.
// Keys of the plot family hold several signals of one message; all other keys one signal.
// Single-threaded: use it from the user-interface thread.
class EntryItemPageState {
public:
    EntryItemPageState(const SignalCatalog& catalog, QString preferenceKey);

    const QString& preferenceKey() const { return _preferenceKey; }
    bool changed() const { return _changed; }
    const QList<ExpansionListItems>& allItems() const { return _allItems; }
    const QList<ExpansionListItems>& visibleItems() const { return _visibleItems; }

    // The signal indices stored under the key, as texts, empty parts dropped.
    QStringList getItems() const;
    // Messages whose title contains the text (case-sensitive); all when the text is empty or no
    // title contains it.
    void applyFilter(const QString& text);
    // A tap on signal `signal` of message `message`.
    void tapSignal(int message, int signal);
    // Whether the user asked to leave: sets CONFIG_CHANGER when anything changed.
    bool leave();

    // A message's title: its sending node ("sender " and " : " without one), " : ", and its
    // header after the word "Message" (up to a second "Message").
    static QString messageTitle(const SignalCatalog::Message& message);

private:
    bool isPlotKey() const;
    ExpansionListItems* signalEntry(int message, int signal);
    // The stored signal indices that are entries of the message.
    QStringList offeredItems(int message) const;
    void write(int message, const QStringList& signalIndexes);

    QString _preferenceKey;
    bool _changed = false;
    QList<ExpansionListItems> _allItems;
    QList<ExpansionListItems> _visibleItems;
};

} // namespace velmar
