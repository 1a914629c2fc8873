#pragma once

#include "busdb/ordered_map.h"
#include "busdb/signal_definition.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// "signaFactor", "signaoffset", "signalMin", "signalMax" of one signal; a value may be null.
struct SignalAttributeValues {
    std::optional<double> signaFactor;
    std::optional<double> signaoffset;
    std::optional<double> signalMin;
    std::optional<double> signalMax;
    bool operator==(const SignalAttributeValues&) const = default;
};

// The bus model of the selected database, built only by the model reader (BusModelReader,
// DbcFileParser::fnGetListData) and read, never changed, by every view. The five lists
// listDataHeader ... dictionaryMessageIdsBits are parallel: entry k belongs to message index k,
// in ascending identifier order (equal identifiers in file order).
class ParameterCanObj {
public:
    // Header text to the message's field lines ("name  :   width") and initial-value lines.
    OrderedMap<QString, QStringList> listDataChild;
    OrderedMap<QString, QStringList> listDatainit;
    QList<qint64> dictionaryMessageIds;
    // "DiagnosticSessionControl", "ReadDataByIdentifier", "WriteDataByIdentifier",
    // "WriteDataByIdentifier_switch"; filled by ClassIdsObj::getParameter.
    OrderedMap<QString, QStringList> dictionaryDiagnoseList;
    // Identifier in decimal to the sending node ("255" to "Master" in a LIN model).
    QMap<QString, QString> NodeSender;
    // Signal name to its attributes; null for databases without them (every LIN database).
    std::optional<OrderedMap<QString, SignalAttributeValues>> signalAttributes;

    // Per message index the signals with their real position, byte order, sign, scaling and
    // value table, in the order the database lists them. For a stored file that carries no
    // signal layout (LIN), one little-endian unsigned entry per field line at its running bit.
    QList<QList<SignalDefinition>> signalDefinitions;

    // Header text, data length, identifier text (upper-case hexadecimal, at least two digits)
    // and field-line widths per message index.
    const QStringList& listDataHeader() const { return _listDataHeader; }
    const QList<qint64>& dictionaryMessagedlc() const { return _dictionaryMessagedlc; }
    const QStringList& dictionaryMessageIdsIdsString() const {
        return _dictionaryMessageIdsIdsString;
    }
    const QList<QList<qint64>>& dictionaryMessageIdsBits() const {
        return _dictionaryMessageIdsBits;
    }

    qsizetype messageCount() const { return dictionaryMessageIds.size(); }
    // The message index of a received identifier: the first position that holds it, else -1.
    int messageIndexOf(qint64 identifier) const;
    // The signal shown by field line fieldLine of a message (matched by name), or null for a
    // filler line, a piece of a split signal or an index out of range.
    const SignalDefinition* signalForField(int messageIndex, int fieldLine) const;

private:
    friend class BusModelReader;

    QStringList _listDataHeader;
    QList<qint64> _dictionaryMessagedlc;
    QStringList _dictionaryMessageIdsIdsString;
    QList<QList<qint64>> _dictionaryMessageIdsBits;
};

} // namespace velmar
