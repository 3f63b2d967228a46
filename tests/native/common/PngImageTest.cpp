// The PNG decoder against pictures written here with zlib: each kind of PNG the
// decoder takes, each row filter, stored, fixed and dynamic deflate blocks, and
// damaged or unsupported files, which must fail with an error and nothing worse.
#include "common/png_image.h"

#include "common/error.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes big-endian, the byte order PNG uses for lengths, sizes and CRCs.
void put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The chunk layout is length, then type, then data, then CRC.
void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    // start is taken after the length is written, so the CRC covers the type and data but not the
    // length, as PNG requires. zlib's crc32 is the same CRC that PNG uses.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, static_cast<std::uint32_t>(crc32(0, &png[start], static_cast<uInt>(png.size() - start))));
}

// The predictor estimates p = a + b − c and picks the neighbour nearest to it, with ties going to
// a, then b. For example, with a = 10, b = 20, c = 15: p = 15, pa = 5, pb = 5, pc = 0, so c wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Rows of samples, row y filtered with filter y % 5, as an encoder would.
Bytes filtered(const std::vector<Bytes>& rows, std::size_t pixelBytes) {
    // Each row gets a filter byte followed by its filtered bytes, so the output is height × (1 +
    // row size) bytes.
    Bytes out;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Rows 0 to 4 get None, Sub, Up, Average and Paeth in turn; after that the cycle repeats.
        const int filter = static_cast<int>(y % 5);
        out.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < rows[y].size(); ++i) {
            // a is the same byte of the pixel to the left, b the byte above, and c the byte
            // above-left. Each is 0 outside the picture, as the PNG filters define.
            const int a = i >= pixelBytes ? rows[y][i - pixelBytes] : 0;
            const int b = y ? rows[y - 1][i] : 0;
            const int c = y && i >= pixelBytes ? rows[y - 1][i - pixelBytes] : 0;
            const int predicted[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // The difference wraps modulo 256 through the uint8_t cast, and Average floors (a + b)
            // / 2, matching what a decoder adds back.
            out.push_back(static_cast<std::uint8_t>(rows[y][i] - predicted[filter]));
        }
    }
    return out;
}

// windowBits 15 gives the zlib wrapper with its header and Adler-32, which PNG image data must
// have.
Bytes compressed(const Bytes& raw, int level, int strategy) {
    z_stream z{};
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot return from a function that
    // returns a value.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy), Z_OK);
    // Sizing by deflateBound lets one Z_FINISH call finish the whole stream.
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // total_out trims the buffer to the bytes actually produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Picture {
    int colourType;
    // pixelBytes is bytes per pixel. Width is taken as row size / pixelBytes, and it is also the
    // distance to the filter's left neighbour.
    std::size_t pixelBytes;
    Bytes palette;                // PLTE, if any
    Bytes transparency;           // tRNS, if any
    std::vector<Bytes> rows;      // samples
    std::vector<Bytes> expected;  // blue, green, red, alpha premultiplied, per row
};

// The IHDR fields are width, height, bit depth 8, colour type, then compression, filter and
// interlace all 0.
Bytes png(const Picture& p, int level = Z_DEFAULT_COMPRESSION, int strategy = Z_DEFAULT_STRATEGY,
          std::size_t idatPieces = 1) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(p.rows[0].size() / p.pixelBytes));
    put32(header, static_cast<std::uint32_t>(p.rows.size()));
    // Everything the decoder must refuse below is made by changing bytes in this header.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(p.colourType), 0, 0, 0});
    chunk(out, "IHDR", header);
    // A tEXt chunk is placed before the palette, so the decoder must step over ancillary chunks.
    chunk(out, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});  // ancillary: passed over
    if (!p.palette.empty()) chunk(out, "PLTE", p.palette);
    if (!p.transparency.empty()) chunk(out, "tRNS", p.transparency);
    const Bytes z = compressed(filtered(p.rows, p.pixelBytes), level, strategy);
    // The + 1 keeps each piece non-empty and yields at most idatPieces chunks. For example, with 1
    // << 20 pieces and less than 1 MiB of data, each piece is one byte.
    const std::size_t piece = z.size() / idatPieces + 1;
    for (std::size_t at = 0; at < z.size(); at += piece)
        chunk(out, "IDAT",
              Bytes(z.begin() + static_cast<std::ptrdiff_t>(at),
                    z.begin() + static_cast<std::ptrdiff_t>(std::min(z.size(), at + piece))));
    chunk(out, "IEND", {});
    return out;
}

// This rounds to nearest. For example, v = 200 and a = 128 give (25600 + 127) / 255 = 100, and a =
// 255 returns v unchanged.
std::uint8_t premultiplied(int v, int a) { return static_cast<std::uint8_t>((v * a + 127) / 255); }

// Samples that look random (so that every filter, Paeth's ties included, meets
// every case) but are the same in every run. Smooth runs alternate with noise, so
// that the compressor finds matches too.
int sample(int x, int y, int channel) {
    // The picture is split into blocks 8 pixels wide and 3 rows high. On odd blocks it is a smooth
    // ramp. For example, x = 8, y = 0 gives block 1 and value (24 + channel × 50) % 256.
    if ((x / 8 + y / 3) % 2) return (x * 3 + y * 5 + channel * 50) % 256;
    // On even blocks the position is scrambled, so that neighbouring samples differ and every
    // predictor meets large and small differences.
    unsigned v = static_cast<unsigned>(x * 7919 + y * 104729 + channel * 1299709);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<int>(v % 256);
}

// A picture of `width` x `height` whose samples vary in every direction, so that
// every filter predicts something different from the plain value.
Picture rgba(int width, int height, bool alpha) {
    // Colour type 6 is RGBA with 4 bytes per pixel, and type 2 is RGB with 3. Opaque pixels use
    // alpha 255, which leaves the expected blue, green and red equal to the samples.
    Picture p{alpha ? 6 : 2, alpha ? 4u : 3u, {}, {}, {}, {}};
    for (int y = 0; y < height; ++y) {
        Bytes row, out;
        for (int x = 0; x < width; ++x) {
            const int r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2);
            const int a = alpha ? sample(x, y, 3) : 255;
            row.insert(row.end(),
                       {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
            if (alpha) row.push_back(static_cast<std::uint8_t>(a));
            out.insert(out.end(),
                       {premultiplied(b, a), premultiplied(g, a), premultiplied(r, a), static_cast<std::uint8_t>(a)});
        }
        p.rows.push_back(row);
        p.expected.push_back(out);
    }
    return p;
}

Picture grey(int width, int height, bool alpha) {
    // Colour type 4 is grey with alpha and type 0 is grey. The expected output repeats the
    // premultiplied grey in all three colour bytes.
    Picture p{alpha ? 4 : 0, alpha ? 2u : 1u, {}, {}, {}, {}};
    for (int y = 0; y < height; ++y) {
        Bytes row, out;
        for (int x = 0; x < width; ++x) {
            const int v = sample(x, y, 0), a = alpha ? sample(x, y, 1) : 255;
            row.push_back(static_cast<std::uint8_t>(v));
            if (alpha) row.push_back(static_cast<std::uint8_t>(a));
            const std::uint8_t c = premultiplied(v, a);
            out.insert(out.end(), {c, c, c, static_cast<std::uint8_t>(a)});
        }
        p.rows.push_back(row);
        p.expected.push_back(out);
    }
    return p;
}

// Palette colours i = 0..n-1; the first `transparent` of them with alpha from the tRNS chunk.
Picture palette(int width, int height, int colours, int transparent) {
    // Colour type 3 uses one index byte per pixel.
    Picture p{3, 1, {}, {}, {}, {}};
    auto colour = [](int i, int c) { return (i * (c * 70 + 31) + c * 9) % 256; };
    // Indices at or past `transparent` have no tRNS entry and are expected to be opaque.
    auto alphaOf = [&](int i) { return i < transparent ? (i * 97 + 3) % 256 : 255; };
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c) p.palette.push_back(static_cast<std::uint8_t>(colour(i, c)));
    for (int i = 0; i < transparent; ++i) p.transparency.push_back(static_cast<std::uint8_t>(alphaOf(i)));
    for (int y = 0; y < height; ++y) {
        Bytes row, out;
        for (int x = 0; x < width; ++x) {
            // Taking the sample modulo `colours` keeps every index inside the palette; only the
            // damaged-file test breaks that.
            const int i = sample(x, y, 0) % colours, a = alphaOf(i);
            row.push_back(static_cast<std::uint8_t>(i));
            out.insert(out.end(), {premultiplied(colour(i, 2), a), premultiplied(colour(i, 1), a),
                                   premultiplied(colour(i, 0), a), static_cast<std::uint8_t>(a)});
        }
        p.rows.push_back(row);
        p.expected.push_back(out);
    }
    return p;
}

// Height and width are asserted first, so the byte comparison only runs on a picture of the right
// shape. The expected rows are joined with no padding, at 4 bytes per pixel.
void expectDecodes(const Picture& p, const Bytes& file) {
    const karvelo::Pixels got = karvelo::decodePng(file.data(), file.size());
    // ASSERT returns from this helper only; the calling test goes on to its next case.
    ASSERT_EQ(got.height, static_cast<int>(p.rows.size()));
    ASSERT_EQ(got.width, static_cast<int>(p.rows[0].size() / p.pixelBytes));
    Bytes expected;
    for (const Bytes& row : p.expected) expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(got.bytes, expected);
}

// Only karvelo::Error counts as a failure. Any other exception escapes and fails the test, as a
// crash would.
bool fails(const Bytes& file) {
    try {
        karvelo::decodePng(file.data(), file.size());
        return false;
    } catch (const karvelo::Error&) {
        return true;
    }
}

}  // namespace

TEST(PngImage, EachKindOfPictureDecodesToPremultipliedBlueGreenRedAlpha) {
    struct Case {
        const char* what;
        Picture picture;
    };
    // Widths such as 23, 9 and 31 make rows whose length fits no round number, and the one-pixel
    // case has no neighbours at all. Two palette cases cover colours with and without tRNS alpha.
    const Case cases[] = {
        {"RGB", rgba(23, 11, false)},        {"RGBA", rgba(9, 12, true)},
        {"grey", grey(17, 6, false)},        {"grey and alpha", grey(5, 10, true)},
        {"palette", palette(31, 7, 200, 0)}, {"palette with transparency for some colours", palette(13, 9, 40, 25)},
        {"one pixel", rgba(1, 1, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectDecodes(c.picture, png(c.picture));
    }
}

// Every kind of deflate block, and image data split over several chunks.
TEST(PngImage, StoredFixedAndDynamicBlocksAndSplitImageDataDecodeAlike) {
    // 200 × 120 × 4 = 96,000 sample bytes, plus one filter byte per row.
    const Picture p = rgba(200, 120, true);  // 96 KB of samples: several blocks at every level
    struct Case {
        const char* what;
        int level, strategy;
        std::size_t pieces;
    };
    // Level 0 writes stored blocks and Z_FIXED forces fixed codes. Z_RLE finds only matches at
    // distance one. A count of 1 << 20 pieces puts each byte in its own chunk.
    const Case cases[] = {
        {"stored", 0, Z_DEFAULT_STRATEGY, 1},
        {"fixed codes", 6, Z_FIXED, 1},
        {"dynamic codes", 9, Z_DEFAULT_STRATEGY, 1},
        {"long matches only", 9, Z_RLE, 1},
        {"split over 7 chunks", 9, Z_DEFAULT_STRATEGY, 7},
        {"one byte per chunk", 1, Z_DEFAULT_STRATEGY, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectDecodes(p, png(p, c.level, c.strategy, c.pieces));
    }
    // Empty image data chunks are allowed anywhere among the others.
    Bytes withEmpty = png(p);
    // 33 = 8 signature bytes, then 4 length, 4 type, 13 data and 4 CRC bytes of IHDR.
    const Bytes header(withEmpty.begin(), withEmpty.begin() + 33);  // signature and IHDR
    Bytes rest(withEmpty.begin() + 33, withEmpty.end());
    withEmpty = header;
    // The empty image-data chunk lands straight after IHDR, ahead of the text chunk and the real
    // image data.
    chunk(withEmpty, "IDAT", {});
    withEmpty.insert(withEmpty.end(), rest.begin(), rest.end());
    expectDecodes(p, withEmpty);
}

TEST(PngImage, DamagedAndUnsupportedFilesFailWithAnError) {
    // A palette picture of 40 × 30 pixels with 50 colours, 10 of them with tRNS alpha. Width and
    // height each fit in one byte, which the header edits below rely on.
    const Picture p = palette(40, 30, 50, 10);
    const Bytes good = png(p);
    ASSERT_FALSE(fails(good));

    // Cut anywhere: never a crash, always an error (the end chunk is needed).
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_TRUE(fails(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;

    // Counting from header, bytes 0–3 are the width and 4–7 the height, then bit depth at 8,
    // colour type at 9 and interlace at 12. header + 3 is the low byte of the width, so zeroing it
    // makes the width 0.
    const std::size_t header = 8 + 8;  // the signature, then IHDR's length and type
    // This changes one byte and leaves every CRC as it was.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    // Starting at 8 skips the signature. The result is the offset of the first image-data chunk's
    // data, which is the zlib header's first byte, or 0 if no such chunk is found.
    const std::size_t idat = [&] {
        for (std::size_t i = 8; i + 8 < good.size(); ++i)
            if (std::string(good.begin() + static_cast<std::ptrdiff_t>(i),
                            good.begin() + static_cast<std::ptrdiff_t>(i) + 4) == "IDAT")
                return i + 4;
        return std::size_t{0};
    }();
    // 0 would mean the chunk was not found, and every case that uses idat would then be
    // meaningless.
    ASSERT_NE(idat, 0u);
    // In the checksum case, the chunk's CRC is not recomputed, so either the CRC or the Adler-32
    // check may catch the change. In the zlib case, 0x79 has 9 in its low four bits, where deflate
    // is 8.
    const Case cases[] = {
        {"not a PNG", with(1, 'Q')},
        {"16 bits per channel", with(header + 8, 16)},
        {"4 bits per channel", with(header + 8, 4)},
        {"unknown colour type", with(header + 9, 5)},
        {"interlaced", with(header + 12, 1)},
        {"no width", with(header + 3, 0)},
        {"a changed byte in the image data (checksum)",
         with(idat + 40, static_cast<std::uint8_t>(good[idat + 40] ^ 0x10))},
        {"zlib header of another method", with(idat, 0x79)},
        {"a palette index past the palette",
         [&] {
             // 60 is past the last index of a 50-colour palette.
             Picture q = p;
             q.rows[3][7] = 60;
             return png(q);
         }()},
        {"a picture larger than any of ours (header only)",
         [&] {
             // Width and height become 0x7F7F7F7F each; only the header is changed.
             Bytes b = good;
             for (std::size_t i = 0; i < 8; ++i) b[header + i] = 0x7F;
             return b;
         }()},
        {"more image data than the picture holds",
         [&] {
             // The data is compressed for 31 rows, then the low byte of the height is set back to
             // 30.
             Picture q = p;
             q.rows.push_back(q.rows.back());
             Bytes b = png(q);
             Bytes shorter = b;
             shorter[header + 7] = static_cast<std::uint8_t>(p.rows.size());  // height says one row fewer
             return shorter;
         }()},
        {"an unknown critical chunk",
         [&] {
             // An upper-case first letter in the type marks a chunk as critical in PNG, so an
             // unknown one must be refused, not skipped.
             Bytes b(good.begin(), good.begin() + 33);  // signature and IHDR
             chunk(b, "QUUX", {1, 2, 3});
             b.insert(b.end(), good.begin() + 33, good.end());
             return b;
         }()},
    };
    // Each case is built from the good file and differs from it in only the way its name says.
    for (const Case& c : cases) EXPECT_TRUE(fails(c.file)) << c.what;
}
