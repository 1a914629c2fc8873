/*
 * Turns the layout texts of the settings store into a CardLayout for one variant and channel. A
 * slot's text has the form "message/signal", and the indexes are checked against the card model,
 * so that slots naming fillers drop out. The readers differ in what they do with damaged text:
 * some skip the slot, others read a bad number as 0. The statistic tiles are read in two passes,
 * titles and then value tables, and the second pass needs the signal value tables already in the
 * layout.
 */
#include "cards/card_layout.h"

#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "shell/pref_service.h"

#include <QVariant>

namespace velmar {

namespace {

const QString UNASSIGNED_TITLE = QStringLiteral("long Click to assign Signal :");

// A decimal index; nullopt when the text is not a number.
std::optional<int> parseIndex(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// When a value occurs twice, the later meaning replaces the earlier one.
QHash<QString, QString> toTextMap(const ValueTable& table) {
    QHash<QString, QString> texts;
    for (const auto& [value, meaning] : table)
        texts.insert(value, meaning);
    return texts;
}

} // namespace

// The model is kept by reference and has to outlive the loader.
CardLayoutLoader::CardLayoutLoader(const CardModel& model, QString variant, QString channel)
    : _model(model), _variant(std::move(variant)), _channel(std::move(channel)) {}

// The parts are joined without a separator, so whatever stores a slot has to build its key in
// exactly this form. Bottom-bar switches count from 1, the other elements from 0.
QString CardLayoutLoader::layoutKey(const char* element, int slot) const {
    return _variant + _channel + QLatin1String(element) + QString::number(slot);
}

CardLayout CardLayoutLoader::load(const SignalValueTablesLoader& valueTables) const {
    CardLayout layout;
    // Comes before the tiles: getGridNamescomments falls back to these tables for signals that
    // have none of their own.
    layout.signalValueTables = getSignalComments(valueTables);
    layout.bottomBar = getlistOfBottomNavigation();
    layout.icons = getlistOfIconsMessage();
    layout.gauges = getlistOfGaugeMessage();
    layout.diagResponseId = getdiagnoseid();
    layout.plots = getPlotNumber();
    getGridNames(layout);
    getGridNamescomments(layout);
    return layout;
}

SignalValueTables
CardLayoutLoader::getSignalComments(const SignalValueTablesLoader& valueTables) const {
    // Both an empty loader function and a loader that finds nothing stored lead to the
    // placeholders.
    if (valueTables) {
        if (std::optional<SignalValueTables> tables = valueTables())
            return *tables;
    }
    return SignalValueTables::placeholders();
}

QList<BottomBarSlot> CardLayoutLoader::getlistOfBottomNavigation() const {
    QList<BottomBarSlot> switches;
    for (int number = 1; number <= BOTTOM_BAR_SWITCHES; ++number) {
        const QString value =
            card_settings::text(layoutKey(cards_keys::BOTTOM_NAVIGATION_BAR, number));
        const qsizetype slash = value.indexOf(QLatin1Char('/'));
        if (value.isEmpty() || slash < 0)
            continue;
        // "2/5;7" gives message 2, signal 5: what follows the first semicolon is ignored. An index
        // that is not a number counts as 0, so "/5" means message 0 here, whereas readSingleSlot
        // rejects it.
        const int message = parseIndex(value.left(slash)).value_or(0);
        const int signal =
            parseIndex(value.mid(slash + 1).section(QLatin1Char(';'), 0, 0)).value_or(0);
        // Kept only if the model has a name for the line. The switch number is stored with the
        // assignment, because skipped switches would otherwise shift the later ones.
        if (_model.slotLineName(message, signal))
            switches.append(BottomBarSlot{number, {message, signal}});
    }
    return switches;
}

// Reads an icon or gauge slot. The message index has to be a number, while a bad signal index
// falls back to 0: "3/x" gives message 3, signal 0, but "x/3" gives nothing.
std::optional<SlotAssignment> CardLayoutLoader::readSingleSlot(const char* element,
                                                               int slot) const {
    const QString value = card_settings::text(layoutKey(element, slot));
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (value.isEmpty() || slash <= 0)
        return std::nullopt;
    // A message index that is not a number names no message: the slot stays unassigned.
    const std::optional<int> message = parseIndex(value.left(slash));
    if (!message)
        return std::nullopt;
    const int signal = parseIndex(value.mid(slash + 1)).value_or(0);
    if (_model.slotNamesFiller(*message, signal))
        return std::nullopt;
    return SlotAssignment{*message, signal};
}

// Unassigned slots are left out, so a position in the list is not the slot number: with slots 0
// and 2 assigned, slot 2 ends up at position 1.
QList<SlotAssignment> CardLayoutLoader::getlistOfIconsMessage() const {
    QList<SlotAssignment> icons;
    for (int slot = 0; slot < ICON_SLOTS; ++slot)
        if (const auto assignment = readSingleSlot(cards_keys::ICON_ELEMENTS, slot))
            icons.append(*assignment);
    return icons;
}

// Unlike the icons, gauges keep their place: an unassigned slot stays as nullopt, so the array
// index is the gauge slot.
std::array<std::optional<SlotAssignment>, GAUGE_SLOTS>
CardLayoutLoader::getlistOfGaugeMessage() const {
    std::array<std::optional<SlotAssignment>, GAUGE_SLOTS> gauges;
    for (int slot = 0; slot < GAUGE_SLOTS; ++slot)
        gauges[slot] = readSingleSlot(cards_keys::GAUGE_ELEMENTS, slot);
    return gauges;
}

// Picks the response identifier for the selected CAN channel out of the four joined by slashes.
// From "0x500/0x501/0x600/0x601" channel0 takes the second, 0x501, and any other channel the
// fourth, 0x601. A text with fewer than four parts, or a part that is not hexadecimal, gives
// 0x501.
qint64 CardLayoutLoader::getdiagnoseid() const {
    constexpr qint64 fallback = 0x501;
    const QString tag = card_settings::text(cards_keys::ISOTP_TAG, QStringLiteral("0x501"));
    if (!tag.contains(QLatin1Char('/')))
        return fallback;
    const QStringList parts = tag.split(QLatin1Char('/'));
    if (parts.size() < 4)
        return fallback;
    const QString channel =
        card_settings::text(cards_keys::CAN_CHANNEL, QString::fromLatin1(cards_keys::CHANNEL0));
    QString id = channel == QLatin1String(cards_keys::CHANNEL0) ? parts[1] : parts[3];
    bool ok = false;
    // Parsed as 64 bits, since an unsigned 32-bit identifier above 0x7FFFFFFF would not fit an
    // int.
    const qint64 value = id.remove(QLatin1String("0x")).trimmed().toLongLong(&ok, 16);
    return ok ? value : fallback;
}

// Looks at as many slots as the model has messages. Slots without a usable signal are skipped and
// the later ones move up, so the plot number is the position in the result, not the slot in the
// settings key.
QList<SlotAssignment> CardLayoutLoader::getPlotNumber() const {
    QList<SlotAssignment> plots;
    for (int slot = 0; slot < _model.messageCount(); ++slot) {
        const QString value = card_settings::text(layoutKey(cards_keys::SET_PLOT_ELEMENTS, slot));
        const qsizetype slash = value.indexOf(QLatin1Char('/'));
        if (value.isEmpty() || slash <= 0)
            continue;
        const int message = parseIndex(value.left(slash)).value_or(0);
        QList<int> signalIndexes;
        for (const QString& part : value.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (const int signal = parseIndex(part).value_or(0);
                !_model.slotNamesFiller(message, signal))
                signalIndexes.append(signal);
        if (signalIndexes.isEmpty())
            continue;
        // A plot sample carries only the plot number, so a plot is fed by the first signal it
        // lists.
        plots.append(SlotAssignment{message, signalIndexes.first()});
    }
    return plots;
}

// A tile may be stored as a string or as a string list, of which the first entry counts. Any other
// type gives an empty text, which gridAssignment then takes as unassigned.
QString CardLayoutLoader::readGridValue(int slot) const {
    const QVariant value = PrefService::get(layoutKey(cards_keys::SET_GRID_STAT_ELEMENTS, slot));
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.first();
    }
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Only the slash is required. An index that is not a number becomes 0, so "/7" means message 0,
// signal 7; the callers check the result against the model.
std::optional<SlotAssignment> CardLayoutLoader::gridAssignment(int slot) const {
    const QString value = readGridValue(slot);
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    return SlotAssignment{parseIndex(value.left(slash)).value_or(0),
                          parseIndex(value.mid(slash + 1)).value_or(0)};
}

void CardLayoutLoader::getGridNames(CardLayout& layout) const {
    // Gives the list its full length first, because readGridName writes to it by index.
    layout.statisticTitles = QStringList(STATISTIC_TILES, UNASSIGNED_TITLE);
    for (int slot = 0; slot < STATISTIC_TILES; ++slot)
        readGridName(layout, slot);
}

void CardLayoutLoader::getGridNamescomments(CardLayout& layout) const {
    for (int slot = 0; slot < STATISTIC_TILES; ++slot)
        readGridTable(layout, slot);
}

// Needs a layout that load has filled: the titles are written by index and the signal value tables
// are looked up.
void CardLayoutLoader::getGridSlot(CardLayout& layout, int slot) const {
    readGridName(layout, slot);
    readGridTable(layout, slot);
}

void CardLayoutLoader::readGridName(CardLayout& layout, int slot) const {
    // Cleared before anything is read, so that a tile whose assignment was removed does not keep
    // its former signal and title.
    layout.statisticSlots[slot].reset();
    layout.statisticTitles[slot] = UNASSIGNED_TITLE;
    const std::optional<SlotAssignment> assigned = gridAssignment(slot);
    if (!assigned)
        return;
    const auto [message, signal] = *assigned;
    if (!_model.contains(message) || _model.slotNamesFiller(message, signal))
        return;
    // The assignment is stored before the name is looked up: a line without a name leaves the tile
    // assigned under the default title.
    layout.statisticSlots[slot] = *assigned;
    if (const std::optional<QString> name = _model.slotLineName(message, signal))
        layout.statisticTitles[slot] = name->trimmed();
}

void CardLayoutLoader::readGridTable(CardLayout& layout, int slot) const {
    // The default stays in place whenever a step below finds nothing, and it replaces the table of
    // an earlier assignment when a tile is read again.
    layout.statisticTables[slot] = {{QStringLiteral("0"), QStringLiteral("digit")},
                                    {QStringLiteral("1"), QStringLiteral("digit")}};
    const std::optional<SlotAssignment> assigned = gridAssignment(slot);
    if (!assigned)
        return;
    const auto [message, signal] = *assigned;
    const std::optional<QString> name = _model.slotLineName(message, signal);
    if (!name)
        return;
    // The message's own table first: a table looked up by signal name alone could be that of a
    // signal of the same name in another message.
    const CardField* field = _model.message(message).fieldOfStoredLine(signal);
    if (field && !field->valueTable.isEmpty()) {
        layout.statisticTables[slot] = toTextMap(field->valueTable);
        return;
    }
    // Reached when the signal has no field or its own table is empty. The name is trimmed because
    // slotLineName returns it with its surrounding white space.
    if (const auto table = layout.signalValueTables.table(name->trimmed(), _model.isLin()))
        layout.statisticTables[slot] = toTextMap(*table);
}

} // namespace velmar
