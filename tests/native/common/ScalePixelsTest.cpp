/*
 * Checks scalePixels, which resizes a picture of four bytes per pixel to a given width and height,
 * against hand-worked area averages, a channel-by-channel mean of random bytes, a flat colour at
 * several sizes, the identity case and the inputs it must refuse with karvelo::Error. The helpers
 * grey and values build and read pictures whose four channels are equal, so one number stands for
 * each pixel.
 */
#include "common/scale_pixels.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using karvelo::Pixels;
using karvelo::scalePixels;

namespace {

// A picture of grey values: all four channels of a pixel alike.
Pixels grey(int width, int height, const std::vector<int>& values) {
    // The byte count follows the number of values, not width times height, which lets a test build
    // a picture whose buffer is too short.
    Pixels p{width, height, {}};
    for (int v : values)
        for (int c = 0; c < 4; ++c) p.bytes.push_back(static_cast<std::uint8_t>(v));
    return p;
}

std::vector<int> values(const Pixels& p) {
    std::vector<int> v;
    for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
        // A scaler that mixes one channel into another would make the four bytes of a grey pixel
        // differ, and this check catches that.
        for (std::size_t c = 1; c < 4; ++c) EXPECT_EQ(p.bytes[i + c], p.bytes[i]) << "channels stay apart";
        v.push_back(p.bytes[i]);
    }
    return v;
}

}  // namespace

// One line of pixels, scaled along a row and, turned, along a column.
TEST(ScalePixels, EachPixelIsTheAverageOfTheAreaItCovers) {
    struct Case {
        const char* what;
        std::vector<int> from;
        int to;
        std::vector<int> expected;
    };
    // Worked example for "5 to 3": each output pixel covers 5/3 inputs, so the first takes pixel 0
    // whole and 2/3 of pixel 1, (0 + 30 * 2/3) / (5/3) = 12. In "half", (255 + 0) / 2 = 127.5
    // becomes 128, so halves round up.
    const Case cases[] = {
        {"half: pairs averaged", {0, 100, 40, 40, 255, 0}, 3, {50, 40, 128}},
        {"a one-pixel stroke at half size keeps half its ink", {0, 0, 255, 0}, 2, {0, 128}},
        {"5 to 3: edge pixels weighted by the part covered", {0, 30, 60, 90, 120}, 3, {12, 60, 108}},
        {"4 to 3 (200 to 150 %)", {0, 60, 120, 180}, 3, {15, 90, 165}},
        {"8 to 5 (200 to 125 %)", {0, 0, 80, 80, 160, 160, 240, 240}, 5, {0, 60, 120, 180, 240}},
        {"larger: pixels repeat and blend at their edges", {0, 200}, 3, {0, 100, 200}},
        {"twice as large", {0, 200}, 4, {0, 0, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.from.size());
        // The same values scaled as a row and as a column must agree, so both axes are scaled by
        // the same rule.
        Pixels row = scalePixels(grey(n, 1, c.from), c.to, 1);
        EXPECT_EQ(row.width, c.to);
        EXPECT_EQ(row.height, 1);
        EXPECT_EQ(values(row), c.expected);
        Pixels column = scalePixels(grey(1, n, c.from), 1, c.to);
        EXPECT_EQ(column.width, 1);
        EXPECT_EQ(column.height, c.to);
        EXPECT_EQ(values(column), c.expected);
    }
}

TEST(ScalePixels, HalvingAveragesEachTwoByTwoBlock) {
    const Pixels from = grey(4, 2,
                             {0, 40, 255, 255,  //
                              80, 120, 255, 0});
    // (0 + 40 + 80 + 120) / 4 = 60 and (255 + 255 + 255 + 0) / 4 = 191.25, which rounds to 191.
    EXPECT_EQ(values(scalePixels(from, 2, 1)), (std::vector<int>{60, 191}));

    // Every channel on its own, every block: the rounded mean of its four pixels.
    Pixels noise{6, 4, {}};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 6 * 4 * 4; ++i) {
        // A fixed-seed linear congruential step makes the same bytes on every run, and the cast
        // keeps bits 16 to 23.
        seed = seed * 1103515245u + 12345u;
        noise.bytes.push_back(static_cast<std::uint8_t>(seed >> 16));
    }
    const Pixels half = scalePixels(noise, 3, 2);
    auto at = [&](int x, int y, int c) { return int{noise.bytes[static_cast<std::size_t>((y * 6 + x) * 4 + c)]}; };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before dividing by 4 rounds the mean half up.
                EXPECT_EQ(half.bytes[static_cast<std::size_t>((y * 3 + x) * 4 + c)], (sum + 2) / 4) << x << y << c;
            }
}

// A banner drawn for 200 % shown at 100, 125 and 150 %: a flat colour stays
// exactly that colour, each channel on its own.
TEST(ScalePixels, AFlatColourStaysTheSameAtEverySize) {
    const std::uint8_t colour[4] = {10, 200, 37, 255};
    Pixels from{328, 624, {}};
    for (int i = 0; i < 328 * 624; ++i) from.bytes.insert(from.bytes.end(), colour, colour + 4);
    // The target sizes are 0.5, 0.625, 0.75 and 1.25 times 328 by 624.
    for (auto [w, h] : {std::pair{164, 312}, {205, 390}, {246, 468}, {410, 780}}) {
        SCOPED_TRACE(w);
        Pixels to = scalePixels(from, w, h);
        // ASSERT stops at the first wrong byte instead of reporting hundreds of thousands of them.
        ASSERT_EQ(to.bytes.size(), static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < to.bytes.size(); ++i) ASSERT_EQ(to.bytes[i], colour[i % 4]) << i;
    }
}

TEST(ScalePixels, TheSameSizeGivesTheSamePixels) {
    const Pixels from = grey(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(scalePixels(from, 3, 2).bytes, from.bytes);
}

TEST(ScalePixels, RefusesPicturesWithoutPixelsAndEmptySizes) {
    // Three grey values give 12 bytes where 2 by 2 pixels need 16.
    EXPECT_THROW(scalePixels(grey(2, 2, {1, 2, 3}), 1, 1), karvelo::Error);
    EXPECT_THROW(scalePixels(Pixels{}, 1, 1), karvelo::Error);
    EXPECT_THROW(scalePixels(grey(2, 1, {1, 2}), 0, 1), karvelo::Error);
    EXPECT_THROW(scalePixels(grey(2, 1, {1, 2}), 1, -1), karvelo::Error);
    // A width of 32768 is refused even though the source is valid.
    EXPECT_THROW(scalePixels(grey(2, 1, {1, 2}), 1 << 15, 1), karvelo::Error);
    // 8192 by 4096 pixels at four bytes each is exactly 2^27 bytes, so the buffer matches its size
    // and the picture is refused only for its dimensions.
    EXPECT_THROW(scalePixels(Pixels{1 << 13, 1 << 12, std::vector<std::uint8_t>(std::size_t{1} << 27)}, 1, 1),
                 karvelo::Error)
        << "sums would overflow";
}
