/*
 * Checks writeLocatorStream and readLocatorStream, which store a LocatorValue as a kind byte
 * followed by data. For a special folder that data is one folder byte; for an ID list it is a
 * 32-bit little-endian list size and then the list bytes. Writing is checked for each layout, and
 * reading must round-trip both kinds. Short or malformed input must throw the project's error type
 * rather than give a partial value.
 */
#include "common/error.h"
#include "IdListFixtures.h"
#include "shellpicker/core/LocatorStream.h"

#include <gtest/gtest.h>

using namespace shellpicker::core;
using namespace shellpicker::test;

TEST(LocatorStream, WritesTheThreeLayouts) {
    LocatorValue none;
    EXPECT_FALSE(writeLocatorStream(none).has_value()) << "kind 0 without a list is not written";

    LocatorValue special{LocatorKind::SpecialFolder, 5, {}};
    EXPECT_EQ(*writeLocatorStream(special), (std::vector<Byte>{1, 5}));

    LocatorValue list{LocatorKind::IdList, 0, makeList({"ab"})};
    // Kind 0 comes first, then the list size 6 as four bytes, then the six list bytes: the 4-byte
    // item "ab" and the terminator.
    EXPECT_EQ(*writeLocatorStream(list), (std::vector<Byte>{0, 6, 0, 0, 0, 4, 0, 'a', 'b', 0, 0}));
}

TEST(LocatorStream, RoundTripsAListAndASpecialFolder) {
    for (const LocatorValue& v : {LocatorValue{LocatorKind::IdList, 0, makeList({"abc", "d"})},
                                  LocatorValue{LocatorKind::SpecialFolder, 17, {}}}) {
        auto bytes = *writeLocatorStream(v);
        LocatorValue back = readLocatorStream(bytes.data(), bytes.size());
        EXPECT_EQ(back.kind, v.kind);
        EXPECT_EQ(back.specialFolder, v.specialFolder);
        EXPECT_EQ(back.idList, v.idList);
    }
}

TEST(LocatorStream, ReadingRules) {
    // Any kind byte other than 0 is a special folder.
    std::vector<Byte> odd{7, 36};
    LocatorValue v = readLocatorStream(odd.data(), odd.size());
    EXPECT_EQ(v.kind, LocatorKind::SpecialFolder);
    EXPECT_EQ(v.specialFolder, 36);
    // Size 0 turns into the desktop as special folder 0.
    std::vector<Byte> zero{0, 0, 0, 0, 0};
    v = readLocatorStream(zero.data(), zero.size());
    EXPECT_EQ(v.kind, LocatorKind::SpecialFolder);
    EXPECT_EQ(v.specialFolder, 0);
    EXPECT_TRUE(v.idList.empty());
}

TEST(LocatorStream, TruncatedOrMalformedDataThrows) {
    // The last case claims a size near four billion with only two bytes after it, so the size has
    // to be checked against the bytes that remain.
    const std::vector<std::vector<Byte>> bad{
        {},                                 // no kind byte
        {1},                                // special folder byte missing
        {0, 4, 0},                          // size cut
        {0, 6, 0, 0, 0, 4, 0, 'a'},         // fewer bytes than the size says
        {0, 4, 0, 0, 0, 9, 0, 0, 0},        // item runs past the list
        {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},  // huge size
    };
    for (const auto& b : bad) EXPECT_THROW(readLocatorStream(b.data(), b.size()), karvelo::Error);
}
