/*
 * Fills the icon slots with what the layout settings say each one shows. getlistOfIconsMessage()
 * builds a settings key per slot from the scope, parses the stored text into a message and a
 * signal index, and checks the pair against the card model. The signal's name then selects its
 * value table from the database JSON; without one, a two-entry default table applies. A text
 * without a usable message index leaves its slot unassigned instead of failing the load.
 */
#include "mainwindow/icon_assignment_loader.h"

#include "busdb/busdb_keys.h"
#include "cards/card_settings.h"
#include "shell/pref_service.h"

#include <QStringList>

namespace velmar {

namespace {

// Returns nullopt for empty text, other non-numbers and numbers beyond int, so callers can tell
// these from a stored 0; a negative number passes.
std::optional<int> parseIndex(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QHash<QString, QString> defaultValueTable() {
    return {{QStringLiteral("0"), QStringLiteral("value is not set")},
            {QStringLiteral("1"), QStringLiteral("value is set")}};
}

// dump() would keep the quotes around a JSON string, so strings are taken directly; a number such
// as 5 becomes the text 5.
QString jsonText(const nlohmann::ordered_json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// The value table of signal `name`, when the database has one.
std::optional<QHash<QString, QString>> valueTableOf(const nlohmann::ordered_json& tables,
                                                    const QString& name, bool lin) {
    const auto entry = tables.find(name.toStdString());
    if (entry == tables.end())
        return std::nullopt;
    const nlohmann::ordered_json* map = &*entry;
    // entry->end() stands for a missing map, so a LIN entry that is no object and one without
    // logical_value both end in nullopt.
    if (lin) {
        const auto logical = entry->is_object() ? entry->find("logical_value") : entry->end();
        if (logical == entry->end())
            return std::nullopt;
        map = &*logical;
    }
    if (!map->is_object())
        return std::nullopt;
    QHash<QString, QString> table;
    for (auto it = map->begin(); it != map->end(); ++it)
        table.insert(QString::fromStdString(it.key()), jsonText(it.value()));
    return table;
}

} // namespace

LayoutScope LayoutScope::current(const QString& channelS) {
    return {card_settings::text(CAN_LIN, QString::fromLatin1(CAN_VARIANT)), channelS};
}

QString LayoutScope::key(const char* element, int slot) const {
    return variant + channel + QLatin1String(element) + QString::number(slot);
}

bool LayoutScope::isLin() const {
    return variant == QLatin1String(LIN_VARIANT);
}

std::optional<LayoutValue> parseLayoutValue(const QVariant& stored) {
    QString value;
    if (stored.typeId() == QMetaType::QStringList)
        value = stored.toStringList().value(0);
    else if (stored.typeId() == QMetaType::QString)
        value = stored.toString();
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    // For "3/7;9" this gives message 3 and signal 7; "3/x" gives signal 0, and "x/7" has no
    // message, which leaves the icon slot unassigned.
    return LayoutValue{
        parseIndex(value.left(slash)),
        parseIndex(value.mid(slash + 1).section(QLatin1Char(';'), 0, 0)).value_or(0)};
}

std::optional<QString> fieldLineName(const CardModel* model, int message, int signal) {
    return model ? model->slotLineName(message, signal) : std::nullopt;
}

void getlistOfIconsMessage(IconSlots& icons, const CardModel* model,
                           const nlohmann::ordered_json& valueTables, const LayoutScope& scope) {
    // Cleared before the check below, so a load without a database or model leaves no slot bound
    // to indexes of an earlier model.
    icons.iconAssignments.fill(std::nullopt);
    icons.iconToggleRequests.fill(false);
    icons.iconValueTables.fill({});
    if (valueTables.is_null() || !model || model->messageCount() == 0)
        return;
    for (int slot = 0; slot < ICON_SLOTS; ++slot) {
        QHash<QString, QString> table = defaultValueTable();
        // A slot that no longer names a signal shows no name left from an earlier assignment.
        icons.iconSignalNames[slot] = QLatin1String(IconSlots::UNASSIGNED_TEXT);
        const std::optional<LayoutValue> value =
            parseLayoutValue(PrefService::get(scope.key(ICON_ELEMENTS, slot)));
        if (value && value->message && !model->slotNamesFiller(*value->message, value->signal)) {
            icons.iconAssignments[slot] = SlotAssignment{*value->message, value->signal};
            if (const auto name = fieldLineName(model, *value->message, value->signal)) {
                icons.iconSignalNames[slot] = name->trimmed();
                if (auto own = valueTableOf(valueTables, name->trimmed(), scope.isLin()))
                    table = std::move(*own);
            }
        }
        icons.iconValueTables[slot] = std::move(table);
        // Stands until update() handles a frame of the slot's message.
        icons.iconValueTexts[slot] = QStringLiteral("waiting for signal");
    }
}

} // namespace velmar
