/*
 * Splits a dropped CIDA block into pointers to its lists. Each offset is checked against the block
 * size, and each list's item counts are walked, so that every pointer returned lies wholly inside
 * the block. The pointers borrow from the block and are valid only while it lives.
 */
#include "shellpicker/core/IdListArrayBlock.h"

#include <cstring>

namespace shellpicker::core {

namespace {

std::uint32_t readU32(const Byte* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The list at offset, or null unless it ends inside the block.
const Byte* listAt(const Byte* block, std::size_t size, std::uint32_t offset) {
    // size >= 2 keeps size - 2 from wrapping, and each step needs two bytes for the next count. An
    // offset past the end never enters the loop and yields null. A count of 1 cannot hold its own
    // count field, so it is rejected.
    for (std::size_t pos = offset; size >= 2 && pos <= size - 2;) {
        const std::uint16_t cb = readU16(block + pos);
        if (cb == 0) return block + offset;
        if (cb < 2) return nullptr;
        pos += cb;
    }
    return nullptr;
}

}  // namespace

std::vector<const Byte*> idListArrayLists(const Byte* block, std::size_t size) {
    if (!block || size < 8) return {};
    const std::uint32_t count = readU32(block);
    // Dividing instead of multiplying keeps 4 * (count + 1) from overflowing; for example, count 2
    // with size 16 gives 12 / 4 = 3 >= 3, which passes.
    if (count == 0 || (size - 4) / 4 < std::size_t{count} + 1) return {};
    std::vector<const Byte*> lists;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const Byte* list = listAt(block, size, readU32(block + 4 + 4 * std::size_t{i}));
        if (!list) return {};
        lists.push_back(list);
    }
    return lists;
}

}  // namespace shellpicker::core
