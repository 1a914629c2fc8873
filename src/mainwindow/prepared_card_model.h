#pragma once

#include "shell/para_provider.h"

#include <memory>
#include <mutex>

namespace velmar {

class CardModel;
class ParameterCanObj;

// The message cards' model of a bus model, built before the page that shows it: the start builds
// it on the bus model pre-load's worker while the splash is shown, for it is the main page's
// longest piece of work with a large database. The page takes it when it starts its cards on that
// very bus model and bus variant, and builds its own otherwise.
class PreparedCardModel {
public:
    // Builds the card model of `model` on the calling thread and keeps it; returns it too.
    std::shared_ptr<const CardModel> prepare(const std::shared_ptr<const ParameterCanObj>& model,
                                             bool isLin);
    // The model prepared for `model` and `isLin`, handed out once; null for any other.
    std::shared_ptr<const CardModel> take(const ParameterCanObj& model, bool isLin);

private:
    std::mutex _mutex;
    std::weak_ptr<const ParameterCanObj> _source;
    bool _isLin = false;
    std::shared_ptr<const CardModel> _cards;
};

// The start's pre-load of the bus model, followed in the same job by the card model of what it
// read for the bus variant the settings select at the start.
BusModelPreload preloadWithCardModel(BusModelPreload preload,
                                     std::shared_ptr<PreparedCardModel> prepared);

} // namespace velmar
