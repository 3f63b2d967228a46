/*
 * Rewrites the two build-time fields of a version 3 compiled help file held in a byte buffer.
 * setBuildTime checks the ITSF header and reads the directory and content offsets from it.
 * findFile walks the directory's PMGL listing chunks to find the uncompressed /#SYSTEM file, and
 * setBuildTime then scans that file's code/length entries for the 4-byte time entry. Reader
 * bounds-checks each multi-byte read and throws ChmError when a field points past the buffer, so
 * every check is done before any byte is written. The header field is stored big-endian and the
 * #SYSTEM field little-endian.
 */
#include "chm_time.h"

#include <cstring>
#include <string>
#include <string_view>

namespace chmtool {

namespace {

constexpr std::uint64_t kTimestampOffset = 0x10;  // in the ITSF header, big-endian
constexpr std::uint16_t kSystemTimeCode = 10;     // "#SYSTEM" entry with the time, little-endian

// A bounds-checked view of the file.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}

    // Compares n with the room left after at instead of testing at + n, so a huge offset cannot
    // wrap around; e.g. size 100, at 98, n 4 fails because 4 > 2.
    void need(std::uint64_t at, std::uint64_t n) const {
        if (at > b_.size() || n > b_.size() - at) throw ChmError("help file is cut short");
    }
    std::uint32_t u16(std::uint64_t at) const {
        need(at, 2);
        return static_cast<std::uint32_t>(b_[at]) | static_cast<std::uint32_t>(b_[at + 1]) << 8;
    }
    std::uint32_t u32(std::uint64_t at) const {
        need(at, 4);
        return static_cast<std::uint32_t>(b_[at]) | static_cast<std::uint32_t>(b_[at + 1]) << 8 |
               static_cast<std::uint32_t>(b_[at + 2]) << 16 | static_cast<std::uint32_t>(b_[at + 3]) << 24;
    }
    // Two little-endian 32-bit halves, the low one first.
    std::uint64_t u64(std::uint64_t at) const { return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32; }
    bool tagAt(std::uint64_t at, std::string_view tag) const {
        need(at, tag.size());
        return std::memcmp(b_.data() + at, tag.data(), tag.size()) == 0;
    }
    // Variable-length number of the directory: 7 bits a byte, most significant first.
    std::uint64_t encint(std::uint64_t& at, std::uint64_t end) const {
        std::uint64_t v = 0;
        // Reads at most 9 bytes, 63 bits. For example, bytes 0x81 0x00 give 1 << 7 | 0 = 128. A
        // number still continued after 9 bytes, or cut off at end, throws.
        for (int i = 0; i < 9; ++i) {
            if (at >= end) break;
            const std::uint8_t byte = b_[at++];
            v = v << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return v;
        }
        throw ChmError("bad number in the help file's directory");
    }
    std::string_view text(std::uint64_t at, std::uint64_t n) const {
        need(at, n);
        return {reinterpret_cast<const char*>(b_.data() + at), static_cast<std::size_t>(n)};
    }

private:
    const std::vector<std::uint8_t>& b_;
};

struct Entry {
    std::uint64_t section, offset, length;
};

// Finds a file in the directory's listing chunks.
Entry findFile(const Reader& r, std::uint64_t dir, std::uint64_t dirLength, std::string_view name) {
    if (!r.tagAt(dir, "ITSP")) throw ChmError("help file has no directory");
    // Fields of the ITSP header: the header length at 0x08, the chunk size at 0x10 and the chunk
    // count at 0x2C.
    const std::uint64_t headerLength = r.u32(dir + 0x08);
    const std::uint64_t chunkSize = r.u32(dir + 0x10);
    const std::uint64_t chunks = r.u32(dir + 0x2C);
    // A chunk must hold at least its 0x14-byte header, and all chunks must fit in the directory;
    // the fields are 32-bit, so the product cannot overflow 64 bits.
    if (chunkSize < 0x14 || headerLength + chunks * chunkSize > dirLength)
        throw ChmError("help file's directory does not fit");
    for (std::uint64_t c = 0; c < chunks; ++c) {
        const std::uint64_t chunk = dir + headerLength + c * chunkSize;
        r.need(chunk, chunkSize);
        if (!r.tagAt(chunk, "PMGL")) continue;  // an index chunk
        const std::uint64_t freeSpace = r.u32(chunk + 0x04);
        if (freeSpace > chunkSize - 0x14) throw ChmError("help file's directory chunk is damaged");
        // The free space lies at the chunk's end, so entries run from just after the header up to
        // here; e.g. chunk size 0x1000 with 0x100 free ends them at chunk + 0xF00.
        const std::uint64_t end = chunk + chunkSize - freeSpace;
        std::uint64_t at = chunk + 0x14;
        while (at < end) {
            const std::uint64_t nameLength = r.encint(at, end);
            if (nameLength > end - at) throw ChmError("help file's directory entry runs past its chunk");
            const std::string_view entryName = r.text(at, nameLength);
            at += nameLength;
            Entry e{};
            e.section = r.encint(at, end);
            e.offset = r.encint(at, end);
            e.length = r.encint(at, end);
            // The first entry with exactly this name is returned; the caller accepts only section
            // 0.
            if (entryName == name) return e;
        }
    }
    throw ChmError("help file has no " + std::string(name));
}

}  // namespace

// E.g. 90061 s is one day plus 3661 s, giving 3,661,000 ms; the largest result, 86,399,000, fits
// in 32 bits.
std::uint32_t millisecondOfDay(std::uint64_t unixTime) { return static_cast<std::uint32_t>(unixTime % 86400 * 1000); }

void setBuildTime(std::vector<std::uint8_t>& chm, std::uint32_t msOfDay) {
    const Reader r(chm);
    if (!r.tagAt(0, "ITSF") || r.u32(4) != 3) throw ChmError("not a version 3 help file");
    // The directory offset, the directory length and the start of the content section sit at 0x48,
    // 0x50 and 0x58 in the version 3 header.
    const std::uint64_t dir = r.u64(0x48), dirLength = r.u64(0x50), content = r.u64(0x58);
    r.need(dir, dirLength);

    const Entry system = findFile(r, dir, dirLength, "/#SYSTEM");
    if (system.section != 0) throw ChmError("help file's #SYSTEM is compressed");
    // Rejects an offset that would wrap around when added to the content start.
    if (system.offset > UINT64_MAX - content) throw ChmError("help file's #SYSTEM lies outside the file");
    const std::uint64_t begin = content + system.offset;
    r.need(begin, system.length);
    const std::uint64_t end = begin + system.length;
    std::uint64_t timeAt = 0;
    // If there are several time entries of length 4, the last one is used.
    for (std::uint64_t at = begin + 4; at + 4 <= end;) {  // a version number, then code/length/data entries
        const std::uint32_t code = r.u16(at), length = r.u16(at + 2);
        // end - at - 4 cannot underflow, since the loop runs only while at + 4 <= end.
        if (length > end - at - 4) throw ChmError("help file's #SYSTEM entry runs past its end");
        if (code == kSystemTimeCode && length == 4) timeAt = at + 4;
        at += 4 + length;
    }
    // A found entry lies at least 8 bytes past begin, so 0 cannot be a found position.
    if (!timeAt) throw ChmError("help file's #SYSTEM has no time");

    // For example, 0x0037DC98 becomes 00 37 DC 98 in the header and 98 DC 37 00 in #SYSTEM. Header
    // bytes 0x10 to 0x13 lie within the 0x60 bytes the header reads above already checked.
    for (std::size_t i = 0; i < 4; ++i) {
        chm[kTimestampOffset + i] = static_cast<std::uint8_t>(msOfDay >> (24 - 8 * i));
        chm[timeAt + i] = static_cast<std::uint8_t>(msOfDay >> (8 * i));
    }
}

}  // namespace chmtool
