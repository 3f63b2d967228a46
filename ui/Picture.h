// Pictures stored in the program as PNG resources (type "PNG"), drawn once for
// 200 % display scale and made smaller at run time for the size they are shown
// at (common/scale_pixels.h). The program decodes them itself
// (common/png_image.h).
#pragma once

#include "ui/UniqueHandle.h"

namespace ui {

// The program's PNG resource `name` at width x height pixels, as a 32-bit DIB
// section. Throws when the resource is missing or cannot be decoded.
UniqueGdiObject LoadPngPicture(const char* name, int width, int height);

}  // namespace ui
