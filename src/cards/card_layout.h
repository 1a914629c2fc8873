#pragma once

#include "busdb/signal_value_tables.h"
#include "cards/card_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace velmar {

// A layout element's assignment: a signal of a message, by its index among the message's stored
// field lines (fillers included; CardMessage::fieldOfStoredLine finds its field). A slot that
// names a filler line is read as unassigned.
struct SlotAssignment {
    int message = 0;
    int signal = 0;
    friend bool operator==(const SlotAssignment&, const SlotAssignment&) = default;
};

struct BottomBarSlot {
    int switchNumber = 0; // 1 to 4
    SlotAssignment assignment;
    friend bool operator==(const BottomBarSlot&, const BottomBarSlot&) = default;
};

// Statistic tiles, gauges and bottom-bar switches of the layout.
inline constexpr int STATISTIC_TILES = 6;
inline constexpr int GAUGE_SLOTS = 6;
inline constexpr int ICON_SLOTS = 30;
inline constexpr int BOTTOM_BAR_SWITCHES = 4;

// What the layout settings assign to the dashboard of the current variant and channel, read once
// when the card state starts.
struct CardLayout {
    SignalValueTables signalValueTables;
    QList<BottomBarSlot> bottomBar;
    QList<SlotAssignment> icons;
    std::array<std::optional<SlotAssignment>, GAUGE_SLOTS> gauges;
    qint64 diagResponseId = 0x501;
    QList<SlotAssignment> plots; // position = plot number
    std::array<std::optional<SlotAssignment>, STATISTIC_TILES> statisticSlots;
    QStringList statisticTitles;
    std::array<QHash<QString, QString>, STATISTIC_TILES> statisticTables;
};

// The value tables of the selected database; nullopt when nothing is stored. Supplied by the bus
// databases.
using SignalValueTablesLoader = std::function<std::optional<SignalValueTables>()>;

// The loaders of the card layout, reading the settings store.
class CardLayoutLoader {
public:
    // `variant` and `channel` as the card state resolved them (channel0 for LIN).
    CardLayoutLoader(const CardModel& model, QString variant, QString channel);

    CardLayout load(const SignalValueTablesLoader& valueTables) const;

    SignalValueTables getSignalComments(const SignalValueTablesLoader& valueTables) const;
    QList<BottomBarSlot> getlistOfBottomNavigation() const;
    QList<SlotAssignment> getlistOfIconsMessage() const;
    std::array<std::optional<SlotAssignment>, GAUGE_SLOTS> getlistOfGaugeMessage() const;
    qint64 getdiagnoseid() const;
    QList<SlotAssignment> getPlotNumber() const;
    void getGridNames(CardLayout& layout) const;
    void getGridNamescomments(CardLayout& layout) const;
    // Statistic tile `slot` alone, read again into a loaded `layout`: its assignment, title and
    // value table.
    void getGridSlot(CardLayout& layout, int slot) const;

    QString layoutKey(const char* element, int slot) const;

private:
    std::optional<SlotAssignment> readSingleSlot(const char* element, int slot) const;
    QString readGridValue(int slot) const;
    // The message and signal that grid tile `slot` names ("message/signal"), if it names one.
    std::optional<SlotAssignment> gridAssignment(int slot) const;
    void readGridName(CardLayout& layout, int slot) const;
    void readGridTable(CardLayout& layout, int slot) const;

    const CardModel& _model;
    QString _variant;
    QString _channel;
};

} // namespace velmar
