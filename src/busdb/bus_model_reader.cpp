#include "busdb/bus_model_reader.h"

#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/signal_layout_json.h"
#include "shell/pref_service.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;

// LIN frames stored without an identifier (sporadic frames).
constexpr qint64 linFrameWithoutId = 255;

QString text(const Json& value) {
    return value.is_null() ? QString() : QString::fromStdString(value.get<std::string>());
}

QStringList texts(const Json& list) {
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const Json& entry : list)
        out.append(text(entry));
    return out;
}

// The width of a field line: the text after its first colon as a decimal integer, 0 otherwise.
qint64 fieldWidth(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool ok = false;
    const qint64 width = line.mid(colon + 1).trimmed().toLongLong(&ok);
    return ok ? width : 0;
}

QString identifierText(qint64 identifier) {
    const QString hex = identifier < 0
                            ? QLatin1Char('-') + QString::number(-quint64(identifier), 16).toUpper()
                            : QString::number(identifier, 16).toUpper();
    return hex.rightJustified(2, QLatin1Char('0'));
}

// Without a stored signal layout (LIN files) every field line is read as a little-endian,
// unsigned field at its running bit position, the way the lines lay the frame out.
QList<SignalDefinition> definitionsFromFieldLines(const QStringList& lines) {
    QList<SignalDefinition> definitions;
    qint64 cursor = 0;
    for (const QString& line : lines) {
        SignalDefinition definition;
        definition.name = line.section(QLatin1Char(':'), 0, 0).trimmed();
        definition.startBit = cursor;
        definition.length = fieldWidth(line);
        cursor += std::max<qint64>(definition.length, 0);
        definitions.append(definition);
    }
    return definitions;
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<double>();
}

// Positions of the stored layout lists ("Header_Map", "Data_Map", "Init_Data_Map") for each
// kept frame. A CAN file lists every message in all lists. A LIN file leaves event-triggered and
// sporadic frames (length 0) out of the layout lists, so positions count only frames with a
// length; a frame whose position runs past the lists gets no message.
QList<qsizetype> layoutPositions(const QList<qint64>& lengths, bool linVariant) {
    QList<qsizetype> positions;
    positions.reserve(lengths.size());
    qsizetype next = 0;
    for (const qint64 length : lengths) {
        if (!linVariant) {
            positions.append(next++);
        } else {
            positions.append(length > 0 ? next++ : -1);
        }
    }
    return positions;
}

} // namespace

std::unique_ptr<ParameterCanObj> BusModelReader::read() {
    const BusVariant variant = DatabaseRegistry::forModelReader();
    const bool linVariant = variant == BusVariant::Lin;
    if (linVariant && PrefService::get(LIN_LIST_COUNT).toLongLong() == 0)
        return nullptr;
    if (DatabaseRegistry::folder().isEmpty())
        return nullptr;
    const DatabaseRegistry registry(variant);
    const std::optional<QString> name = registry.selected();
    if (!name || !registry.isRegistered(*name))
        return nullptr;
    const QString path = DatabaseRegistry::filePath(*name);
    if (!QFileInfo::exists(path)) {
        registry.repairMissing(*name);
        return nullptr;
    }
    const Json root = EncipheredJsonFile::read(path);
    try {
        return fromStoredObject(root, linVariant);
    } catch (const nlohmann::json::exception& error) {
        throw ModelReadError(QStringLiteral("%1 does not hold a usable database (%2).")
                                 .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()))
                                 .toStdString());
    } catch (const ModelReadError& error) {
        throw ModelReadError(QStringLiteral("%1: %2")
                                 .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()))
                                 .toStdString());
    }
}

std::unique_ptr<ParameterCanObj> BusModelReader::fromStoredObject(const Json& root,
                                                                  bool linVariant) {
    if (!root.is_object())
        throw ModelReadError("the stored text is not a JSON object");
    const Json& ids = root.at("obj_id");
    const Json& headers = root.at("Header_Map");
    const Json& lengths = root.at("obj_dlc");
    const Json& fieldLines = root.at("Data_Map");
    const Json& initLines = root.at("Init_Data_Map");
    const Json& senders = root.at("node_sender");
    if (!ids.is_array() || !headers.is_array() || !lengths.is_array() || !fieldLines.is_array() ||
        !initLines.is_array() || !senders.is_object())
        throw ModelReadError("a database list has the wrong type");
    if (lengths.size() != ids.size())
        throw ModelReadError("\"obj_id\" and \"obj_dlc\" differ in length");
    const auto layoutEntry = root.find(CAN_SIGNAL_LAYOUT);
    const bool hasSignalLayout = layoutEntry != root.end() && layoutEntry->is_array();

    // F: identifiers and lengths in file order, LIN frames without identifier left out.
    QList<qint64> frameIds;
    QList<qint64> frameLengths;
    for (size_t p = 0; p < ids.size(); ++p) {
        const qint64 id = ids[p].get<qint64>();
        if (linVariant && id == linFrameWithoutId)
            continue;
        frameIds.append(id);
        frameLengths.append(lengths[p].get<qint64>());
    }
    const QList<qsizetype> positions = layoutPositions(frameLengths, linVariant);
    const size_t layoutCount = std::min({headers.size(), fieldLines.size(), initLines.size()});
    if (!linVariant && (headers.size() != ids.size() || fieldLines.size() != ids.size() ||
                        initLines.size() != ids.size()))
        throw ModelReadError("the message lists differ in length");

    // Ascending identifiers, equal identifiers in file order.
    QList<qsizetype> order(frameIds.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return frameIds[a] < frameIds[b]; });

    auto model = std::make_unique<ParameterCanObj>();
    for (const qsizetype p : order) {
        const qsizetype q = positions[p];
        if (q < 0 || size_t(q) >= layoutCount)
            continue;
        const QString header = text(headers[q]);
        const QStringList lines = texts(fieldLines[q]);
        model->_dictionaryMessagedlc.append(frameLengths[p]);
        model->listDataChild.insert(header, lines);
        model->listDatainit.insert(header, texts(initLines[q]));
        QList<qint64> widths;
        widths.reserve(lines.size());
        for (const QString& line : lines)
            widths.append(fieldWidth(line));
        model->_dictionaryMessageIdsBits.append(widths);
        model->_listDataHeader.append(header);
        model->_dictionaryMessageIdsIdsString.append(identifierText(frameIds[p]));
        model->dictionaryMessageIds.append(frameIds[p]);

        QList<SignalDefinition> definitions;
        if (hasSignalLayout && size_t(q) < layoutEntry->size()) {
            for (const Json& entry : layoutEntry->at(size_t(q)))
                definitions.append(signalDefinitionFromJson(entry));
        } else {
            definitions = definitionsFromFieldLines(lines);
        }
        model->signalDefinitions.append(definitions);
    }

    if (const auto attributes = root.find("CanSignalAttr"); attributes != root.end()) {
        OrderedMap<QString, SignalAttributeValues> map;
        for (const auto& [name, values] : attributes->items()) {
            map.insert(QString::fromStdString(name),
                       {optionalNumber(values, "signaFactor"),
                        optionalNumber(values, "signaoffset"), optionalNumber(values, "signalMin"),
                        optionalNumber(values, "signalMax")});
        }
        model->signalAttributes = std::move(map);
    }

    for (const auto& [id, sender] : senders.items())
        model->NodeSender.insert(QString::fromStdString(id), text(sender));
    if (linVariant)
        model->NodeSender.insert(QString::number(linFrameWithoutId), QStringLiteral("Master"));
    return model;
}

} // namespace velmar
