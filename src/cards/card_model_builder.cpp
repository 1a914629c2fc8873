#include "cards/card_model_builder.h"

#include "busdb/parameter_can_obj.h"

#include <bitset>

namespace velmar {

namespace {

using Definitions = QList<SignalDefinition>;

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

SignalPosition positionOf(const SignalDefinition& definition) {
    using Type = SignalDefinition::ValueType;
    return SignalPosition{int(definition.startBit), int(definition.length),
                          definition.byteOrder == SignalDefinition::ByteOrder::BigEndian,
                          definition.isSigned,
                          definition.valueType == Type::Float    ? SignalPosition::Number::Float
                          : definition.valueType == Type::Double ? SignalPosition::Number::Double
                                                                 : SignalPosition::Number::Integer};
}

// The value a multiplexed signal ("m" and a number, "m3M" in extended multiplexing) is shown
// for; nullopt for other signals.
std::optional<qint64> selectorValue(const QString& indicator) {
    if (!indicator.startsWith(QLatin1Char('m')))
        return std::nullopt;
    QStringView digits = QStringView(indicator).mid(1);
    if (digits.endsWith(QLatin1Char('M')))
        digits.chop(1);
    bool isNumber = false;
    const qint64 value = digits.toLongLong(&isNumber);
    return isNumber ? std::optional<qint64>(value) : std::nullopt;
}

// Whether the card can read the signal: a stored file may hold a start or length that no frame
// has room for, and such a signal is shown by its field line alone.
bool liesInFrame(const SignalDefinition* definition) {
    return definition && definition->fitsFrame(canFrameBits);
}

const SignalDefinition* multiplexorOf(const Definitions& definitions) {
    for (const SignalDefinition& definition : definitions)
        if (definition.multiplexIndicator == QLatin1String("M") && definition.length > 0 &&
            liesInFrame(&definition))
            return &definition;
    return nullptr;
}

const SignalDefinition* definitionNamed(const Definitions& definitions, QStringView name) {
    for (const SignalDefinition& definition : definitions)
        if (definition.name == name)
            return &definition;
    return nullptr;
}

QString lineText(const QString& name, const QString& value) {
    return name + QStringLiteral("  :   ") + value;
}

// Removes `count` fields from `at` on; the stored lines they showed are shown by field `heir`
// from then on (-1: by none), and those of the later fields follow their fields.
void removeFields(CardMessage& message, qsizetype at, qsizetype count, int heir) {
    message.fieldLines.remove(at, count);
    message.initLines.remove(at, count);
    message.fields.remove(at, count);
    for (int& field : message.storedLineFields) {
        if (field >= at + count)
            field -= int(count);
        else if (field >= at)
            field = heir;
    }
}

// Inserts a field at `at` that shows no stored line of its own.
void insertField(CardMessage& message, qsizetype at, const CardField& field,
                 const QString& fieldLine, const QString& initLine) {
    message.fieldLines.insert(at, fieldLine);
    message.initLines.insert(at, initLine);
    message.fields.insert(at, field);
    for (int& shown : message.storedLineFields)
        if (shown >= at)
            ++shown;
}

// The stored field lines cut a signal wider than 32 bits into pieces "<name>0", "<name>1", ...
// of 32 bits; the card shows it as one field. Returns the number of lines merged into `line`.
int joinWideSignal(CardMessage& message, QList<const SignalDefinition*>& lineDefinitions,
                   const Definitions& definitions, int line) {
    const QString& firstPiece = message.fields[line].name;
    if (lineDefinitions[line] || !firstPiece.endsWith(QLatin1Char('0')))
        return 0;
    const SignalDefinition* wide = definitionNamed(definitions, QStringView(firstPiece).chopped(1));
    if (!liesInFrame(wide) || wide->length <= 32)
        return 0;
    const int pieces = int((wide->length + 31) / 32); // at most 16 within a frame
    if (line + pieces > message.fields.size())
        return 0;
    for (int k = 1; k < pieces; ++k)
        if (message.fields[line + k].name != wide->name + QString::number(k))
            return 0;
    message.fieldLines[line] = lineText(wide->name, QString::number(wide->length));
    message.initLines[line] = lineText(wide->name, QStringLiteral("0"));
    CardField& field = message.fields[line];
    field.namePart = wide->name;
    field.name = wide->name;
    field.width = int(wide->length);
    const qsizetype removeAt = line + 1;
    removeFields(message, removeAt, pieces - 1, line); // a slot on any piece shows the signal
    lineDefinitions.remove(removeAt, pieces - 1);
    lineDefinitions[line] = wide;
    return pieces - 1;
}

// The stored field lines keep only the first of the signals that share a start bit (multiplexed
// alternatives, overlapping definitions); each other one gets its own field after the lines of
// that start bit.
void addSharedStartBitSignals(CardMessage& message, QList<const SignalDefinition*>& lineDefinitions,
                              const Definitions& definitions) {
    for (const SignalDefinition& definition : definitions) {
        if (definition.length <= 0 || !liesInFrame(&definition) ||
            lineDefinitions.contains(&definition))
            continue;
        int after = -1;
        for (int line = 0; line < lineDefinitions.size(); ++line)
            if (lineDefinitions[line] && lineDefinitions[line]->startBit == definition.startBit)
                after = line;
        if (after < 0)
            continue; // a signal left out for lying past the message length
        CardField field;
        field.namePart = definition.name;
        field.name = definition.name;
        field.width = int(std::min<qint64>(definition.length, 64));
        field.cursorBit = int(definition.startBit);
        insertField(message, after + 1, field,
                    lineText(definition.name, QString::number(definition.length)),
                    lineText(definition.name, QStringLiteral("0")));
        lineDefinitions.insert(after + 1, &definition);
    }
}

// The frame bits of the fields that are database signals, at their real positions.
std::bitset<canFrameBits> signalBits(const CardMessage& message) {
    std::bitset<canFrameBits> bits;
    for (const CardField& field : message.fields) {
        if (!field.position)
            continue;
        const SignalPosition& position = *field.position;
        // The position lies within the frame (liesInFrame), so each bit does.
        qint64 bit = position.startBit;
        for (int k = 0; k < position.length; ++k) {
            bits.set(size_t(bit));
            bit = !position.bigEndian ? bit + 1 : bit % 8 == 0 ? bit + 15 : bit - 1;
        }
    }
    return bits;
}

// A filler line of the stored lines, laid out by summing the widths before it, may cover bits of a
// big-endian signal, whose start bit is its most significant bit. Such a filler keeps only the
// run of bits before the first signal bit it meets (or after the signal bits it begins with), and
// goes when no bit of it is free: it never offers the signal's bits for an edit of its own. A
// filler that goes is shown by no field; the stored lines after it keep their signals.
void keepFillersOffSignals(CardMessage& message) {
    const std::bitset<canFrameBits> taken = signalBits(message);
    for (qsizetype line = message.fields.size() - 1; line >= 0; --line) {
        CardField& field = message.fields[line];
        if (field.position || field.cursorBit >= canFrameBits)
            continue;
        qint64 first = field.cursorBit;
        const qint64 end = std::min<qint64>(qint64(field.cursorBit) + field.width, canFrameBits);
        while (first < end && taken[size_t(first)])
            ++first;
        qint64 last = first;
        while (last < end && !taken[size_t(last)])
            ++last;
        if (first == field.cursorBit && last == end)
            continue; // no signal bit in it
        if (first == last) {
            removeFields(message, line, 1, -1);
            continue;
        }
        field.cursorBit = int(first);
        field.width = int(last - first);
    }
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

        QList<const SignalDefinition*> lineDefinitions;
        for (int line = 0; line < message.fields.size(); ++line) {
            const SignalDefinition* definition = parameter.signalForField(index, line);
            lineDefinitions.append(liesInFrame(definition) ? definition : nullptr);
        }
        if (index < parameter.signalDefinitions.size()) {
            const Definitions& definitions = parameter.signalDefinitions.at(index);
            for (int line = 0; line < message.fields.size(); ++line)
                joinWideSignal(message, lineDefinitions, definitions, line);
            addSharedStartBitSignals(message, lineDefinitions, definitions);
        }
        const SignalDefinition* multiplexor =
            index < parameter.signalDefinitions.size()
                ? multiplexorOf(parameter.signalDefinitions.at(index))
                : nullptr;

        for (int line = 0; line < message.fields.size(); ++line) {
            CardField& field = message.fields[line];
            const SignalDefinition* definition = lineDefinitions[line];
            if (definition && definition->length > 0)
                field.position = positionOf(*definition);
            field.scaling = scalingOf(parameter, definition, field.name);
            if (!definition)
                continue;
            field.valueTable = definition->valueDescriptions;
            const std::optional<qint64> selector = selectorValue(definition->multiplexIndicator);
            if (multiplexor && selector && definition != multiplexor)
                field.selection = SignalSelection{positionOf(*multiplexor), *selector};
        }
        keepFillersOffSignals(message);
        messages.append(std::move(message));
    }
    return std::make_shared<const CardModel>(std::move(messages), isLin);
}

} // namespace velmar
