/*
 * Decodes a PNG into premultiplied BGRA pixels in stages: decodePng walks the chunks, requiring
 * IHDR first and once, keeping palette and transparency data and concatenating the IDAT bytes;
 * inflateZlib checks the zlib header, runs the Inflater into a buffer sized exactly for the
 * filtered rows and verifies the Adler-32; unfilter undoes each row's filter in place; a last loop
 * expands every sample to four bytes and premultiplies. Any inconsistency goes through damaged(),
 * which throws Error, so no partial picture is returned.
 */
#include "common/png_image.h"

#include "common/error.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace karvelo {

namespace {

// 2^24 is 16,777,216 pixels; it is checked as width > kMaxPixels / height so width * height never
// overflows, e.g. height 4096 allows width up to 4096.
constexpr std::uint32_t kMaxPixels = 1u << 24;  // far above any picture of ours, far below the address space

[[noreturn]] void damaged() { throw Error("The picture is damaged or of an unknown kind"); }

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Deflate (RFC 1951) into a buffer of the size the picture needs: more or less
// data than that is damage. Codes are read a bit at a time against the counts of
// each code length (canonical Huffman codes), which is quick enough for pictures.
class Inflater {
public:
    // out_ is sized in full up front; written_ tracks the fill, and every write path refuses to
    // pass its end.
    Inflater(const std::uint8_t* in, std::size_t size, std::size_t expected) : in_(in), size_(size), out_(expected) {}

    std::vector<std::uint8_t> run() {
        bool last = false;
        while (!last) {
            last = bits(1);
            switch (bits(2)) {
            case 0: stored(); break;
            case 1: fixed(); break;
            case 2: dynamic(); break;
            default: damaged();
            }
        }
        if (written_ != out_.size()) damaged();
        return std::move(out_);
    }

    // The fewer than eight unused bits left in the buffer belong to the last byte read, so pos_ is
    // just past the deflate data, where the Adler-32 begins.
    std::size_t consumed() const noexcept { return pos_; }  // whole bytes, after run()

private:
    struct Huffman {
        std::array<std::uint16_t, 16> count{};    // codes of each length
        std::array<std::uint16_t, 320> symbol{};  // symbols in code order
    };

    // Bits come least significant first, as deflate packs them; a byte is added only while fewer
    // than n bits are held, so fewer than eight remain after each call, and bits(0) returns 0
    // without reading.
    unsigned bits(int n) {
        while (bitCount_ < n) {
            if (pos_ == size_) damaged();
            bitBuffer_ |= std::uint32_t{in_[pos_++]} << bitCount_;
            bitCount_ += 8;
        }
        const unsigned v = bitBuffer_ & ((1u << n) - 1);
        bitBuffer_ >>= n;
        bitCount_ -= n;
        return v;
    }

    void put(std::uint8_t b) {
        if (written_ == out_.size()) damaged();
        out_[written_++] = b;
    }

    void stored() {
        bitBuffer_ = 0;  // to the next byte
        bitCount_ = 0;
        if (size_ - pos_ < 4) damaged();
        const unsigned len = in_[pos_] | unsigned{in_[pos_ + 1]} << 8;
        const unsigned check = in_[pos_ + 2] | unsigned{in_[pos_ + 3]} << 8;
        pos_ += 4;
        // NLEN must be the ones' complement of LEN (LEN 5 needs 0xFFFA), and the block must fit
        // both the input left and the room left in the output.
        if (len != (~check & 0xFFFFu) || size_ - pos_ < len || out_.size() - written_ < len) damaged();
        std::memcpy(out_.data() + written_, in_ + pos_, len);
        written_ += len;
        pos_ += len;
    }

    // Lengths to codes; a set of lengths that asks for more codes than there are
    // is damage. Incomplete sets are allowed (a single distance code is one).
    static void build(Huffman& h, const std::uint8_t* lengths, int n) {
        h.count.fill(0);
        for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
        // left counts the codes still free at each length: it doubles per level and loses
        // count[len]. Lengths {1,1,1} give 2 - 3 = -1 and fail; zero lengths sit in count[0] and
        // are not counted.
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = left * 2 - h.count[static_cast<std::size_t>(len)];
            if (left < 0) damaged();
        }
        std::array<std::uint16_t, 16> offset{};
        // offset[len] is where the first symbol of that length goes, so symbols are stored by
        // length and, within a length, by symbol number, which is canonical code order.
        for (std::size_t len = 1; len < 15; ++len)
            offset[len + 1] = static_cast<std::uint16_t>(offset[len] + h.count[len]);
        for (int i = 0; i < n; ++i)
            if (lengths[i]) h.symbol[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
    }

    // Reads the code one bit at a time, most significant first; first is the lowest code of the
    // current length and index the position of its first symbol in h.symbol. A code not found
    // within 15 bits is damage.
    unsigned decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (std::size_t len = 1; len < 16; ++len) {
            code |= static_cast<int>(bits(1));
            const int count = h.count[len];
            if (code - first < count) return h.symbol[static_cast<std::size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        damaged();
    }

    void codes(const Huffman& lengthCodes, const Huffman& distanceCodes) {
        static constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::uint16_t distanceBase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr std::uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            unsigned symbol = decode(lengthCodes);
            if (symbol < 256) {
                put(static_cast<std::uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            if (symbol >= 29) damaged();
            // Example: symbol 266 (index 9) is base 13 plus one extra bit, a length of 13 or 14.
            const std::size_t length = lengthBase[symbol] + bits(lengthExtra[symbol]);
            const unsigned d = decode(distanceCodes);
            if (d >= 30) damaged();
            const std::size_t distance = distanceBase[d] + bits(distanceExtra[d]);
            // A match may not reach before the first byte written and must fit in the room left.
            if (distance > written_ || out_.size() - written_ < length) damaged();
            // Copied a byte at a time so an overlapping match repeats itself: distance 1, length 5
            // writes the previous byte five times.
            for (std::size_t i = 0; i < length; ++i, ++written_) out_[written_] = out_[written_ - distance];
        }
    }

    void fixed() {
        std::array<std::uint8_t, 288 + 30> lengths;
        std::memset(lengths.data(), 8, 144);
        std::memset(lengths.data() + 144, 9, 112);
        std::memset(lengths.data() + 256, 7, 24);
        std::memset(lengths.data() + 280, 8, 8);
        std::memset(lengths.data() + 288, 5, 30);
        Huffman lengthCodes, distanceCodes;
        build(lengthCodes, lengths.data(), 288);
        build(distanceCodes, lengths.data() + 288, 30);
        codes(lengthCodes, distanceCodes);
    }

    void dynamic() {
        // Five bits give 257 to 288 length codes and 1 to 32 distance codes; counts beyond 286 and
        // 30 are refused.
        const unsigned nLength = bits(5) + 257, nDistance = bits(5) + 1, nCode = bits(4) + 4;
        if (nLength > 286 || nDistance > 30) damaged();
        static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> lengths{};
        for (unsigned i = 0; i < nCode; ++i) lengths[order[i]] = static_cast<std::uint8_t>(bits(3));
        Huffman lengthCodes, distanceCodes;
        build(lengthCodes, lengths.data(), 19);
        for (unsigned i = 0; i < nLength + nDistance;) {
            const unsigned symbol = decode(lengthCodes);
            if (symbol < 16) {
                lengths[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            unsigned repeat;
            // 16 repeats the previous length 3 to 6 times, so it can't come first; 17 and 18
            // repeat zero 3 to 10 and 11 to 138 times.
            if (symbol == 16) {
                if (i == 0) damaged();
                value = lengths[i - 1];
                repeat = 3 + bits(2);
            } else {
                repeat = symbol == 17 ? 3 + bits(3) : 11 + bits(7);
            }
            // A run may not spill past the declared counts, which also keeps i inside lengths.
            if (i + repeat > nLength + nDistance) damaged();
            while (repeat--) lengths[i++] = value;
        }
        if (lengths[256] == 0) damaged();  // no end-of-block code
        build(lengthCodes, lengths.data(), static_cast<int>(nLength));
        build(distanceCodes, lengths.data() + nLength, static_cast<int>(nDistance));
        codes(lengthCodes, distanceCodes);
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<std::uint8_t> out_;  // of the size the picture needs
    std::size_t written_ = 0;
};

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        // 5552 bytes at most before the sums could pass 2^32.
        for (const std::size_t end = std::min(data.size(), i + 5552); i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

// A zlib stream (RFC 1950) of deflate data, its checksum checked.
std::vector<std::uint8_t> inflateZlib(const std::vector<std::uint8_t>& z, std::size_t expected) {
    // Header checks: method 8 (deflate), window field at most 7, the two bytes as a number a
    // multiple of 31, and no preset dictionary. Six bytes is the least room for header and
    // checksum.
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[0] << 8 | z[1]) % 31 != 0 || (z[1] & 0x20))
        damaged();
    Inflater inflater(z.data() + 2, z.size() - 2, expected);
    std::vector<std::uint8_t> data = inflater.run();
    const std::size_t end = 2 + inflater.consumed();
    if (z.size() - end < 4 || bigEndian32(&z[end]) != adler32(data)) damaged();
    return data;
}

// Picks whichever of left, above and upper-left is nearest to left + above - upper-left, ties
// going to left then above: a=10, b=20, c=15 gives p=15, distances 5, 5 and 0, so c.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter in place; the filter bytes stay where they are.
void unfilter(std::vector<std::uint8_t>& data, std::size_t rowBytes, std::size_t rows, std::size_t pixelBytes) {
    const std::uint8_t* previous = nullptr;
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* row = &data[y * (rowBytes + 1)];
        const std::uint8_t filter = *row++;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // a, b and c are the same channel one pixel left, above and above-left; outside the
            // picture they are 0, which is why the first row has no previous.
            const int a = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int b = previous ? previous[i] : 0;
            const int c = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
            int add;
            switch (filter) {
            case 0: add = 0; break;
            case 1: add = a; break;
            case 2: add = b; break;
            case 3: add = (a + b) / 2; break;
            case 4: add = paeth(a, b, c); break;
            default: damaged();
            }
            // The sum wraps modulo 256 through the cast; the average case floors (a + b) / 2.
            row[i] = static_cast<std::uint8_t>(row[i] + add);
        }
        previous = row;
    }
}

}  // namespace

Pixels decodePng(const std::uint8_t* png, std::size_t size) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(png, signature, 8) != 0) damaged();
    std::uint32_t width = 0, height = 0;
    std::uint8_t colourType = 0;
    std::array<std::uint8_t, 256 * 4> palette{};  // red, green, blue, alpha
    std::size_t paletteSize = 0;
    std::array<int, 3> key{-1, -1, -1};  // the one transparent grey or colour of a transparency chunk
    std::vector<std::uint8_t> z;
    bool ended = false;
    constexpr auto tag = [](const char(&t)[5]) {
        return std::uint32_t(t[0]) << 24 | std::uint32_t(t[1]) << 16 | std::uint32_t(t[2]) << 8 | std::uint32_t(t[3]);
    };
    for (std::size_t pos = 8; !ended;) {
        if (size - pos < 12) damaged();
        const std::uint32_t length = bigEndian32(png + pos), type = bigEndian32(png + pos + 4);
        const std::uint8_t* data = png + pos + 8;
        // The width test makes IHDR the first chunk and the only one: before it width is 0 and
        // only IHDR may come, after it width is nonzero and another IHDR fails. The length test
        // keeps the 4-byte CRC, skipped unread, inside size.
        if (length > size - pos - 12 || (width == 0) != (type == tag("IHDR"))) damaged();
        pos += 12 + std::size_t{length};
        switch (type) {
        case tag("IHDR"):
            if (length != 13) damaged();
            width = bigEndian32(data);
            height = bigEndian32(data + 4);
            colourType = data[9];
            // Bit depth 8; compression, filter method and interlacing 0.
            if (width == 0 || height == 0 || width > kMaxPixels / height || data[8] != 8 || colourType > 6 ||
                colourType == 1 || colourType == 5 || data[10] | data[11] | data[12])
                damaged();
            break;
        case tag("PLTE"):
            if (length % 3 != 0 || length > 256 * 3) damaged();
            paletteSize = length / 3;
            for (std::size_t i = 0; i < paletteSize; ++i) {
                std::memcpy(&palette[i * 4], data + i * 3, 3);
                palette[i * 4 + 3] = 255;
            }
            break;
        case tag("tRNS"):
            // Palette alphas may only cover entries already read, so a non-empty tRNS before PLTE
            // fails; grey and RGB take one key colour from the low byte of each 16-bit sample.
            if (colourType == 3 && length <= paletteSize) {
                for (std::size_t i = 0; i < length; ++i) palette[i * 4 + 3] = data[i];
            } else if (colourType == 0 && length == 2) {
                key = {data[1], data[1], data[1]};
            } else if (colourType == 2 && length == 6) {
                key = {data[1], data[3], data[5]};
            } else {
                damaged();
            }
            break;
        case tag("IDAT"):
            if (length == 0) break;  // allowed, and nothing to copy
            z.resize(z.size() + length);
            std::memcpy(z.data() + z.size() - length, data, length);
            break;
        case tag("IEND"): ended = true; break;
        default:
            // Bit 5 of the first type byte (a lowercase first letter) marks an ancillary chunk,
            // which is skipped; any other unknown chunk is refused.
            if (!(type & 0x20000000)) damaged();  // a critical chunk this decoder does not know
        }
    }
    if (colourType == 3 && paletteSize == 0) damaged();

    static constexpr std::uint8_t channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::size_t pixelBytes = channelsOf[colourType];
    const std::size_t rowBytes = std::size_t{width} * pixelBytes;
    // Each row carries its filter byte, so the inflated size must be exactly (rowBytes + 1) *
    // height; e.g. a 10 by 2 RGBA picture needs 41 * 2 = 82 bytes.
    std::vector<std::uint8_t> data = inflateZlib(z, (rowBytes + 1) * height);
    unfilter(data, rowBytes, height, pixelBytes);

    Pixels pixels{static_cast<int>(width), static_cast<int>(height),
                  std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    std::uint8_t* out = pixels.bytes.data();
    const bool grey = !(colourType & 2), alpha = colourType & 4;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* p = &data[y * (rowBytes + 1) + 1];
        for (std::size_t x = 0; x < width; ++x, p += pixelBytes, out += 4) {
            std::uint8_t rgba[4];
            if (colourType == 3) {
                if (p[0] >= paletteSize) damaged();
                std::memcpy(rgba, &palette[std::size_t{p[0]} * 4], 4);
            } else {
                for (std::size_t c = 0; c < 3; ++c) rgba[c] = p[grey ? 0 : c];
                rgba[3] = alpha ? p[pixelBytes - 1] : 255;
                if (rgba[0] == key[0] && rgba[1] == key[1] && rgba[2] == key[2]) rgba[3] = 0;
            }
            // Premultiplied, rounded as the imaging component rounds.
            for (std::size_t c = 0; c < 3; ++c) out[2 - c] = static_cast<std::uint8_t>((rgba[c] * rgba[3] + 127) / 255);
            out[3] = rgba[3];
        }
    }
    return pixels;
}

}  // namespace karvelo
