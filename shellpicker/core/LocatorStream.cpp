/*
 * Encodes and decodes the "Pidl" property. A special folder takes two bytes, while an ID list
 * takes a zero kind byte, a 32-bit size and then the list's bytes. The reader checks every read
 * against size and validates the list before copying it.
 */
#include "shellpicker/core/LocatorStream.h"

#include "common/error.h"

namespace shellpicker::core {

std::optional<std::vector<Byte>> writeLocatorStream(const LocatorValue& v) {
    if (v.kind == LocatorKind::IdList && v.idList.empty()) return std::nullopt;
    std::vector<Byte> out;
    out.push_back(static_cast<Byte>(v.kind));
    if (v.kind != LocatorKind::IdList) {
        out.push_back(v.specialFolder);
        return out;
    }
    auto n = static_cast<std::uint32_t>(v.idList.size());
    // The size is written little-endian; a 7-byte list gives 07 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<Byte>(n >> (8 * i)));
    out.insert(out.end(), v.idList.begin(), v.idList.end());
    return out;
}

LocatorValue readLocatorStream(const Byte* data, std::size_t size) {
    auto need = [&](std::size_t pos, std::size_t n) {
        // size < pos is tested first so size - pos cannot wrap, and comparing against the
        // remainder avoids pos + n overflowing when n is large.
        if (size < pos || size - pos < n) throw karvelo::Error("Pidl: stream read error");
    };
    LocatorValue v;
    need(0, 1);
    if (data[0] != 0) {
        need(1, 1);
        v.kind = LocatorKind::SpecialFolder;
        v.specialFolder = data[1];
        return v;
    }
    need(1, 4);
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(data[1 + i]) << (8 * i);
    if (n == 0) {
        v.kind = LocatorKind::SpecialFolder;  // the desktop
        v.specialFolder = 0;
        return v;
    }
    // n comes straight from the data, so it is bounded by the remaining bytes before the list is
    // validated.
    need(5, n);
    if (!isWellFormedIdList(data + 5, n)) throw karvelo::Error("Pidl: invalid item identifier list");
    v.idList.assign(data + 5, data + 5 + n);
    return v;
}

}  // namespace shellpicker::core
