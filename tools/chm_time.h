// The build time a compiled help file carries. chmcmd writes the time of day of its
// run twice: in the file header and in the "#SYSTEM" file. For a reproducible build
// both are set to a fixed time afterwards.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace chmtool {

struct ChmError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Milliseconds since midnight (UTC) of a Unix time, the unit of both fields.
std::uint32_t millisecondOfDay(std::uint64_t unixTime);

// Sets both fields of the file to msOfDay. Throws ChmError, changing nothing, when the
// file is not laid out as a version 3 help file with an uncompressed "#SYSTEM" file
// that holds a time entry.
void setBuildTime(std::vector<std::uint8_t>& chm, std::uint32_t msOfDay);

}  // namespace chmtool
