/*
 * Checks PidlList, a list of ID-list pointers with a duplicates mode, optional per-entry objects
 * and an optional owning allocator. Unsorted lists append, take duplicates and search linearly.
 * Turning sorting on sorts the existing entries, after which Add inserts in order, and Find and
 * FindNear give either the match or the insertion point. Entries point into buffers the test
 * keeps, unless SetOwner gives an allocator; then Delete and destruction release them, while a
 * list without an owner frees nothing.
 */
#include "common/error.h"
#include "IdListFixtures.h"
#include "shellpicker/core/PidlList.h"

#include <gtest/gtest.h>

using namespace shellpicker::core;
using namespace shellpicker::test;

namespace {
// Reads the first item's payload of each entry: the length is the readU16 size minus its own two
// bytes, and the text starts right after them.
std::vector<std::string> firstItems(const PidlList& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) {
        const Byte* p = l.Item(i);
        out.emplace_back(reinterpret_cast<const char*>(p) + 2, readU16(p) - 2);
    }
    return out;
}
}  // namespace

TEST(PidlList, StartsUnsortedWithErrorModeAndAppends) {
    PidlList l;
    EXPECT_FALSE(l.Sorted());
    EXPECT_EQ(l.DuplicatesMode(), Duplicates::Error);
    auto b = makeList({"b"}), a = makeList({"a"});
    int x = 7;
    EXPECT_EQ(l.Add(b.data()), 0);
    EXPECT_EQ(l.AddObject(a.data(), &x), 1);
    EXPECT_EQ(l.AddObject(b.data(), nullptr), 2) << "unsorted lists take duplicates";
    EXPECT_EQ(l.Object(1), &x);
    EXPECT_EQ(l.IndexOf(a.data()), 1) << "linear scan";
    EXPECT_EQ(l.IndexOf(makeList({"zz"}).data()), -1);
}

TEST(PidlList, SortingOnTheChangeToTrueAndSortedInsert) {
    PidlList l;
    auto c = makeList({"c"}), a = makeList({"a"}), b = makeList({"b"}), ab = makeList({"a", "b"});
    l.Add(c.data());
    l.Add(ab.data());
    l.Add(a.data());
    l.SetSorted(true);
    // [a] sorts before [a,b] because a list that is a prefix of another comes first, so the first
    // items read "a","a","c".
    EXPECT_EQ(firstItems(l), (std::vector<std::string>{"a", "a", "c"}));
    EXPECT_EQ(l.Item(0), a.data()) << "the shorter list sorts before the longer one";
    EXPECT_EQ(l.Add(b.data()), 2);
    EXPECT_EQ(firstItems(l), (std::vector<std::string>{"a", "a", "b", "c"}));
    int i = -1;
    // [b,x] is absent, and it would go after [b] and before [c], at index 3.
    EXPECT_FALSE(l.Find(makeList({"b", "x"}).data(), i));
    EXPECT_EQ(i, 3) << "insertion point";
    EXPECT_TRUE(l.Find(c.data(), i));
    EXPECT_EQ(i, 3);
}

TEST(PidlList, DuplicateModes) {
    auto a = makeList({"a"}), b = makeList({"b"}), b2 = makeList({"b"});
    struct Case {
        Duplicates mode;
        int wantIndex;
        int wantCount;
        bool throws;
    };
    // Ignore returns the index of the equal entry and adds nothing, Accept inserts the new equal
    // entry at index 1, and Error throws with the count left at 2.
    const Case cases[] = {
        {Duplicates::Ignore, 1, 2, false},
        {Duplicates::Accept, 1, 3, false},
        {Duplicates::Error, -1, 2, true},
    };
    for (const auto& c : cases) {
        PidlList l;
        l.SetSorted(true);
        l.SetDuplicates(c.mode);
        l.Add(a.data());
        l.Add(b.data());
        if (c.throws) {
            try {
                l.Add(b2.data());
                ADD_FAILURE() << "duplicate accepted";
            } catch (const karvelo::Error& e) {
                EXPECT_STREQ(e.what(), "TPTPidlList: Duplicate PIDL");
            }
        } else {
            EXPECT_EQ(l.Add(b2.data()), c.wantIndex);
        }
        EXPECT_EQ(l.Count(), c.wantCount);
    }
}

TEST(PidlList, AcceptModeFindsTheFirstOfEqualEntries) {
    PidlList l;
    l.SetSorted(true);
    l.SetDuplicates(Duplicates::Accept);
    std::vector<std::vector<Byte>> keep;
    for (const char* s : {"a", "b", "b", "b", "b", "c", "d"}) keep.push_back(makeList({s}));
    for (auto& k : keep) l.Add(k.data());
    int i = -1;
    // With Accept, Find gives the first of the four equal "b" entries; in Error mode any of them
    // may be returned, so only the range 1 to 4 is checked.
    ASSERT_TRUE(l.Find(makeList({"b"}).data(), i));
    EXPECT_EQ(i, 1);
    l.SetDuplicates(Duplicates::Error);
    ASSERT_TRUE(l.Find(makeList({"b"}).data(), i));
    EXPECT_GE(i, 1);
    EXPECT_LE(i, 4);
}

TEST(PidlList, CustomComparisonDecidesOrderAndEquality) {
    PidlList l;
    // Compare item lengths only: "xx" and "yy" are equal.
    l.SetCompare([](const Byte* a, const Byte* b) { return int(idListSize(a)) - int(idListSize(b)); });
    auto xxx = makeList({"xxx"}), x = makeList({"x"}), yy = makeList({"yy"});
    l.Add(xxx.data());
    l.Add(x.data());
    l.SetSorted(true);
    EXPECT_EQ(firstItems(l), (std::vector<std::string>{"x", "xxx"}));
    EXPECT_EQ(l.IndexOf(makeList({"z"}).data()), 0);
    EXPECT_EQ(l.Add(yy.data()), 1);
}

TEST(PidlList, OwningListFreesOnDeleteClearAndDestructionBorrowedDoesNot) {
    CountingAllocator a;
    {
        PidlList owning;
        owning.SetOwner(&a);
        // own copies each list into the allocator, so the owning PidlList holds the only pointer
        // to each block.
        for (const char* s : {"a", "b", "c"}) owning.Add(a.own(makeList({s})));
        owning.Delete(1);
        EXPECT_EQ(a.live.size(), 2u);
        EXPECT_EQ(firstItems(owning), (std::vector<std::string>{"a", "c"}));
        // Deleting an index past the end throws the project's error type.
        EXPECT_THROW(owning.Delete(5), karvelo::Error);
    }
    EXPECT_TRUE(a.live.empty()) << "destruction clears";
    Byte* kept = a.own(makeList({"k"}));
    {
        PidlList borrowed;
        // The same pointer is added, cleared and added again; without an owner neither Clear nor
        // destruction releases it, so the block is still live afterwards.
        borrowed.Add(kept);
        borrowed.Clear();
        borrowed.Add(kept);
    }
    EXPECT_EQ(a.live.count(kept), 1u);
    a.release(kept);
}

TEST(PidlList, FindNearTriesTheHintThenSearches) {
    PidlList l;
    l.SetSorted(true);
    std::vector<std::vector<Byte>> keep;
    for (const char* s : {"a", "b", "b", "c"}) keep.push_back(makeList({s}));
    l.SetDuplicates(Duplicates::Accept);
    for (auto& k : keep) l.Add(k.data());
    int i = -1;
    ASSERT_TRUE(l.FindNear(makeList({"b"}).data(), 2, i));
    EXPECT_EQ(i, 1) << "accept mode still gives the first of equal entries";
    l.SetDuplicates(Duplicates::Error);
    ASSERT_TRUE(l.FindNear(makeList({"b"}).data(), 2, i));
    EXPECT_EQ(i, 2) << "a matching hint is taken as it is";
    ASSERT_TRUE(l.FindNear(makeList({"c"}).data(), 0, i));
    EXPECT_EQ(i, 3) << "a wrong hint falls back to the search";
    // A value not found gives the insertion point, here the end at index 4, however far off the
    // hint is.
    EXPECT_FALSE(l.FindNear(makeList({"d"}).data(), 99, i));
    EXPECT_EQ(i, 4);
}
