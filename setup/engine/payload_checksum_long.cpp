// The hash of inputs longer than xxHash's middle lengths: the path a payload of any
// size goes through, compiled for speed (setup/engine/CMakeLists.txt).
#include "setup/engine/payload_checksum.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace setup::detail {

// Flattened, xxHash's length checks are inlined before the compiler picks the functions
// to make, so it sees that the shorter paths are never taken and does not make them.
[[gnu::flatten]] std::uint64_t longPayloadChecksum(std::span<const std::byte> bytes) {
    if (bytes.size() <= XXH3_MIDSIZE_MAX) __builtin_unreachable();
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace setup::detail
