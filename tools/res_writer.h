// Writes a Win32 resource file (.res) whose resources are named by strings, which
// windres can't do for types that start with a digit ("1A").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace restool {

struct Resource {
    std::string type;  // ASCII, e.g. "1A"
    std::string name;  // ASCII, e.g. "A1"
    std::vector<std::uint8_t> data;
};

// The whole .res image: the leading empty entry, then one entry per resource.
std::vector<std::uint8_t> writeRes(const std::vector<Resource>& resources);

// Payload i (from 1) as type i + "A", name "A" + i.
std::vector<Resource> payloadResources(std::vector<std::vector<std::uint8_t>> files);

}  // namespace restool
