#pragma once

#include <QThreadPool>

#include <cstddef>
#include <memory>
#include <utility>

namespace velmar {

// Fewer rows than this are destroyed at once; more are left to a worker thread.
inline constexpr std::size_t ROWS_DESTROYED_IN_PLACE = 1000;

// Destroys grid rows that nothing refers to any more: `rows` is any container that owns them
// (a vector of rows, the state manager's pool). Tens of thousands of rows with their cells take
// the user-interface thread about a tenth of a second to free, so many go to a worker thread.
// Cells hold plain values (texts, numbers), which any thread may destroy.
template <typename Rows> void disposeRows(Rows rows) {
    if (rows.size() < ROWS_DESTROYED_IN_PLACE)
        return;
    auto doomed = std::make_shared<Rows>(std::move(rows));
    QThreadPool::globalInstance()->start([doomed] { doomed->clear(); });
}

} // namespace velmar
