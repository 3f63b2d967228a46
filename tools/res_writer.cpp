#include "res_writer.h"

#include <stdexcept>

namespace restool {

namespace {

// Resource header flags as rc writes them for user data: MOVEABLE | PURE.
constexpr std::uint16_t MemoryFlags = 0x0030;

class Out {
public:
    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // A name or type as a zero-terminated UTF-16 string.
    void text(const std::string& s) {
        for (unsigned char c : s) {
            if (c >= 0x80) throw std::invalid_argument("resource names are ASCII: " + s);
            u16(c);
        }
        u16(0);
    }
    void align4() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    std::vector<std::uint8_t> bytes;
};

std::uint32_t textSize(const std::string& s) { return static_cast<std::uint32_t>((s.size() + 1) * 2); }

}  // namespace

std::vector<std::uint8_t> writeRes(const std::vector<Resource>& resources) {
    Out out;
    // The empty entry that marks a 32-bit resource file.
    out.u32(0);       // DataSize
    out.u32(32);      // HeaderSize
    out.u16(0xFFFF);  // type: ordinal 0
    out.u16(0);
    out.u16(0xFFFF);  // name: ordinal 0
    out.u16(0);
    out.u32(0);  // DataVersion
    out.u16(0);  // MemoryFlags
    out.u16(0);  // LanguageId
    out.u32(0);  // Version
    out.u32(0);  // Characteristics

    for (const Resource& r : resources) {
        if (r.type.empty() || r.name.empty()) throw std::invalid_argument("resource type and name must not be empty");
        std::uint32_t names = textSize(r.type) + textSize(r.name);
        const std::uint32_t header = 8 + ((names + 3) & ~3u) + 16;
        if (r.data.size() > 0xFFFFFFFFu - header) throw std::length_error("resource too large: " + r.name);
        out.u32(static_cast<std::uint32_t>(r.data.size()));
        out.u32(header);
        out.text(r.type);
        out.text(r.name);
        out.align4();
        out.u32(0);  // DataVersion
        out.u16(MemoryFlags);
        out.u16(0);  // LanguageId: neutral, found by every lookup
        out.u32(0);  // Version
        out.u32(0);  // Characteristics
        out.bytes.insert(out.bytes.end(), r.data.begin(), r.data.end());
        out.align4();
    }
    return std::move(out.bytes);
}

std::vector<Resource> payloadResources(std::vector<std::vector<std::uint8_t>> files) {
    std::vector<Resource> out;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        out.push_back({n + "A", "A" + n, std::move(files[i])});
    }
    return out;
}

}  // namespace restool
