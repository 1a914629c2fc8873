#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmar {

class ParameterCanObj;

// The messages and signals of the loaded bus model as the plots, gauges and the signal chooser
// read them, by message index. Built once from the bus model; tests build it by hand.
struct SignalCatalog {
    struct Message {
        QString header;
        qint64 id = 0;
        QString sender;          // sending node
        bool hasSender = false;  // the model names a sending node
        QStringList signalLines; // "name  :   width", one per field line
        QList<qint64> bitWidths; // one per field line
    };

    QList<Message> messages;
    bool isLin = false;

    static SignalCatalog fromParameter(const ParameterCanObj& parameter, bool isLin);

    int messageCount() const { return int(messages.size()); }
    bool hasSignal(int message, int signal) const;
    // A signal line's text before its first ':', without surrounding blanks.
    QString signalName(int message, int signal) const;
    // Whether the line is one the database reader added to fill a gap, not a signal.
    bool isFiller(int message, int signal) const;
};

} // namespace velmar
