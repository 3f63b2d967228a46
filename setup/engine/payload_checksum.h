// The checksum of each payload: made by the build's resource tool when it packs the
// payload, checked by setup before it writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace setup {

// The build stores one resource beside the payloads: for payload 1, 2, ... in order,
// the checksum of its bytes as 8 bytes, least significant first.
inline constexpr const char* PayloadChecksumsName = "SUMS";
inline constexpr const char* PayloadChecksumsType = "PAYLOADSUMS";

// XXH3, 64 bits: it finds damaged bytes at memory speed. It is no defence against
// someone who changes the file on purpose; the signature is.
std::uint64_t payloadChecksum(std::span<const std::byte> bytes);

namespace detail {
// payloadChecksum of more than 240 bytes (payload_checksum_long.cpp).
std::uint64_t longPayloadChecksum(std::span<const std::byte> bytes);
}  // namespace detail

// The checksums resource for these payloads, in order.
std::vector<std::byte> payloadChecksumTable(const std::vector<std::span<const std::byte>>& payloads);

// The checksum of payload index (from 1) in the table; false when the table is too short.
bool storedChecksum(std::span<const std::byte> table, int index, std::uint64_t& checksum);

}  // namespace setup
