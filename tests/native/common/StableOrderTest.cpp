/*
 * Checks stableOrder, which returns the indices that put items in comparator order with equal
 * items kept in their input order, and stableSort, which reorders a vector in place and returns
 * whether anything moved. The tests cover move-only items, the comparison count for input already
 * in order, and a comparator that throws partway through.
 */
#include "common/stable_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace karvelo {
namespace {

TEST(StableOrder, SortsByTheKeyAndKeepsEqualItemsInTheirOrder) {
    struct Case {
        std::vector<int> keys;
        std::vector<std::size_t> order;
    };
    // For keys {2, 1, 2, 1, 0} the key 0 at index 4 comes first, then the two 1s at indices 1 and
    // 3 in input order, then the 2s at 0 and 2.
    const Case cases[] = {
        {{}, {}},
        {{7}, {0}},
        {{1, 2, 3}, {0, 1, 2}},
        {{3, 2, 1}, {2, 1, 0}},
        {{2, 1, 2, 1, 0}, {4, 1, 3, 0, 2}},
        {{5, 5, 5, 5}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto order =
            stableOrder(c.keys.size(), [&](std::size_t a, std::size_t b) { return c.keys[a] < c.keys[b]; });
        EXPECT_EQ(order, c.order) << ::testing::PrintToString(c.keys);
    }
}

TEST(StableOrder, StableSortMovesItemsThatCannotBeCopiedIntoOrder) {
    std::vector<std::unique_ptr<std::string>> items;
    for (const char* s : {"b2", "a1", "b1", "a2", "c1"}) items.push_back(std::make_unique<std::string>(s));
    // Only the first letter is compared, so "b2" stays ahead of "b1" as in the input.
    EXPECT_TRUE(stableSort(items, [](const auto& x, const auto& y) { return (*x)[0] < (*y)[0]; }));  // by letter only
    std::vector<std::string> got;
    for (const auto& p : items) got.push_back(*p);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "a2", "b2", "b1", "c1"}));
}

// Items in order already cost one comparison each and stay where they are.
TEST(StableOrder, ItemsInOrderAreOnlyChecked) {
    std::vector<int> items{1, 2, 2, 5, 9};
    int comparisons = 0;
    EXPECT_FALSE(stableSort(items, [&](int a, int b) {
        ++comparisons;
        return a < b;
    }));
    // Five items in order take exactly four adjacent comparisons.
    EXPECT_EQ(comparisons, 4);
    EXPECT_EQ(items, (std::vector<int>{1, 2, 2, 5, 9}));
}

TEST(StableOrder, AComparisonThatThrowsLeavesTheItemsAsTheyWere) {
    std::vector<int> items{3, 1, 2};
    int comparisons = 0;
    EXPECT_THROW(stableSort(items,
                            [&](int a, int b) {
                                // The throw comes on the second comparison, before the order is
                                // known, and the items must still be exactly as given.
                                if (++comparisons == 2) throw std::runtime_error("no order");
                                return a < b;
                            }),
                 std::runtime_error);
    EXPECT_EQ(items, (std::vector<int>{3, 1, 2}));
}

}  // namespace
}  // namespace karvelo
