// LdfParserClass: the stored LIN database (the JSON object inside the enciphered file).
#include "busdb/ldf_parser_class.h"

namespace velmar {

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// An ordered_json object keeps insertion order, so the texts are stored in the order of the map's
// entries.
nlohmann::ordered_json textObject(const LdfTextMap& map) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map.entries())
        object[utf8(key)] = utf8(value);
    return object;
}

nlohmann::ordered_json stringArray(const QStringList& texts) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& text : texts)
        array.push_back(utf8(text));
    return array;
}

} // namespace

// Reads the lists without changing them. Only the identifier, length and sender steps run for
// every frame; the layout and header arrays can be shorter, so their positions need not match
// those in "obj_id".
nlohmann::ordered_json LdfParserClass::buildMap(const QByteArray& message) const {
    nlohmann::ordered_json dataMap = nlohmann::ordered_json::array();
    nlohmann::ordered_json initMap = nlohmann::ordered_json::array();
    nlohmann::ordered_json headerMap = nlohmann::ordered_json::array();
    nlohmann::ordered_json nodeSender = nlohmann::ordered_json::object();
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    nlohmann::ordered_json lengths = nlohmann::ordered_json::array();
    for (const LinFramesElements& frame : _frames) {
        // A frame without an identifier is stored under 255.
        const qint64 id = frame.frameId.value_or(255);
        if (frame.signalSizes && frame.signalOffsets) {
            QStringList fieldLines;
            for (const auto& [name, size] : frame.signalSizes->entries())
                fieldLines.append(name + QStringLiteral("  :  ") + QString::number(size));
            QStringList initLines;
            // Initial values have no names of their own and are paired with the layout entries by
            // position. The code that builds a layout must therefore append exactly one value per
            // entry; a missing one reads as 0.
            const auto& keys = frame.signalOffsets->entries();
            for (qsizetype k = 0; k < keys.size(); ++k) {
                initLines.append(keys[k].first + QStringLiteral("  :  ") +
                                 QString::number(frame.signalInitValues.value(k)));
            }
            dataMap.push_back(stringArray(fieldLines));
            initMap.push_back(stringArray(initLines));
        }
        if (frame.direction) {
            // The identifier has at least two uppercase hex digits: a sent frame F with identifier
            // 10 becomes "TX Message F :  0x0A".
            headerMap.push_back(
                utf8((*frame.direction == 0 ? QStringLiteral("TX") : QStringLiteral("RX")) +
                     QStringLiteral(" Message ") + frame.name + QStringLiteral(" :  0x") +
                     QStringLiteral("%1").arg(id, 2, 16, QChar(u'0')).toUpper()));
        }
        // The key is the decimal identifier, so of several frames with the same identifier the
        // last one's publisher stands, while "obj_id" lists each of them.
        nodeSender[std::to_string(id)] = utf8(frame.publisher.value_or(QString()));
        ids.push_back(id);
        lengths.push_back(frame.length.value_or(0));
    }

    nlohmann::ordered_json valueMap = nlohmann::ordered_json::object();
    for (const LinSignalsElements& signal : _signals) {
        // Signals without logical values get no entry, so a lookup by signal name has to allow for
        // a missing key.
        if (signal.dictLogic.logicalValue.isEmpty())
            continue;
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["logical_value"] = textObject(signal.dictLogic.logicalValue);
        if (signal.dictLogic.physicalValue)
            entry["physical_value"] = textObject(*signal.dictLogic.physicalValue);
        valueMap[utf8(signal.signalName)] = entry;
    }

    // The bytes are stored as numbers from 0 to 255. The cast to an unsigned byte matters where
    // char is signed: 0xAA must become 170, not -86.
    nlohmann::ordered_json boxData = nlohmann::ordered_json::array();
    for (const char byte : message)
        boxData.push_back(int(std::uint8_t(byte)));

    nlohmann::ordered_json database = nlohmann::ordered_json::object();
    // The order of these assignments is the order of the keys in the stored object.
    database["VARIANT"] = "LIN";
    database["Data_Map"] = dataMap;
    database["Init_Data_Map"] = initMap;
    database["Header_Map"] = headerMap;
    database["node_sender"] = nodeSender;
    database["obj_id"] = ids;
    database["obj_dlc"] = lengths;
    database["Signals_Values_Map"] = valueMap;
    database["nadList"] = stringArray(_nadEntries);
    // Holds -1 as long as no entry was selected.
    database["nadDataPos"] = _nadSelected;
    database["SCHEDULER_LIST"] = stringArray(_scheduleTableNames);
    database["VelmarBoxData"] = boxData;
    return database;
}

} // namespace velmar
