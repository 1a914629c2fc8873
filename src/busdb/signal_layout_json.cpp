#include "busdb/signal_layout_json.h"

#include "busdb/json_object_builder.h"

#include <cmath>

namespace velmar {

namespace {
constexpr auto littleEndianText = "little_endian";
constexpr auto bigEndianText = "big_endian";
constexpr auto floatText = "float";
constexpr auto doubleText = "double";

// JSON has no infinity or NaN; such a scaling is kept as null and read back as the default.
nlohmann::ordered_json finiteOrNull(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
}

double numberOr(const nlohmann::ordered_json& entry, const char* key, double fallback) {
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() ? fallback : it->get<double>();
}
} // namespace

nlohmann::ordered_json signalDefinitionToJson(const SignalDefinition& definition) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry.get_ref<nlohmann::ordered_json::object_t&>().reserve(13);
    appendMember(entry, "name", utf8(definition.name));
    appendMember(entry, "startBit", definition.startBit);
    appendMember(entry, "length", definition.length);
    appendMember(entry, "byteOrder",
                 definition.byteOrder == SignalDefinition::ByteOrder::BigEndian ? bigEndianText
                                                                                : littleEndianText);
    appendMember(entry, "signed", definition.isSigned);
    if (definition.valueType != SignalDefinition::ValueType::Integer)
        appendMember(entry, "valueType",
                     definition.valueType == SignalDefinition::ValueType::Float ? floatText
                                                                                : doubleText);
    appendMember(entry, "factor", finiteOrNull(definition.factor));
    appendMember(entry, "offset", finiteOrNull(definition.offset));
    appendMember(entry, "minimum", finiteOrNull(definition.minimum));
    appendMember(entry, "maximum", finiteOrNull(definition.maximum));
    // Empty texts and tables are left out; a reader takes them as empty.
    if (!definition.unit.isEmpty())
        appendMember(entry, "unit", utf8(definition.unit));
    if (!definition.multiplexIndicator.isEmpty())
        appendMember(entry, "multiplexer", utf8(definition.multiplexIndicator));
    if (!definition.valueDescriptions.isEmpty()) {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        // Reserved: a growing ordered map copies its entries, since their keys are const.
        values.get_ref<nlohmann::ordered_json::object_t&>().reserve(
            size_t(definition.valueDescriptions.size()));
        // The reader has already merged repeated values, so every key is new.
        for (const auto& [value, description] : definition.valueDescriptions)
            appendMember(values, utf8(value), utf8(description));
        appendMember(entry, "values", std::move(values));
    }
    return entry;
}

SignalDefinition signalDefinitionFromJson(const nlohmann::ordered_json& entry) {
    SignalDefinition definition;
    definition.name = QString::fromStdString(entry.at("name").get<std::string>());
    definition.startBit = entry.at("startBit").get<qint64>();
    definition.length = entry.at("length").get<qint64>();
    definition.byteOrder = entry.at("byteOrder").get<std::string>() == bigEndianText
                               ? SignalDefinition::ByteOrder::BigEndian
                               : SignalDefinition::ByteOrder::LittleEndian;
    definition.isSigned = entry.value("signed", false);
    const std::string valueType = entry.value("valueType", std::string());
    definition.valueType = valueType == floatText    ? SignalDefinition::ValueType::Float
                           : valueType == doubleText ? SignalDefinition::ValueType::Double
                                                     : SignalDefinition::ValueType::Integer;
    definition.factor = numberOr(entry, "factor", 1.0);
    definition.offset = numberOr(entry, "offset", 0.0);
    definition.minimum = numberOr(entry, "minimum", 0.0);
    definition.maximum = numberOr(entry, "maximum", 0.0);
    definition.unit = QString::fromStdString(entry.value("unit", std::string()));
    definition.multiplexIndicator =
        QString::fromStdString(entry.value("multiplexer", std::string()));
    if (const auto values = entry.find("values"); values != entry.end() && values->is_object())
        for (const auto& [value, description] : values->items())
            definition.valueDescriptions.append(
                {QString::fromStdString(value),
                 QString::fromStdString(description.get<std::string>())});
    return definition;
}

} // namespace velmar
