#include "busdb/signal_layout_json.h"

#include <cmath>

namespace velmar {

namespace {
constexpr auto littleEndianText = "little_endian";
constexpr auto bigEndianText = "big_endian";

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
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [value, description] : definition.valueDescriptions)
        values[value.toStdString()] = description.toStdString();
    nlohmann::ordered_json entry;
    entry["name"] = definition.name.toStdString();
    entry["startBit"] = definition.startBit;
    entry["length"] = definition.length;
    entry["byteOrder"] = definition.byteOrder == SignalDefinition::ByteOrder::BigEndian
                             ? bigEndianText
                             : littleEndianText;
    entry["signed"] = definition.isSigned;
    entry["factor"] = finiteOrNull(definition.factor);
    entry["offset"] = finiteOrNull(definition.offset);
    entry["minimum"] = finiteOrNull(definition.minimum);
    entry["maximum"] = finiteOrNull(definition.maximum);
    entry["unit"] = definition.unit.toStdString();
    entry["multiplexer"] = definition.multiplexIndicator.toStdString();
    entry["values"] = std::move(values);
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
