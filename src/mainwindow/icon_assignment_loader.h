#pragma once

#include "cards/card_layout.h"
#include "cards/card_model.h"
#include "mainwindow/icon_slots.h"

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmar {

// Where the layout assignments of the current bus variant and channel are stored:
// "<variant><channel><element><slot>".
struct LayoutScope {
    QString variant; // "CAN/LIN", "CAN Variant" when unset
    QString channel; // the page's channel
    // The stored variant with the page's channel.
    static LayoutScope current(const QString& channelS);
    QString key(const char* element, int slot) const;
    bool isLin() const;
};

// A stored layout value "message/signal;signal...": the message index (nullopt when it is no
// number) and the first signal index (0 when it is no number). Nullopt for a value without "/";
// an older stored list of texts counts by its first text.
struct LayoutValue {
    std::optional<int> message;
    int signal = 0;
};
std::optional<LayoutValue> parseLayoutValue(const QVariant& stored);

// The name of stored field line `signal` of message `message` (the line a layout slot names): the
// text before its first ':', as it stands; nullopt when the model has no such line, or when it is
// a filler line, which a slot shows as unassigned.
std::optional<QString> fieldLineName(const CardModel* model, int message, int signal);

// Loads the 30 icon slots' assignments, names and value tables from the layout settings of
// `scope` (getlistOfIconsMessage); a slot that names a filler line stays unassigned. `valueTables`
// are the loaded database's value tables (signal name to {value text: meaning}; on LIN to an entry
// whose "logical_value" is that map); null: nothing is loaded, as without a model.
void getlistOfIconsMessage(IconSlots& icons, const CardModel* model,
                           const nlohmann::ordered_json& valueTables, const LayoutScope& scope);

} // namespace velmar
