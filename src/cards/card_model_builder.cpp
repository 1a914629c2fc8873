#include "cards/card_model_builder.h"

#include "busdb/parameter_can_obj.h"

namespace velmar {

namespace {

std::optional<SignalScaling> scalingOf(const ParameterCanObj& parameter,
                                       const SignalDefinition* definition, const QString& name) {
    // The definition belongs to this very message; the attribute map is keyed by name alone, so
    // a signal name used in two messages would take the other message's scaling there.
    if (definition && parameter.signalAttributes)
        return SignalScaling{definition->factor, definition->offset, definition->minimum,
                             definition->maximum};
    if (!parameter.signalAttributes)
        return std::nullopt;
    const SignalAttributeValues* attributes = parameter.signalAttributes->find(name);
    if (!attributes)
        return std::nullopt;
    return SignalScaling{attributes->signaFactor.value_or(1.0),
                         attributes->signaoffset.value_or(0.0), attributes->signalMin,
                         attributes->signalMax};
}

} // namespace

std::shared_ptr<const CardModel> buildCardModel(const ParameterCanObj& parameter, bool isLin) {
    QList<CardMessage> messages;
    const int count = int(parameter.messageCount());
    messages.reserve(count);
    for (int index = 0; index < count; ++index) {
        const QString header = parameter.listDataHeader().value(index);
        const qint64 id = parameter.dictionaryMessageIds[index];
        CardMessage message = makeCardMessage(
            header, id, parameter.dictionaryMessagedlc().value(index),
            parameter.dictionaryMessageIdsIdsString().value(index),
            parameter.listDataChild.value(header), parameter.listDatainit.value(header),
            parameter.dictionaryMessageIdsBits().value(index));
        const QString idKey = QString::number(id);
        message.hasSender = parameter.NodeSender.contains(idKey);
        message.sender = parameter.NodeSender.value(idKey);
        for (int line = 0; line < message.fields.size(); ++line) {
            CardField& field = message.fields[line];
            const SignalDefinition* definition = parameter.signalForField(index, line);
            if (definition && definition->length > 0)
                field.position =
                    SignalPosition{int(definition->startBit), int(definition->length),
                                   definition->byteOrder == SignalDefinition::ByteOrder::BigEndian,
                                   definition->isSigned};
            field.scaling = scalingOf(parameter, definition, field.name);
            if (definition)
                for (const auto& [value, text] : definition->valueDescriptions)
                    field.valueTable.insert(value, text);
        }
        messages.append(std::move(message));
    }
    return std::make_shared<const CardModel>(std::move(messages), isLin);
}

} // namespace velmar
