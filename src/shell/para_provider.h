#pragma once

#include <functional>
#include <memory>

namespace velmar {

class ClassIdsObj;

// The context the application root hands down the widget tree by pointer: the holder of the
// loaded bus model. Every build of the root makes a new one with a fresh holder, so a restart
// loads the model again.
class ParaProvider {
public:
    explicit ParaProvider(std::shared_ptr<ClassIdsObj> classIds) : _classIds(std::move(classIds)) {}

    const std::shared_ptr<ClassIdsObj>& classIds() const { return _classIds; }

private:
    std::shared_ptr<ClassIdsObj> _classIds;
};

// The load of a bus model into a provider's holder: made on the window's thread, where the
// settings that select the database are read, and run on a worker while the splash is shown. It
// holds whatever it touches, the holder included, for the view that started it may be gone by
// the time it ends. Null: there is nothing to load.
using BusModelLoad = std::function<void()>;
// Makes the load of the bus model that a provider's page will show.
using BusModelPreload = std::function<BusModelLoad(const ParaProvider& provider)>;

} // namespace velmar
