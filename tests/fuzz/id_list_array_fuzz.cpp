// A "Shell IDList Array" block dropped by another program.
#include "FuzzCheck.h"
#include "shellpicker/core/IdListArrayBlock.h"

#include <cstdint>
#include <vector>

using namespace shellpicker::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the block's size, so reading past it is caught.
    const std::vector<Byte> block(data, data + size);
    for (const Byte* list : idListArrayLists(block.data(), block.size())) {
        FUZZ_CHECK(list >= block.data() && list < block.data() + block.size());
        const std::size_t offset = static_cast<std::size_t>(list - block.data());
        FUZZ_CHECK(isWellFormedIdList(list, idListSize(list)));
        FUZZ_CHECK(offset + idListSize(list) <= block.size());
    }
    return 0;
}
