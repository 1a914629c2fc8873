#pragma once

#include "grid/korvo_grid_state_manager.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace velmar::testing {

// Rows of three columns: "name" (text), "dlc" (number), "data" (text).
inline std::unique_ptr<KorvoRow> gridRow(const QString& name, qint64 dlc = 0,
                                         const QString& data = {}) {
    return std::make_unique<KorvoRow>(
        std::vector<std::pair<QString, QVariant>>{{"name", name}, {"dlc", dlc}, {"data", data}});
}

inline KorvoGridStateManager::Rows gridRows(const QStringList& names) {
    KorvoGridStateManager::Rows rows;
    for (const QString& name : names)
        rows.push_back(gridRow(name));
    return rows;
}

inline KorvoGridStateManager::Columns gridColumns() {
    KorvoGridStateManager::Columns columns;
    columns.push_back(std::make_unique<KorvoColumn>("Name", "name", KorvoColumnType::text()));
    columns.push_back(std::make_unique<KorvoColumn>("DL :", "dlc", KorvoColumnType::number()));
    columns.push_back(std::make_unique<KorvoColumn>("Data", "data", KorvoColumnType::text()));
    return columns;
}

// Collects the manager's published events (delivered from the event loop).
class EventLog {
public:
    // Events published before the log exists are delivered (and dropped) first.
    explicit EventLog(KorvoGridStateManager& manager) {
        QCoreApplication::processEvents();
        QObject::connect(&manager, &KorvoChangeNotifier::notifierEvent,
                         [this](const KorvoNotifierEvent& event) { _events.push_back(event); });
    }
    // The events delivered since the last call.
    std::vector<KorvoNotifierEvent> take() {
        QCoreApplication::processEvents();
        return std::exchange(_events, {});
    }

private:
    std::vector<KorvoNotifierEvent> _events;
};

// The names of the shown rows, joined.
inline QString shownNames(const KorvoGridStateManager& manager) {
    QStringList names;
    for (const KorvoRow* row : manager.rowList())
        names.append(row->cell("name")->value().toString());
    return names.join(',');
}

inline QString allNames(const KorvoGridStateManager& manager) {
    QStringList names;
    for (const KorvoRow* row : manager.rowList().originalList())
        names.append(row->cell("name")->value().toString());
    return names.join(',');
}

inline std::vector<qint64> sortIdxs(const KorvoGridStateManager& manager) {
    std::vector<qint64> numbers;
    for (const KorvoRow* row : manager.rowList().originalList())
        numbers.push_back(row->sortIdx());
    return numbers;
}

// The column of `field` among all columns, hidden ones included; null when there is none.
inline KorvoColumn* column(KorvoGridStateManager& grid, const QString& field) {
    for (KorvoColumn* c : grid.columnList().originalList()) {
        if (c->field == field)
            return c;
    }
    return nullptr;
}

} // namespace velmar::testing
