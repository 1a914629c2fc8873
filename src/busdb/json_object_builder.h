#pragma once

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace velmar {

// UTF-8 of a text, without Qt's intermediate byte array for the usual ASCII text.
inline std::string utf8(QStringView text) {
    std::string out(size_t(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return text.toString().toStdString();
        out[size_t(i)] = char(c);
    }
    return out;
}

// Appends a member whose key the caller knows to be new, skipping the ordered map's key search.
inline void appendMember(nlohmann::ordered_json& object, std::string key,
                         nlohmann::ordered_json value) {
    object.get_ref<nlohmann::ordered_json::object_t&>().Container::emplace_back(std::move(key),
                                                                                std::move(value));
}

// Builds a key-ordered JSON object with hashed key lookups. nlohmann's ordered map searches its
// keys one by one and copies its entries deeply when it grows (their keys are const), which
// makes filling an object of many thousand keys slow.
class JsonObjectBuilder {
public:
    bool contains(const QString& key) const { return _positions.contains(key); }

    // A new key goes to the end; an existing key keeps its place and takes the new value.
    void insertOrAssign(const QString& key, nlohmann::ordered_json value) {
        const auto it = _positions.constFind(key);
        if (it != _positions.cend()) {
            _entries[*it].second = std::move(value);
            return;
        }
        _positions.insert(key, _entries.size());
        _entries.emplace_back(utf8(key), std::move(value));
    }

    // The object built so far; the builder is empty afterwards.
    nlohmann::ordered_json take() {
        nlohmann::ordered_json::object_t object;
        object.reserve(_entries.size());
        for (auto& [key, value] : _entries)
            object.Container::emplace_back(std::move(key), std::move(value));
        _entries.clear();
        _positions.clear();
        return nlohmann::ordered_json(std::move(object));
    }

private:
    std::vector<std::pair<std::string, nlohmann::ordered_json>> _entries;
    QHash<QString, size_t> _positions;
};

} // namespace velmar
