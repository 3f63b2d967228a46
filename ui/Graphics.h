// Colours and fonts as the forms name them.
#pragma once

#include "ui/UniqueHandle.h"

#include <cstdint>
#include <string_view>

namespace ui {

// An RGB colour, or a system colour (high bit set, low byte = COLOR_xxx index),
// or clDefault: "whatever my parent uses".
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
// A system colour: the flag with a COLOR_* index below it.
inline constexpr TColor kSystemColorFlag = 0x80000000u;
constexpr bool IsSystemColor(TColor c) noexcept { return (c & kSystemColorFlag) != 0; }
inline constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
inline constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
inline constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
inline constexpr TColor clDefault = 0x20000000u;

COLORREF ColorToRGB(TColor c) noexcept;

// A font by face name and character height in pixels (the "Height" of a form
// definition, not the point size), so layouts do not move with the system DPI.
class Font {
public:
    Font(std::string_view face, int pixelHeight, bool bold = false);
    HFONT Handle() const noexcept { return static_cast<HFONT>(font_.get()); }
private:
    UniqueGdiObject font_;
};

// A solid brush that follows its colour; recreated only when the colour changes.
class SolidBrush {
public:
    HBRUSH Get(TColor c);
private:
    UniqueGdiObject brush_;
    COLORREF rgb_ = CLR_INVALID;
};

}  // namespace ui
