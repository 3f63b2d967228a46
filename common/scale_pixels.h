// Pictures are drawn once, for the largest display scale, and made smaller at run
// time for the scale they are shown at.
#pragma once

#include <cstdint>
#include <vector>

namespace karvelo {

// A picture of four 8-bit channels per pixel (in any order; alpha, if any,
// premultiplied), rows top to bottom without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width * height * 4
};

// The picture at another size. Each new pixel is the average of the area of the
// old picture it covers, pixels on the area's edge weighted by the part inside it
// (a box filter): thin strokes and text come out as a renderer would draw them at
// the smaller size, where picking pixels or a bilinear filter would lose some.
// Enlarging works too; pixels then only blend at their edges.
Pixels scalePixels(const Pixels& from, int width, int height);

}  // namespace karvelo
