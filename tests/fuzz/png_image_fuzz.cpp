// The pictures' decoder, given any bytes: a picture of the size its header gives,
// four bytes a pixel, no channel above its alpha (premultiplied), or an error.
#include "FuzzCheck.h"
#include "common/error.h"
#include "common/png_image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const karvelo::Pixels p = karvelo::decodePng(data, size);
        FUZZ_CHECK(p.width > 0 && p.height > 0);
        FUZZ_CHECK(p.bytes.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
        for (std::size_t i = 0; i < p.bytes.size(); i += 4)
            FUZZ_CHECK(p.bytes[i] <= p.bytes[i + 3] && p.bytes[i + 1] <= p.bytes[i + 3] &&
                       p.bytes[i + 2] <= p.bytes[i + 3]);
    } catch (const karvelo::Error&) {}
    return 0;
}
