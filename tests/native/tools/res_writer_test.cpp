/*
 * Tests writeRes and payloadResources by reading the produced .res bytes back field by field. The
 * output is a 32-byte leading empty entry, then one entry per payload: size fields, a UTF-16 type
 * and name, a header padded to a DWORD boundary, the data, and zero padding up to the next DWORD.
 * Names that writeRes cannot store must make it throw std::invalid_argument.
 */
#include "res_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace restool {
namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Keeps only the low byte of each UTF-16 unit, which is enough for the ASCII names checked here.
std::string utf16At(const std::vector<std::uint8_t>& b, size_t at) {
    std::string s;
    for (; u16(b, at) != 0; at += 2) s += static_cast<char>(u16(b, at));
    return s;
}

TEST(ResWriter, EmptyFileHoldsOnlyTheLeadingEntry) {
    const std::vector<std::uint8_t> expected{0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0,
                                             0, 0, 0, 0, 0,  0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0};
    EXPECT_EQ(writeRes({}), expected);
}

TEST(ResWriter, PayloadEntriesAreNamedAndAlignedAsTheLoaderExpects) {
    std::vector<std::vector<std::uint8_t>> files{{'a', 'b', 'c', 'd', 'e'}, {}, {0, 1, 2, 3}};
    // Twelve payloads make names "10" to "12" two digits long, which changes both the header size
    // and the padding.
    files.resize(12, {0x1A, '\r', '\n'});
    const auto res = writeRes(payloadResources(files));

    size_t at = 32;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::string n = std::to_string(i + 1);
        ASSERT_LE(at + 8, res.size());
        ASSERT_EQ(at % 4, 0u);
        const std::uint32_t dataSize = u32(res, at), headerSize = u32(res, at + 4);
        EXPECT_EQ(dataSize, files[i].size());
        // type and name as UTF-16 with terminators, padded to a DWORD, then 16 bytes of fields
        const size_t names = (n.size() + 2) * 2 * 2;
        EXPECT_EQ(headerSize, 8 + ((names + 3) & ~size_t{3}) + 16);
        EXPECT_EQ(utf16At(res, at + 8), n + "A");
        EXPECT_EQ(utf16At(res, at + 8 + (n.size() + 2) * 2), "A" + n);
        const size_t fields = at + headerSize - 16;
        EXPECT_EQ(u32(res, fields), 0u);          // DataVersion
        EXPECT_EQ(u16(res, fields + 4), 0x0030);  // MOVEABLE | PURE
        EXPECT_EQ(u16(res, fields + 6), 0);       // neutral language
        const size_t data = at + headerSize;
        EXPECT_EQ(std::vector<std::uint8_t>(res.begin() + data, res.begin() + data + dataSize), files[i]);
        // For the first payload (5 bytes): data runs from 32 + 36 = 68 to 73, the next entry
        // starts at 76, and bytes 73 to 75 must be zero.
        at = (data + dataSize + 3) & ~size_t{3};
        for (size_t pad = data + dataSize; pad < at; ++pad) EXPECT_EQ(res[pad], 0) << "padding";
    }
    EXPECT_EQ(at, res.size());
}

TEST(ResWriter, RejectsNamesItCannotStore) {
    // An empty type name and a name with bytes outside ASCII are both refused.
    EXPECT_THROW(writeRes({{"", "A1", {}}}), std::invalid_argument);
    EXPECT_THROW(writeRes({{"1A", "\xC3\xA9", {}}}), std::invalid_argument);
}

}  // namespace
}  // namespace restool
