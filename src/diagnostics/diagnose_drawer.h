#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// One entry of the diagnose drawer as an editor needs it: its name, whether it is a UDS entry
// and its handler number (its position among the raw-bytes protocol entries).
struct DiagnoseEntry {
    QString name;
    QString type;
    int handler = -1;

    bool isUds() const;
    // The JSON argument of a secondary window for this entry: {"args1", "args2", "args3"}.
    QString windowArgument() const;
};

// The list of the drawer's diagnose entries (name and type, "UDS" or another protocol), kept in
// the preferences "drawerName" and "drawerType". Names are file names in the work folder's
// "/Diagnose_Files/" folder: empty names, names with "/" or "\", "." and ".." and names already
// listed are refused, and a rename never overwrites another entry's file. Deleting an entry keeps
// its file. Single-threaded.
class DiagnoseDrawer {
public:
    // Why an add or rename was refused.
    enum class Refusal { None, UnsafeName, DuplicateName, FileExists, FileNotMoved };

    // Reads both lists from the preferences (["default_diagnose"] and ["UDS"] when unset).
    DiagnoseDrawer();

    const QStringList& drawerName() const { return _drawerName; }
    const QStringList& drawerType() const { return _drawerType; }
    qsizetype size() const { return _drawerName.size(); }
    DiagnoseEntry entry(qsizetype index) const;
    // The number of entries among 0..index that are not UDS, minus 1.
    int handlerNumber(qsizetype index) const;

    Refusal add(const QString& name, const QString& type);
    // Moves the entry's service file along when it exists.
    Refusal rename(qsizetype index, const QString& name, const QString& type);
    void remove(qsizetype index);
    // Adds every ".json" file of the diagnose folder that is not listed yet; files without
    // "PROTOCOL" get it (and a raw-bytes file its "Handler") and are rewritten. The lists are
    // stored. Returns the number of entries added.
    int importFromFolder();

    // The text shown for a refusal.
    static QString refusalText(Refusal refusal);

private:
    void store() const;

    QStringList _drawerName;
    QStringList _drawerType;
};

} // namespace velmar
