#include "common/scale_pixels.h"

#include "common/error.h"

#include <algorithm>
#include <cstddef>

namespace karvelo {

namespace {

// Limits under which every sum below fits in 32 bits (255 * kMaxArea < 2^32).
constexpr int kMaxSide = 1 << 14;
constexpr std::uint32_t kMaxArea = 1u << 24;

// Calls take(source pixel, weight) for each pixel of a line of `from` pixels that
// pixel i of the line made `to` pixels long covers. Measured in units of which a
// source pixel is `to` wide and a target pixel `from` wide, every overlap is a
// whole number, and the weights of one target pixel add up to `from`.
template <class Take>
void forEachTap(unsigned from, unsigned to, unsigned i, Take take) {
    const unsigned begin = i * from, end = begin + from;
    for (unsigned j = begin / to; j * to < end; ++j) take(j, std::min(end, (j + 1) * to) - std::max(begin, j * to));
}

// Exactly half the size, as a picture drawn for 200 % is shown at 100 %: each
// new pixel is the rounded mean of a 2 x 2 block, which is what the general loop
// below gives, without its bookkeeping (a tenth of the time).
Pixels halve(const Pixels& from, unsigned w, unsigned h) {
    Pixels to{static_cast<int>(w), static_cast<int>(h), std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    const std::size_t line = std::size_t{w} * 8;  // bytes of a row of `from`
    std::uint8_t* out = to.bytes.data();
    for (unsigned y = 0; y < h; ++y) {
        const std::uint8_t* top = &from.bytes[2 * y * line];
        const std::uint8_t* bottom = top + line;
        for (std::size_t i = 0; i < std::size_t{w} * 4; ++i) {
            const std::size_t j = i / 4 * 8 + i % 4;  // channel i % 4 of the block's left pixels
            *out++ = static_cast<std::uint8_t>((top[j] + top[j + 4] + bottom[j] + bottom[j + 4] + 2) / 4);
        }
    }
    return to;
}

}  // namespace

Pixels scalePixels(const Pixels& from, int width, int height) {
    if (from.width <= 0 || from.height <= 0 || from.width > kMaxSide || from.height > kMaxSide ||
        static_cast<std::uint32_t>(from.width) * static_cast<std::uint32_t>(from.height) > kMaxArea ||
        from.bytes.size() != static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height) * 4)
        throw Error("Picture without pixels");
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) throw Error("Picture of no size");
    if (width == from.width && height == from.height) return from;

    const unsigned sw = static_cast<unsigned>(from.width), sh = static_cast<unsigned>(from.height);
    const unsigned w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (sw == 2 * w && sh == 2 * h) return halve(from, w, h);
    const std::uint32_t area = sw * sh;

    // Row by row of the new picture: the old rows it covers, each made the new
    // width first. Rows shared by two new rows are made twice, which costs less
    // than keeping them all (a megabyte and a half for a banner).
    Pixels to{width, height, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    std::vector<std::uint32_t> row(std::size_t{w} * 4), sum(std::size_t{w} * 4);
    for (unsigned y = 0; y < h; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        forEachTap(sh, h, y, [&](unsigned j, unsigned rowWeight) {
            std::fill(row.begin(), row.end(), 0);
            const std::uint8_t* in = &from.bytes[std::size_t{j} * sw * 4];
            for (unsigned x = 0; x < w; ++x)
                forEachTap(sw, w, x, [&](unsigned i, unsigned weight) {
                    for (unsigned c = 0; c < 4; ++c) row[x * 4 + c] += weight * in[i * 4 + c];
                });
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += rowWeight * row[i];
        });
        std::uint8_t* out = &to.bytes[std::size_t{y} * w * 4];
        for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<std::uint8_t>((sum[i] + area / 2) / area);
    }
    return to;
}

}  // namespace karvelo
