// The program's PNG pictures, decoded by the program itself: the system's imaging
// component costs more to load (its libraries, its COM objects and, under Wine, a
// PNG library of the host) than decoding a picture of ours takes, and the welcome
// page's banner is part of the first frame.
#pragma once

#include "common/scale_pixels.h"

#include <cstddef>
#include <cstdint>

namespace karvelo {

// The picture in `png`, a non-interlaced PNG of 8 bits per channel (grey, grey
// and alpha, RGB, RGBA or up to 256 palette colours, with or without a
// transparency chunk), as blue, green, red and alpha bytes, alpha premultiplied:
// what the imaging component's 32bppPBGRA format gives. Throws karvelo::Error for
// any other kind of PNG and for damaged bytes (the image data's Adler-32 is
// checked; chunk CRCs are not).
Pixels decodePng(const std::uint8_t* png, std::size_t size);

}  // namespace karvelo
