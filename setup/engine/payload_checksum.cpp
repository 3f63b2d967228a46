#include "setup/engine/payload_checksum.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace setup {

// Only inputs of xxHash's short and middle lengths are hashed here, so the long-input
// path, unrolled for speed in its own unit, is not made a second time.
std::uint64_t payloadChecksum(std::span<const std::byte> bytes) {
    if (bytes.size() > XXH3_MIDSIZE_MAX) return detail::longPayloadChecksum(bytes);
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::vector<std::byte> payloadChecksumTable(const std::vector<std::span<const std::byte>>& payloads) {
    std::vector<std::byte> table;
    for (std::span<const std::byte> payload : payloads) {
        const std::uint64_t sum = payloadChecksum(payload);
        for (int shift = 0; shift < 64; shift += 8) table.push_back(static_cast<std::byte>(sum >> shift));
    }
    return table;
}

bool storedChecksum(std::span<const std::byte> table, int index, std::uint64_t& checksum) {
    if (index < 1 || table.size() / 8 < static_cast<std::size_t>(index)) return false;
    checksum = 0;
    for (int i = 7; i >= 0; --i)
        checksum = checksum << 8 | static_cast<std::uint8_t>(table[static_cast<std::size_t>(index - 1) * 8 + i]);
    return true;
}

}  // namespace setup
