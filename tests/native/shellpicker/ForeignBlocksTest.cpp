// Blocks of bytes that come from other programs or from the registry.
#include "common/error.h"
#include "shellpicker/core/FormState.h"
#include "shellpicker/core/IdListArrayBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shellpicker::core;

namespace {

// Splits a 32-bit value into four bytes, lowest byte first.
std::vector<Byte> u32(std::uint32_t v) { return {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)}; }

// Appends the parts in order into one buffer.
std::vector<Byte> cat(std::initializer_list<std::vector<Byte>> parts) {
    std::vector<Byte> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Desktop (empty list) as parent and one item "ab": offsets 12 and 14.
const std::vector<Byte> goodBlock = cat({u32(1), u32(12), u32(14), {0, 0}, {4, 0, 'a', 'b', 0, 0}});

}  // namespace

// The header holds the item count and then count+1 offsets, one for the parent list and one per
// item; in the 20-byte goodBlock these are 12 and 14.
TEST(IdListArrayBlock, ListsThatLieInsideTheBlock) {
    const auto lists = idListArrayLists(goodBlock.data(), goodBlock.size());
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], goodBlock.data() + 12);
    EXPECT_EQ(lists[1], goodBlock.data() + 14);
    EXPECT_EQ(idListSize(lists[1]), 6u);
}

// Any flaw makes the whole result empty, with no partial lists returned.
TEST(IdListArrayBlock, DamagedBlocksGiveNoLists) {
    struct Case {
        const char* what;
        std::vector<Byte> block;
    };
    // In "offset at the last byte", offset 19 leaves one byte in the 20-byte block, too few for
    // the two-byte terminator; a count of zero also gives no lists.
    const Case cases[] = {
        {"empty", {}},
        {"count only", u32(1)},
        {"no items", cat({u32(0), u32(8), {0, 0}})},
        {"more items than offsets", cat({u32(5), u32(12), u32(14), {0, 0}, {4, 0, 'a', 'b', 0, 0}})},
        {"huge count", cat({u32(0xFFFFFFFF), u32(12), u32(14), {0, 0}})},
        {"offset past the end", cat({u32(1), u32(12), u32(4000), {0, 0}, {4, 0, 'a', 'b', 0, 0}})},
        {"offset at the last byte", cat({u32(1), u32(12), u32(19), {0, 0}, {4, 0, 'a', 'b', 0, 0}})},
        {"list without terminator", cat({u32(1), u32(12), u32(14), {0, 0}, {4, 0, 'a', 'b'}})},
        {"item running past the end", cat({u32(1), u32(12), u32(14), {0, 0}, {200, 0, 'a', 'b', 0, 0}})},
        {"item count of one", cat({u32(1), u32(12), u32(14), {0, 0}, {1, 0, 0, 0}})},
    };
    for (const Case& c : cases) EXPECT_TRUE(idListArrayLists(c.block.data(), c.block.size()).empty()) << c.what;
    // A null block gives no lists, whatever size is claimed.
    EXPECT_TRUE(idListArrayLists(nullptr, 100).empty());
}

// The record is nine bytes: two 32-bit little-endian values, then one byte; 640 becomes 0x80 2 0 0
// and -1 becomes four 0xFF bytes.
TEST(FormState, RoundTripAndDamagedRecords) {
    const FormStateRecord state{640, -1, 2};
    const auto rec = writeFormState(state);
    EXPECT_EQ(rec, (std::array<std::uint8_t, 9>{0x80, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2}));
    EXPECT_EQ(readFormState(rec), state);
    // A record one byte short throws the project's error type.
    EXPECT_THROW(readFormState(std::span(rec).first(8)), karvelo::Error);
    auto bad = rec;
    // The same record with 3 in its last byte is refused, where 2 was read back.
    bad[8] = 3;
    EXPECT_THROW(readFormState(bad), karvelo::Error);
}
