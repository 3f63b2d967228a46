/*
 * Tests setBuildTime and millisecondOfDay against a small compiled-help file built in memory.
 * Layout writes an ITSF header, an ITSP directory with two PMGL listing chunks, and a #SYSTEM
 * block in content section 0, and it records where that block's time entry (code 10) keeps its
 * value. The tests check that setBuildTime writes the time big-endian at header offset 0x10 and
 * little-endian into that entry, and that it changes no other byte. They also check that the same
 * time always yields the same bytes, and that each kind of damage raises ChmError with a telling
 * message while the buffer stays as it was.
 */
#include "chm_time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace chmtool {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first. put64 writes the two 32-bit halves, low half first.
void put32(Bytes& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(Bytes& b, size_t at, std::uint64_t v) {
    put32(b, at, static_cast<std::uint32_t>(v));
    put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}
// The top byte is cast before the shift by 24, so the shift is done in 32-bit unsigned arithmetic
// and not in int.
std::uint32_t get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Big-endian reader, used for the header's time field.
std::uint32_t get32be(const Bytes& b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
// Writes the variable-length numbers of listing entries: 7 bits per byte, most significant group
// first, with the high bit set on every byte except the last. For example, 900 = 7*128 + 4 gives
// {0x87, 0x04}. The do-while makes 0 encode as a single 0 byte.
void encint(Bytes& out, std::uint64_t v) {
    Bytes groups;
    do {
        groups.insert(groups.begin(), static_cast<std::uint8_t>(v & 0x7F));
        v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    out.insert(out.end(), groups.begin(), groups.end());
}

// The directory starts at 0x78 and holds a 0x54-byte header and two chunks of 0x100 bytes. Content
// follows at once, at 0x78 + 0x54 + 0x200 = 0x2CC.
constexpr size_t kDir = 0x78, kDirHeader = 0x54, kChunk = 0x100, kChunks = 2;
constexpr size_t kContent = kDir + kDirHeader + kChunks * kChunk;
constexpr size_t kSystemAt = 0x20;  // offset of "#SYSTEM" in content section 0

// A help file laid out the way chmcmd writes one: header, directory of two listing
// chunks (the second names "#SYSTEM"), content section 0 with "#SYSTEM" inside.
struct Layout {
    Bytes file;
    size_t systemTime = 0;  // where the "#SYSTEM" time entry's value lies

    // The #SYSTEM block is built first because its size fixes the file length and its listing
    // entry. Bytes that are never written explicitly stay 0xEE, so any stray write shows up in the
    // comparisons.
    Layout() {
        Bytes system{3, 0, 0, 0};  // version
        // Each entry is a 2-byte code and a 2-byte length, then the data. systemTime is taken
        // after the code-10 header is added and before its data, so it points at the value.
        // Traced: version (4), entry 9 (4 + 4), header of entry 10 (4) gives offset 16 within the
        // block.
        auto entry = [&](std::uint16_t code, Bytes data) {
            system.insert(system.end(),
                          {static_cast<std::uint8_t>(code), 0, static_cast<std::uint8_t>(data.size()), 0});
            if (code == 10) systemTime = kContent + kSystemAt + system.size();
            system.insert(system.end(), data.begin(), data.end());
        };
        entry(9, {'c', 'h', 'm', 0});
        entry(10, {0x11, 0x22, 0x33, 0x44});
        entry(16, {'x', 'y', 0});

        // The file ends 16 bytes after #SYSTEM, which leaves room for the "past the end" cases to
        // be told apart from a file that is simply short.
        file.assign(kContent + kSystemAt + system.size() + 16, 0xEE);
        std::copy(system.begin(), system.end(), file.begin() + kContent + kSystemAt);
        std::fill(file.begin(), file.begin() + 0x60, 0);
        std::copy_n("ITSF", 4, file.begin());
        put32(file, 0x04, 3);
        put32(file, 0x08, 0x60);
        // The starting time in the header. The tests then overwrite it and compare.
        put32(file, 0x10, 0x01020304);
        // The directory offset (0x48), directory length (0x50) and content offset (0x58) are the
        // fields the damage cases below corrupt.
        put64(file, 0x48, kDir);
        put64(file, 0x50, kDirHeader + kChunks * kChunk);
        put64(file, 0x58, kContent);

        std::fill(file.begin() + kDir, file.begin() + kContent, 0);
        std::copy_n("ITSP", 4, file.begin() + kDir);
        put32(file, kDir + 0x08, kDirHeader);
        put32(file, kDir + 0x10, kChunk);
        // The chunk count at +0x2C, together with the chunk size at +0x10, sets how far the
        // directory reaches.
        put32(file, kDir + 0x2C, kChunks);
        listing(0, {{"/", 0, 0, 0}, {"/#STRINGS", 1, 0x40, 0x123}});
        // #SYSTEM is listed only in the second chunk, so the reader has to walk past the first
        // chunk to find it.
        listing(1, {{"/#SYSTEM", 0, kSystemAt, system.size()}, {"/overview.htm", 1, 0, 900}});
    }

    struct Item {
        std::string name;
        std::uint64_t section, offset, length;
    };
    // Fills one PMGL chunk. Entries start after the 0x14-byte chunk header, and +0x04 holds the
    // unused space: chunk size minus 0x14 minus the entries. Old bytes beyond the new entries are
    // not cleared, so only this free-space value marks where the entries end.
    void listing(size_t chunk, const std::vector<Item>& items) {
        Bytes entries;
        for (const Item& it : items) {
            encint(entries, it.name.size());
            entries.insert(entries.end(), it.name.begin(), it.name.end());
            encint(entries, it.section);
            encint(entries, it.offset);
            encint(entries, it.length);
        }
        const size_t at = kDir + kDirHeader + chunk * kChunk;
        std::copy_n("PMGL", 4, file.begin() + at);
        put32(file, at + 0x04, static_cast<std::uint32_t>(kChunk - 0x14 - entries.size()));
        std::copy(entries.begin(), entries.end(), file.begin() + at + 0x14);
    }
};

TEST(ChmTime, MillisecondOfDayOfAUnixTime) {
    EXPECT_EQ(millisecondOfDay(0), 0u);
    EXPECT_EQ(millisecondOfDay(1767225600), 0u);                 // 2026-01-01 00:00:00 UTC
    EXPECT_EQ(millisecondOfDay(1767225600 + 6911), 6911000u);    // 01:55:11
    EXPECT_EQ(millisecondOfDay(1767225600 + 86399), 86399000u);  // the day's last second
}

// Any byte other than the four header bytes at 0x10 and the four at systemTime must be unchanged.
TEST(ChmTime, SetsTheHeaderAndTheSystemTimeAndNothingElse) {
    Layout l;
    const Bytes before = l.file;
    setBuildTime(l.file, 0x00A1B2C3);
    EXPECT_EQ(get32be(l.file, 0x10), 0x00A1B2C3u) << "header, big-endian";
    EXPECT_EQ(get32(l.file, l.systemTime), 0x00A1B2C3u) << "#SYSTEM, little-endian";
    for (size_t i = 0; i < before.size(); ++i) {
        if ((i >= 0x10 && i < 0x14) || (i >= l.systemTime && i < l.systemTime + 4)) continue;
        ASSERT_EQ(before[i], l.file[i]) << "byte " << i;
    }
}

// b starts with different old values in both places, so equal results show that the output depends
// only on the new time.
TEST(ChmTime, SameTimeGivesTheSameBytes) {
    Layout a, b;
    put32(b.file, 0x10, 0x7F7F7F7F);
    put32(b.file, b.systemTime, 0x01010101);
    setBuildTime(a.file, 12345);
    setBuildTime(b.file, 12345);
    EXPECT_EQ(a.file, b.file);
}

// Each case damages a fresh Layout. Comparing with the damaged copy afterwards shows that
// setBuildTime checks everything before it writes anything.
TEST(ChmTime, RefusesFilesNotLaidOutAsExpectedAndLeavesThemAlone) {
    const struct {
        const char* what;
        std::function<void(Layout&)> damage;
        const char* message;
    } cases[] = {
        {"other signature", [](Layout& l) { l.file[0] = 'X'; }, "not a version 3 help file"},
        {"other version", [](Layout& l) { put32(l.file, 4, 2); }, "not a version 3 help file"},
        {"header only", [](Layout& l) { l.file.resize(0x30); }, "cut short"},
        {"empty", [](Layout& l) { l.file.clear(); }, "cut short"},
        {"directory past the end", [](Layout& l) { put64(l.file, 0x48, l.file.size()); }, "cut short"},
        {"directory offset wraps", [](Layout& l) { put64(l.file, 0x48, ~0ull - 4); }, "cut short"},
        {"no directory", [](Layout& l) { l.file[kDir] = 'X'; }, "no directory"},
        {"chunks beyond the directory", [](Layout& l) { put32(l.file, kDir + 0x2C, 3); }, "does not fit"},
        {"huge chunk count", [](Layout& l) { put32(l.file, kDir + 0x2C, 0xFFFFFFFF); }, "does not fit"},
        {"free space larger than the chunk", [](Layout& l) { put32(l.file, kDir + kDirHeader + kChunk + 4, kChunk); },
         "damaged"},
        {"no #SYSTEM",
         [](Layout& l) {
             // One letter differs, so the name must be compared in full.
             l.listing(1, {{"/#SYSTEX", 0, kSystemAt, 8}});
         },
         "no /#SYSTEM"},
        {"name runs past its chunk",
         [](Layout& l) {
             l.listing(1, {{"/#SYSTEM", 0, kSystemAt, 8}});
             // Only 3 bytes of entries are declared in use, which covers the length byte and two
             // name characters. The 8-character name therefore overruns the used part.
             put32(l.file, kDir + kDirHeader + kChunk + 4, kChunk - 0x14 - 3);
         },
         "runs past its chunk"},
        {"number never ends",
         [](Layout& l) {
             l.listing(1, {});
             // Twelve bytes with the high bit set, all within the declared 12, so no number ends
             // inside them.
             std::fill_n(l.file.begin() + kDir + kDirHeader + kChunk + 0x14, 12, 0x81);
             put32(l.file, kDir + kDirHeader + kChunk + 4, kChunk - 0x14 - 12);
         },
         "bad number"},
        {"compressed #SYSTEM",
         [](Layout& l) {
             // Section 1 is not the uncompressed section 0 that holds #SYSTEM in a good file.
             l.listing(1, {{"/#SYSTEM", 1, kSystemAt, 20}});
         },
         "compressed"},
        {"#SYSTEM past the end",
         [](Layout& l) {
             l.listing(1, {{"/#SYSTEM", 0, kSystemAt, 4000}});
         },
         "cut short"},
        {"content offset wraps", [](Layout& l) { put64(l.file, 0x58, ~0ull - 4); }, "outside the file"},
        {"entry past #SYSTEM's end", [](Layout& l) { l.file[kContent + kSystemAt + 6] = 200; }, "runs past its end"},
        {"no time entry", [](Layout& l) { l.file[l.systemTime - 4] = 11; }, "has no time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        c.damage(l);
        const Bytes before = l.file;
        try {
            setBuildTime(l.file, 1000);
            ADD_FAILURE() << "accepted";
        } catch (const ChmError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(l.file, before);
    }
}

}  // namespace
}  // namespace chmtool
