#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmar {

// Texts in the order they were read; putting a key again replaces its text in place.
class LdfTextMap {
public:
    void put(const QString& key, const QString& value) {
        for (auto& entry : _entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        _entries.append({key, value});
    }
    const QList<std::pair<QString, QString>>& entries() const { return _entries; }
    QString value(const QString& key) const {
        for (const auto& entry : _entries) {
            if (entry.first == key)
                return entry.second;
        }
        return QString();
    }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool operator==(const LdfTextMap&) const = default;

private:
    QList<std::pair<QString, QString>> _entries;
};

// The encoding of one signal: its logical values (value text to label) and, when the encoding has
// a physical range, the texts "Scaling", "Offset", "Unit", "MinRange" and "MaxRange".
struct LinSignalEncoding {
    std::optional<LdfTextMap> physicalValue;
    LdfTextMap logicalValue;
};

// One line of the "Signals" section of an LDF.
struct LinSignalsElements {
    QString signalName;
    // The encoding type that "Signal_representation" names for the signal, or " {" for none.
    QString encodingName;
    // Size in bits; 0 when the size field is no integer.
    std::optional<qint64> size;
    // The initial value; an array initial value packed into one integer, first byte lowest.
    qint64 signalInitValue = 0;
    // The fourth field of the line as written (leading blank kept), or "noSubsriber".
    QString signalSubsriber;
    LinSignalEncoding dictLogic;
};

} // namespace velmar
