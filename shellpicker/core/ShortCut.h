// Keyboard shortcuts as 16-bit values: the virtual-key code plus modifier bits,
// and their names ("Ctrl+C", "Shift+Del", "F5").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shellpicker::core {

using ShortCut = std::uint16_t;
constexpr ShortCut scShift = 0x2000;
constexpr ShortCut scCtrl = 0x4000;
constexpr ShortCut scAlt = 0x8000;

// The name of one key code, without modifiers.
std::string KeyName(unsigned key);
// Modifier prefixes in the order Shift, Ctrl, Alt, then the key name.
std::string ShortCutToText(ShortCut sc);
// Leading modifiers in any order and case ("Shift+", "^", "Ctrl+", "Alt+"), then
// a key name compared without regard to case; 0 when the rest names no key.
ShortCut TextToShortCut(std::string_view text);

}  // namespace shellpicker::core
