/*
 * Copies the bus model into a list of messages addressed by index and answers questions about
 * their signal lines. The queries go through hasSignal, so an index out of range gives an empty
 * name or false.
 */
#include "visualisation/signal_catalog.h"

#include "busdb/parameter_can_obj.h"
#include "busdb/signal_definition.h"

namespace velmar {

SignalCatalog SignalCatalog::fromParameter(const ParameterCanObj& parameter, bool isLin) {
    SignalCatalog catalog;
    catalog.isLin = isLin;
    for (int index = 0; index < int(parameter.messageCount()); ++index) {
        Message message;
        // The index leads to the header and the id. The header then finds the signal lines, and
        // the id as decimal text finds the sender.
        message.header = parameter.listDataHeader().value(index);
        message.id = parameter.dictionaryMessageIds[index];
        const QString idKey = QString::number(message.id);
        message.hasSender = parameter.NodeSender.contains(idKey);
        message.sender = parameter.NodeSender.value(idKey);
        message.signalLines = parameter.listDataChild.value(message.header);
        message.bitWidths = parameter.dictionaryMessageIdsBits().value(index);
        catalog.messages.append(std::move(message));
    }
    return catalog;
}

bool SignalCatalog::hasSignal(int message, int signal) const {
    return message >= 0 && message < messageCount() && signal >= 0 &&
           signal < messages[message].signalLines.size();
}

QString SignalCatalog::signalName(int message, int signal) const {
    if (!hasSignal(message, signal))
        return {};
    // "speed  :   12" gives "speed"; a line without a colon is taken whole.
    return messages[message].signalLines[signal].section(QLatin1Char(':'), 0, 0).trimmed();
}

bool SignalCatalog::isFiller(int message, int signal) const {
    return hasSignal(message, signal) && isFillerName(signalName(message, signal));
}

} // namespace velmar
