/*
 * Converts shortcuts to and from text. KeyName maps a key code to its name, and ShortCutToText
 * puts modifier names in front of it. TextToShortCut strips the modifier prefixes, then finds the
 * key by trying each code from 8 to 597 through KeyName. Parsing therefore accepts only the names
 * KeyName gives those codes.
 */
#include "shellpicker/core/ShortCut.h"

#include <array>
#include <cctype>

namespace shellpicker::core {

namespace {
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool stripPrefix(std::string_view& s, std::string_view prefix) {
    if (s.size() < prefix.size() || !equalNoCase(s.substr(0, prefix.size()), prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

constexpr unsigned kFirstKey = 8, kLastKey = 597;
}  // namespace

std::string KeyName(unsigned key) {
    static constexpr std::array<const char*, 9> nav{"Space", "PgUp", "PgDn",  "End", "Home",
                                                    "Left",  "Up",   "Right", "Down"};
    switch (key) {
    case 8: return "BkSp";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 45: return "Ins";
    case 46: return "Del";
    default: break;
    }
    // Codes 32 to 40 index the nav table, so 33 gives "PgUp".
    if (key >= 32 && key <= 40) return nav[key - 32];
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // Keypad codes 96 to 105 print as plain digits. Parsing "5" finds code 53 first, so keypad
    // keys do not round-trip.
    if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96));
    // 112 gives "F1" and 135 gives "F24".
    if (key >= 112 && key <= 135) return "F" + std::to_string(key - 111);
    // Every other code prints as "#" and its number, for example 186 gives "#186", which parses
    // back while it is within 8 to 597.
    return "#" + std::to_string(key);
}

std::string ShortCutToText(ShortCut sc) {
    std::string s;
    if (sc & scShift) s += "Shift+";
    if (sc & scCtrl) s += "Ctrl+";
    if (sc & scAlt) s += "Alt+";
    // Only the low byte is the key; the modifier bits live above it.
    return s + KeyName(sc & 0xFF);
}

ShortCut TextToShortCut(std::string_view text) {
    ShortCut mods = 0;
    // The loop repeats so modifiers can come in any order; a repeated prefix just sets the same
    // bit again.
    for (bool again = true; again;) {
        again = true;
        if (stripPrefix(text, "Shift+"))
            mods |= scShift;
        else if (stripPrefix(text, "^") || stripPrefix(text, "Ctrl+"))
            mods |= scCtrl;
        else if (stripPrefix(text, "Alt+"))
            mods |= scAlt;
        else
            again = false;
    }
    if (text.empty()) return 0;
    // The linear search returns the lowest code whose name matches.
    for (unsigned key = kFirstKey; key <= kLastKey; ++key)
        if (equalNoCase(text, KeyName(key))) return static_cast<ShortCut>(key | mods);
    return 0;
}

}  // namespace shellpicker::core
