#pragma once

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

} // namespace velmar
