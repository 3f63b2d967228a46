// A "Shell IDList Array" block (CIDA) as another program hands it over in a drop:
// a 32-bit item count, count + 1 32-bit offsets from the block's start, then the
// lists: the parent folder's first, then one per item.
#pragma once

#include "shellpicker/core/IdListBytes.h"

#include <vector>

namespace shellpicker::core {

// The parent's list, then each item's, each pointing into the block. Empty when the
// block holds no item, is too short for its offsets, or any list doesn't lie wholly
// inside it (its terminator included).
std::vector<const Byte*> idListArrayLists(const Byte* block, std::size_t size);

}  // namespace shellpicker::core
