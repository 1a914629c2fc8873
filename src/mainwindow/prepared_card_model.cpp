/*
 * Passes a card model from the pre-load's worker to the page through a single slot guarded by a
 * mutex. The job from preloadWithCardModel reads the bus model and then calls prepare, which fills
 * the slot; take empties it on a match. A later prepare overwrites what was not taken.
 */
#include "mainwindow/prepared_card_model.h"

#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "cards/card_model_builder.h"
#include "shell/para_provider.h"
#include "shell/pref_service.h"

namespace velmar {

std::shared_ptr<const CardModel>
PreparedCardModel::prepare(const std::shared_ptr<const ParameterCanObj>& model, bool isLin) {
    std::shared_ptr<const CardModel> cards = buildCardModel(*model, isLin);
    // Locked only after the long build, so a take meanwhile returns without waiting for it.
    const std::lock_guard lock(_mutex);
    _source = model;
    _isLin = isLin;
    _cards = cards;
    return cards;
}

std::shared_ptr<const CardModel> PreparedCardModel::take(const ParameterCanObj& model, bool isLin) {
    const std::lock_guard lock(_mutex);
    // Compares the object's identity, not its content. An expired source gives null and so matches
    // no model.
    if (_source.lock().get() != &model || _isLin != isLin)
        return nullptr;
    _source.reset();
    return std::exchange(_cards, nullptr);
}

BusModelPreload preloadWithCardModel(BusModelPreload preload,
                                     std::shared_ptr<PreparedCardModel> prepared) {
    return [preload = std::move(preload),
            prepared = std::move(prepared)](const ParaProvider& provider) -> BusModelLoad {
        // Read when the job is created, not when it runs, so a later change of the setting does
        // not affect it.
        const bool isLin = PrefService::getString(QLatin1String(CAN_LIN)).value_or(QString()) ==
                           QLatin1String(LIN_VARIANT);
        // The card model is built on the same worker, once the holder's model has been read.
        return [read = preload(provider), classIds = provider.classIds(), prepared, isLin] {
            if (read)
                read();
            // Tested only after the read, which may leave no model; then no cards are prepared.
            if (classIds && classIds->parameter)
                prepared->prepare(classIds->parameter, isLin);
        };
    };
}

} // namespace velmar
