#pragma once

#include "platform/huge_pages.h"

#include <cstddef>
#include <future>
#include <utility>
#include <vector>

namespace velmar {

// Reserves room in arrays that a reading is about to fill, and maps that room's pages on a worker
// beside the reading: the kernel clears them there, in one call per array, instead of a page
// fault at a time in the middle of the reading (each fault is costly, the more so in a virtual
// machine). Reserve only what the reading nearly fills: every page of the room is mapped. The
// arrays must keep their room until the population has ended, which the destructor waits for.
class RoomPopulation {
public:
    RoomPopulation() = default;
    RoomPopulation(const RoomPopulation&) = delete;
    RoomPopulation& operator=(const RoomPopulation&) = delete;
    ~RoomPopulation() {
        if (_population.valid())
            _population.wait();
    }

    template <typename Array> void reserve(Array& array, std::size_t count) {
        array.reserve(count);
        _rooms.emplace_back(array.data(), count * sizeof(typename Array::value_type));
    }

    // Starts mapping the rooms reserved so far; small rooms are mapped at once, in less time than
    // a worker takes to start.
    void start() {
        std::size_t total = 0;
        for (const auto& room : _rooms)
            total += room.second;
        const auto populate = [rooms = std::move(_rooms)] {
            for (const auto& [data, size] : rooms)
                populatePages(data, size);
        };
        if (total < workerRoomSize)
            populate();
        else
            _population = std::async(std::launch::async, populate);
    }

private:
    static constexpr std::size_t workerRoomSize = std::size_t(1) << 20;

    std::vector<std::pair<void*, std::size_t>> _rooms;
    std::future<void> _population;
};

} // namespace velmar
