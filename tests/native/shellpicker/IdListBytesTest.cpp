/*
 * Checks the byte-level ID list functions against lists built by makeList. In those lists each
 * item starts with a 16-bit little-endian size that counts its own two bytes, and a two-byte zero
 * ends the list. The tests cover size and count, copying, concatenation, head and single-item
 * copies, byte comparison and the well-formedness check, including null and empty lists. Copies
 * are made through CountingAllocator, whose live set must be empty once the results are released.
 * IdListArray must keep only one result alive at a time.
 */
#include "IdListFixtures.h"

#include <gtest/gtest.h>

using namespace shellpicker::core;
using namespace shellpicker::test;

// For "ab","","cdef" the items take 4, 2 and 6 bytes and the terminator 2, giving 14; null has
// size and count 0, while the empty list still has its 2-byte terminator.
TEST(IdListBytes, SizeAndCountOfNoListEmptyAndChains) {
    struct Case {
        std::vector<Byte> bytes;
        bool none;
        std::size_t size, count;
    };
    const Case cases[] = {
        {{}, true, 0, 0},
        {makeList({}), false, 2, 0},
        {makeList({"a"}), false, 5, 1},
        {makeList({"ab", "", "cdef"}), false, 4 + 2 + 6 + 2, 3},
    };
    for (const auto& c : cases) {
        const Byte* p = c.none ? nullptr : c.bytes.data();
        EXPECT_EQ(idListSize(p), c.size);
        EXPECT_EQ(idListCount(p), c.count);
    }
}

TEST(IdListBytes, CopyConcatHeadItemAndLast) {
    CountingAllocator a;
    auto l = makeList({"ab", "c", "def"});
    {
        // Copying null gives a newly allocated empty list rather than null, so that copy must be
        // released too.
        Byte* none = copyIdList(a, nullptr);
        EXPECT_EQ(bytesOf(none), makeList({})) << "copy of no list is the empty list";
        Byte* copy = copyIdList(a, l.data());
        EXPECT_EQ(bytesOf(copy), l);
        // The second list is a temporary that ends with this statement, so concatIdLists must copy
        // its bytes into the new block.
        Byte* cat = concatIdLists(a, l.data(), makeList({"x"}).data());
        EXPECT_EQ(bytesOf(cat), makeList({"ab", "c", "def", "x"}));
        Byte* cat0 = concatIdLists(a, nullptr, nullptr);
        EXPECT_EQ(bytesOf(cat0), makeList({}));
        // head with 2 keeps the first two items, while item index 2 is the third item, returned as
        // a one-item list.
        Byte* head = copyIdListHead(a, l.data(), 2);
        EXPECT_EQ(bytesOf(head), makeList({"ab", "c"}));
        Byte* item = copyIdListItem(a, l.data(), 2);
        EXPECT_EQ(bytesOf(item), makeList({"def"}));
        for (Byte* p : {none, copy, cat, cat0, head, item}) a.release(p);
    }
    EXPECT_TRUE(a.live.empty());
    // The last item starts after "ab" (4 bytes) and "c" (3 bytes), at offset 7; the empty list and
    // null have no last item.
    EXPECT_EQ(idListLastItem(l.data()), l.data() + 4 + 3);
    EXPECT_EQ(idListLastItem(makeList({}).data()), nullptr);
    EXPECT_EQ(idListLastItem(nullptr), nullptr);
}

TEST(IdListBytes, ByteComparisonOrdersPrefixFirstAndBytesUnsigned) {
    auto a = makeList({"ab"}), b = makeList({"ac"}), hi = makeList({"\xff"}), lo = makeList({"a"});
    auto ab_c = makeList({"ab", "c"});
    EXPECT_EQ(compareIdListBytes(a.data(), a.data()), 0);
    EXPECT_LT(compareIdListBytes(a.data(), b.data()), 0);
    EXPECT_GT(compareIdListBytes(hi.data(), lo.data()), 0) << "bytes compare unsigned";
    // Same leading bytes, but "ab" ends with its terminator where "ab","c" goes on.
    EXPECT_LT(compareIdListBytes(a.data(), ab_c.data()), 0);
    // A null list sorts before any list and compares equal to another null.
    EXPECT_LT(compareIdListBytes(nullptr, a.data()), 0);
    EXPECT_EQ(compareIdListBytes(nullptr, nullptr), 0);
}

TEST(IdListBytes, WellFormedChecksEveryItemAgainstTheSize) {
    auto good = makeList({"ab", "c"});
    EXPECT_TRUE(isWellFormedIdList(good.data(), good.size()));
    // One byte short cuts the terminator, and two extra bytes are trailing data; the size must
    // match the list exactly.
    EXPECT_FALSE(isWellFormedIdList(good.data(), good.size() - 1)) << "terminator cut";
    EXPECT_FALSE(isWellFormedIdList(good.data(), good.size() + 2)) << "trailing bytes";
    // The first item claims 0x10 bytes, but only five bytes exist.
    std::vector<Byte> overrun{0x10, 0, 'a', 0, 0};
    EXPECT_FALSE(isWellFormedIdList(overrun.data(), overrun.size()));
    std::vector<Byte> tiny{1, 0, 0, 0};
    EXPECT_FALSE(isWellFormedIdList(tiny.data(), tiny.size())) << "item count below 2";
    EXPECT_FALSE(isWellFormedIdList(nullptr, 0));
}

// Valid indexes run from 0 to count-1; indexes past the end, negative indexes and null lists give
// null rather than throwing.
TEST(IdListArray, ItemCases) {
    CountingAllocator a;
    auto three = makeList({"a", "bb", "ccc"});
    auto empty = makeList({});
    struct Case {
        const Byte* list;
        int i;
        bool none;
        std::vector<Byte> want;
    };
    const Case cases[] = {
        {three.data(), 0, false, makeList({"a"})},
        {three.data(), 2, false, makeList({"ccc"})},
        {three.data(), 3, true, {}},
        {three.data(), -1, true, {}},
        {empty.data(), 0, false, makeList({})},  // item 0 of the empty list is the empty list
        {empty.data(), 1, true, {}},
        {nullptr, 0, true, {}},
    };
    for (const auto& c : cases) {
        IdListArray v(a, c.list);
        const Byte* r = v.item(c.i);
        EXPECT_EQ(r == nullptr, c.none) << "i=" << c.i;
        if (r) {
            EXPECT_EQ(bytesOf(r), c.want) << "i=" << c.i;
        }
    }
    // Nothing stays live after the loop, so each IdListArray frees its result when it is
    // destroyed.
    EXPECT_TRUE(a.live.empty());
}

// head(k) drops the last k items: 0 keeps all three, 3 leaves the empty list, and 4 or a negative
// k give null.
TEST(IdListArray, HeadCasesAndOneResultAtATime) {
    CountingAllocator a;
    auto three = makeList({"a", "bb", "ccc"});
    auto one = makeList({"a"});
    struct Case {
        const Byte* list;
        int k;
        bool none;
        std::vector<Byte> want;
    };
    const Case cases[] = {
        {three.data(), 0, false, three},
        {three.data(), 1, false, makeList({"a", "bb"})},
        {three.data(), 3, false, makeList({})},
        {three.data(), 4, true, {}},
        {three.data(), -1, true, {}},
        {one.data(), 1, false, makeList({})},  // parent of a one-item list: the desktop
        {nullptr, 0, true, {}},
    };
    for (const auto& c : cases) {
        IdListArray v(a, c.list);
        const Byte* r = v.head(c.k);
        EXPECT_EQ(r == nullptr, c.none) << "k=" << c.k;
        if (r) {
            EXPECT_EQ(bytesOf(r), c.want) << "k=" << c.k;
        }
    }
    IdListArray v(a, three.data());
    EXPECT_EQ(v.count(), 3);
    v.item(0);
    v.head(1);
    v.item(2);
    EXPECT_EQ(a.live.size(), 1u) << "each result replaces the one before";
}
