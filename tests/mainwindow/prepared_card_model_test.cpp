#include "mainwindow/prepared_card_model.h"

#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/parameter_can_obj.h"
#include "shell/para_provider.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace velmar {
namespace {

std::shared_ptr<const ParameterCanObj> someModel() {
    return std::make_shared<const ParameterCanObj>();
}

TEST(PreparedCardModelTest, IsHandedOutOnceAndOnlyForItsBusModelAndVariant) {
    PreparedCardModel prepared;
    const auto model = someModel();
    const auto other = someModel();
    const std::shared_ptr<const CardModel> cards = prepared.prepare(model, false);
    ASSERT_NE(cards, nullptr);

    EXPECT_EQ(prepared.take(*other, false), nullptr);
    EXPECT_EQ(prepared.take(*model, true), nullptr);
    EXPECT_EQ(prepared.take(*model, false), cards);
    EXPECT_EQ(prepared.take(*model, false), nullptr);
}

// Makes bus models in one place of memory, one at a time: a model made after the last one was
// dropped lies at its address, as the heap may well place it.
class OneModelSlot {
public:
    std::shared_ptr<const ParameterCanObj> make() {
        return {new (_storage) ParameterCanObj,
                [](const ParameterCanObj* model) { model->~ParameterCanObj(); }};
    }

private:
    alignas(ParameterCanObj) std::byte _storage[sizeof(ParameterCanObj)];
};

// A bus model made after the prepared one was dropped may lie at the same address: it is
// another model all the same.
TEST(PreparedCardModelTest, IsNotHandedOutForAModelMadeAfterItsOwnWasGone) {
    OneModelSlot slot;
    PreparedCardModel prepared;
    auto model = slot.make();
    ASSERT_NE(prepared.prepare(model, false), nullptr);
    const ParameterCanObj* address = model.get();
    model.reset();
    const auto later = slot.make();
    ASSERT_EQ(later.get(), address);
    EXPECT_EQ(prepared.take(*later, false), nullptr);
}

// The card model follows the pre-load, for the bus variant the settings select when it starts.
TEST(PreparedCardModelTest, ThePreloadPreparesTheCardModelOfWhatItRead) {
    for (const bool lin : {false, true}) {
        test::TemporarySettings settings;
        PrefService::setString(QLatin1String(CAN_LIN),
                               lin ? QLatin1String(LIN_VARIANT) : QLatin1String("CAN"));
        const auto classIds = std::make_shared<ClassIdsObj>();
        const ParaProvider provider(classIds);
        const auto model = someModel();
        const auto prepared = std::make_shared<PreparedCardModel>();
        const BusModelPreload preload = preloadWithCardModel(
            [&model](const ParaProvider& loading) -> BusModelLoad {
                return [classIds = loading.classIds(), &model] { classIds->parameter = model; };
            },
            prepared);

        const BusModelLoad load = preload(provider);
        EXPECT_EQ(prepared->take(*model, lin), nullptr) << "prepared once the model is read";
        load();
        EXPECT_EQ(prepared->take(*model, !lin), nullptr) << "lin " << lin;
        EXPECT_NE(prepared->take(*model, lin), nullptr) << "lin " << lin;
    }
}

} // namespace
} // namespace velmar
