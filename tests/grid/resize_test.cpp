/*
 * Checks how a size change of one item is paid for by its neighbours, with each item reached only
 * through callbacks for its size, minimum and new size. The resize helper runs one update on a
 * private copy of the sizes and returns the flag with the resulting sizes, which the table test
 * compares with whole expected lists.
 */
#include "grid/korvo_resize.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmar;

namespace {

struct Outcome {
    bool changed;
    std::vector<double> sizes;
};

// Items of the given sizes, minimum 80 each; counts the size reads.
Outcome resize(std::vector<double> sizes, qsizetype main, double offset, int* reads = nullptr) {
    std::vector<KorvoResizePushAndPull::Item> items;
    // The callbacks keep references into the by-value parameter, so sizes must not grow or be
    // reassigned until update() has returned.
    for (double& size : sizes)
        items.push_back({[&size, reads] {
                             if (reads)
                                 ++*reads;
                             return size;
                         },
                         [] { return 80.0; }, [&size](double value) { size = value; }});
    const bool changed = KorvoResizePushAndPull(offset, items, main).update();
    return {changed, sizes};
}

} // namespace

TEST(ResizePushAndPull, NeighboursGiveAndTakeAndTheTotalStays) {
    struct Case {
        const char* name;
        std::vector<double> sizes;
        qsizetype main;
        double offset;
        bool changed;
        std::vector<double> expected;
    };
    // Item 1 widening by 50 in 200, 200, 100 takes 20 from the last item, which then stands at 80,
    // and the other 30 from the first. Narrowing item 2 of 150, 90, 80, 100 by 50 finds it at its
    // minimum, so the items before it give 10 and 40 and the item after it gains 50.
    const std::vector<Case> cases{
        {"widen middle", {200, 200, 100}, 1, 50, true, {170, 250, 80}},
        {"narrow middle past its minimum", {200, 200, 100}, 1, -150, true, {170, 80, 250}},
        {"narrow first", {200, 200, 100}, 0, -50, true, {150, 250, 100}},
        {"narrow last", {200, 200, 100}, 2, -50, true, {200, 220, 80}},
        {"widen with others at minimum", {80, 200, 80}, 1, 30, false, {80, 200, 80}},
        {"widen last takes nearest first", {100, 120, 200}, 2, 50, true, {90, 80, 250}},
        {"widen finds only part", {90, 200, 85}, 1, 50, true, {80, 215, 80}},
        {"narrow middle at its minimum", {150, 90, 80, 100}, 2, -50, true, {110, 80, 80, 150}},
        {"narrow middle at minimum, nothing before", {80, 80, 100}, 1, -20, false, {80, 80, 100}},
        {"narrow the only column", {200}, 0, -50, false, {200}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = resize(c.sizes, c.main, c.offset);
        EXPECT_EQ(outcome.changed, c.changed) << c.name;
        EXPECT_EQ(outcome.sizes, c.expected) << c.name;
    }
}

TEST(ResizePushAndPull, ZeroOffsetReadsNothing) {
    int reads = 0;
    EXPECT_FALSE(resize({200, 200}, 0, 0, &reads).changed);
    EXPECT_EQ(reads, 0);
}
