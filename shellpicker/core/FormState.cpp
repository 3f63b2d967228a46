/*
 * Converts the dialog's stored form state between its 9-byte record and FormStateRecord.
 * readFormState checks the record's length and its window-state byte before decoding anything.
 * writeFormState lays the fields out in the same order, so a record it writes reads back equal.
 */
#include "shellpicker/core/FormState.h"

#include "common/error.h"

namespace shellpicker::core {

namespace {
std::int32_t getInt32(const std::uint8_t* b) {
    // The bytes are assembled little-endian as unsigned, then cast, so 20 03 00 00 reads as 800
    // and FF FF FF FF reads as -1.
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                     std::uint32_t(b[3]) << 24);
}
void putInt32(std::uint8_t* b, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
}  // namespace

FormStateRecord readFormState(std::span<const std::uint8_t> rec) {
    if (rec.size() < FormStateSize) throw karvelo::Error("Stream read error");
    // The window state is checked before decoding, so no record with state 3 or above is ever
    // returned.
    if (rec[8] > MaxWindowState) throw karvelo::Error("Invalid property value");
    return {getInt32(rec.data()), getInt32(rec.data() + 4), rec[8]};
}

std::array<std::uint8_t, FormStateSize> writeFormState(const FormStateRecord& state) {
    std::array<std::uint8_t, FormStateSize> rec{};
    putInt32(rec.data(), state.width);
    putInt32(rec.data() + 4, state.height);
    rec[8] = state.windowState;
    return rec;
}

}  // namespace shellpicker::core
