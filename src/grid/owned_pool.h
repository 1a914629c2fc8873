#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

namespace velmar {

// Owns objects that lists elsewhere refer to by plain pointer: the state manager adopts every
// column, row and group it is given, and destroys one only after taking it out of its lists.
template <typename T> class OwnedPool {
public:
    using Objects = std::unordered_map<const T*, std::unique_ptr<T>>;

    T* adopt(std::unique_ptr<T> object) {
        T* raw = object.get();
        _objects.emplace(raw, std::move(object));
        return raw;
    }
    void destroy(const T* object) { _objects.erase(object); }
    // Gives up every object at once, without destroying any: the caller decides where and when.
    Objects releaseAll() { return std::exchange(_objects, {}); }
    bool owns(const T* object) const { return _objects.contains(object); }

private:
    Objects _objects;
};

} // namespace velmar
