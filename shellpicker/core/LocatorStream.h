// The binary property "Pidl" of a shell location: one kind byte, then either the
// special-folder number or a 32-bit little-endian size and the list's bytes.
#pragma once

#include "shellpicker/core/IdListBytes.h"

#include <optional>
#include <vector>

namespace shellpicker::core {

enum class LocatorKind : std::uint8_t { IdList = 0, SpecialFolder = 1 };

struct LocatorValue {
    LocatorKind kind = LocatorKind::IdList;
    std::uint8_t specialFolder = 0;
    std::vector<Byte> idList;  // whole list with terminator; empty = no list
};

// Nothing is written for kind IdList without a list.
std::optional<std::vector<Byte>> writeLocatorStream(const LocatorValue& v);
// A kind byte other than 0 reads as a special folder; size 0 reads as the
// desktop (special folder 0). Truncated data or a malformed list throws.
LocatorValue readLocatorStream(const Byte* data, std::size_t size);

}  // namespace shellpicker::core
