// Pictures stored in the program as PNG resources (type "PNG"), drawn once for
// 200 % display scale and made smaller at run time for the size they are shown
// at (common/scale_pixels.h). The system's imaging component decodes them: it is
// part of every Windows we run on, and of Wine.
#pragma once

#include "common/scale_pixels.h"
#include "ui/UniqueHandle.h"

#include <cstddef>

namespace ui {

// The pixels of a PNG picture, premultiplied blue, green, red, alpha. Throws when
// the bytes are no picture. The thread must have COM initialised.
karvelo::Pixels DecodePng(const void* png, std::size_t size);

// The program's PNG resource `name` at width x height pixels, as a 32-bit DIB
// section. Throws when the resource is missing or cannot be decoded. The thread
// must have COM initialised.
UniqueGdiObject LoadPngPicture(const char* name, int width, int height);

}  // namespace ui
