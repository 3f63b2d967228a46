// The dialog's stored form state: width and height as 32-bit little-endian numbers,
// then one window-state byte (0 normal, 1 minimized, 2 maximized).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace shellpicker::core {

inline constexpr std::size_t FormStateSize = 9;
inline constexpr std::uint8_t MaxWindowState = 2;

struct FormStateRecord {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t windowState = 0;
    bool operator==(const FormStateRecord&) const = default;
};

// Throws "Stream read error" for a short record, "Invalid property value" for an
// unknown window state. Bytes past the record are not looked at.
FormStateRecord readFormState(std::span<const std::uint8_t> rec);
std::array<std::uint8_t, FormStateSize> writeFormState(const FormStateRecord& state);

}  // namespace shellpicker::core
