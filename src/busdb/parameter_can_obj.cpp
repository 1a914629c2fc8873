/*
 * Finds a message by its identifier, and the signal behind a field line by way of the message's
 * header text and the name on that line.
 */
#include "busdb/parameter_can_obj.h"

namespace velmar {

int ParameterCanObj::messageIndexOf(qint64 identifier) const {
    return int(dictionaryMessageIds.indexOf(identifier));
}

const SignalDefinition* ParameterCanObj::signalForField(int messageIndex, int fieldLine) const {
    if (messageIndex < 0 || messageIndex >= _listDataHeader.size() ||
        messageIndex >= signalDefinitions.size())
        return nullptr;
    const QStringList* lines = listDataChild.find(_listDataHeader.at(messageIndex));
    if (!lines || fieldLine < 0 || fieldLine >= lines->size())
        return nullptr;
    // The name ends at the first colon: "Speed  :   16" gives "Speed".
    const QString name = lines->at(fieldLine).section(QLatin1Char(':'), 0, 0).trimmed();
    for (const SignalDefinition& definition : signalDefinitions.at(messageIndex))
        if (definition.name == name)
            return &definition;
    return nullptr;
}

} // namespace velmar
