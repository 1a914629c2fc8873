/*
 * Pins down how a list behaves when a filter and an index range narrow what callers see. The full
 * list stays underneath. The filter picks elements from it, the range then cuts a window out of
 * the result, and plain calls such as insert, set, removeAt and clear count positions in that
 * window. Calls named FromOriginal reach past both. Most tests build a list from letters, narrow
 * it, change it and then compare the full text with the effective text, since a wrong index
 * mapping shows up in only one of them.
 */
#include "grid/filtered_list.h"

#include <QString>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Elements are pointers (identity), as in the grid; the letters only make failures readable.
class FilteredListTest : public ::testing::Test {
protected:
    // The same letter gives the same pointer each time, so a test can call e('a') again later and
    // still name the element already in the list.
    const QString* e(QChar letter) {
        const auto found = std::find_if(storage.begin(), storage.end(),
                                        [&](const auto& s) { return *s == letter; });
        if (found != storage.end())
            return found->get();
        storage.push_back(std::make_unique<QString>(letter));
        return storage.back().get();
    }
    FilteredList<const QString*> list(const QString& letters) {
        std::vector<const QString*> elements;
        for (const QChar letter : letters)
            elements.push_back(e(letter));
        return FilteredList<const QString*>(elements);
    }
    static QString text(std::span<const QString* const> elements) {
        QString result;
        for (const QString* element : elements)
            result += *element;
        return result;
    }
    static QString effective(const FilteredList<const QString*>& l) { return text(l.effective()); }
    static QString all(const FilteredList<const QString*>& l) { return text(l.originalList()); }

    // Holding each string by unique_ptr keeps its address fixed when the vector grows, so pointers
    // already handed to a list stay valid.
    std::vector<std::unique_ptr<QString>> storage;
};

TEST_F(FilteredListTest, InsertThroughFilterLandsAtFullListPlace) {
    auto l = list("abcd");
    l.setFilter([&](const QString* s) { return *s != "a" && *s != "c"; }); // b, d and new ones
    EXPECT_EQ(l.length(), 2);
    EXPECT_EQ(*l[1], "d");
    // Effective index 1 is d, which sits at full index 3, so x goes in right before d and after
    // the hidden c.
    l.insert(1, e('x'));
    EXPECT_EQ(all(l), "abcxd");
    l.insert(3, e('y')); // past the last effective element: right after it
    EXPECT_EQ(all(l), "abcxdy");
    EXPECT_EQ(effective(l), "bxdy");
}

TEST_F(FilteredListTest, RangeWindowsReadsAndWrites) {
    auto l = list("abcd");
    // The end is exclusive: {1, 3} covers full indexes 1 and 2, so set(0) below writes to full
    // index 1.
    l.setRange(FilteredListRange{1, 3});
    EXPECT_EQ(effective(l), "bc");
    l.set(0, e('x'));
    EXPECT_EQ(all(l), "axcd");
    EXPECT_EQ(**l.removeAt(1), "c");
    EXPECT_EQ(all(l), "axd");
    // The range stays where it was after a change.
    EXPECT_EQ(l.range(), (FilteredListRange{1, 3}));
    EXPECT_EQ(effective(l), "xd");
}

TEST_F(FilteredListTest, RangeIsClampedToTheList) {
    auto fifty = list(QString(50, u'a')); // one element repeated is fine for reading
    fifty.setRange(FilteredListRange{40, 80});
    EXPECT_EQ(fifty.length(), 10);
    auto thirty = list(QString(30, u'a'));
    thirty.setRange(FilteredListRange{40, 80});
    EXPECT_EQ(thirty.length(), 0);
    // A negative start counts as 0, leaving indexes 0 to 2.
    thirty.setRange(FilteredListRange{-5, 3});
    EXPECT_EQ(thirty.length(), 3);
}

TEST_F(FilteredListTest, ClearRemovesOnlyEffectiveElements) {
    auto l = list("abcd");
    l.setFilter([](const QString* s) { return *s == "b" || *s == "d"; });
    // The removed elements are returned, and the filter stays set, so the list looks empty while a
    // and c are still held.
    EXPECT_EQ(text(l.clear()), "bd");
    EXPECT_EQ(all(l), "ac");
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(text(l.clearFromOriginal()), "ac");
    EXPECT_EQ(l.originalLength(), 0);
}

TEST_F(FilteredListTest, RemoveOfHiddenElementIsRefused) {
    auto l = list("abcd");
    l.setFilter([](const QString* s) { return *s != "a"; });
    EXPECT_FALSE(l.remove(e('a')));
    EXPECT_EQ(all(l), "abcd");
    EXPECT_TRUE(l.removeFromOriginal(e('a')));
    EXPECT_EQ(all(l), "bcd");
}

TEST_F(FilteredListTest, RemoveAndRetainWhereActOnEffectiveOnly) {
    auto l = list("abcdef");
    l.setRange(FilteredListRange{1, 4}); // b c d
    // f matches the predicate too but lies outside the window, so it survives.
    l.removeWhere([](const QString* s) { return *s == "c" || *s == "f"; });
    EXPECT_EQ(all(l), "abdef");
    l.retainWhere([](const QString* s) { return *s == "b"; }); // window now b d e
    EXPECT_EQ(all(l), "abf");
    l.removeWhereFromOriginal([](const QString* s) { return *s == "a" || *s == "f"; });
    EXPECT_EQ(all(l), "b");
}

TEST_F(FilteredListTest, WithoutFilterAndRangeEverythingActsOnTheFullList) {
    auto l = list("abc");
    l.insert(0, e('x'));
    l.add(e('y'));
    EXPECT_EQ(**l.removeLast(), "y");
    EXPECT_EQ(all(l), "xabc");
    EXPECT_EQ(effective(l), "xabc");
    EXPECT_EQ(l.toOriginalIndex(2), 2);
}

TEST_F(FilteredListTest, EmptyEffectiveListInsertsAtFullPosition) {
    auto l = list("abc");
    l.setFilter([](const QString* s) { return *s == "z"; }); // nothing passes
    // With no effective element to anchor on, the index is read as a full-list position. x fails
    // the filter as well, so the next insert meets the same case.
    l.insert(1, e('x'));
    EXPECT_EQ(all(l), "axbc");
    l.insert(99, e('y')); // clamped to the end instead of failing
    EXPECT_EQ(all(l), "axbcy");
}

TEST_F(FilteredListTest, FailingChangeKeepsFilterRangeAndElements) {
    auto l = list("abcd");
    l.setFilter([](const QString* s) { return *s != "a"; });
    l.setRange(FilteredListRange{0, 2});
    // Only b and c are in the window here, so index 5 is out of bounds and the call reports false
    // instead of changing anything.
    EXPECT_FALSE(l.set(5, e('x')));
    EXPECT_FALSE(l.removeAt(-1).has_value());
    EXPECT_FALSE(l.insert(-1, e('x')));
    EXPECT_EQ(all(l), "abcd");
    EXPECT_TRUE(l.hasFilter());
    EXPECT_EQ(l.range(), (FilteredListRange{0, 2}));
    EXPECT_EQ(effective(l), "bc");
}

TEST_F(FilteredListTest, SortIsStableAndKeepsFilter) {
    auto l = list("bAaBc");
    l.setFilter([](const QString* s) { return *s != "c"; });
    // Case-insensitive compare: a/A and b/B are equal keys and keep their order.
    l.sort([](const QString* x, const QString* y) {
        // The comparator is three-way: negative, zero or positive, not a bool.
        return QString::compare(*x, *y, Qt::CaseInsensitive);
    });
    EXPECT_EQ(all(l), "AabBc");
    EXPECT_EQ(effective(l), "AabB");
    EXPECT_EQ(l.toOriginalIndex(3), 3);
}

TEST_F(FilteredListTest, FilterOrOriginalIgnoresRange) {
    auto l = list("abcd");
    l.setRange(FilteredListRange{0, 1});
    EXPECT_EQ(text(l.filterOrOriginalList()), "abcd");
    l.setFilter([](const QString* s) { return *s != "b"; });
    EXPECT_EQ(text(l.filterOrOriginalList()), "acd");
    EXPECT_EQ(effective(l), "a");
}

TEST_F(FilteredListTest, AppendWithFilterJudgesOnlyNewElements) {
    auto l = list("ab");
    int calls = 0;
    l.setFilter([&](const QString* s) {
        ++calls;
        return *s != "b";
    });
    // Reset so that calls made while setting the filter on a and b are not counted.
    calls = 0;
    l.addAll({e('c'), e('d')});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(effective(l), "acd");
    // The effective list is a, c, d; its index 2 is d, which is at full index 3 because b is
    // hidden.
    EXPECT_EQ(l.toOriginalIndex(2), 3);
}

} // namespace
