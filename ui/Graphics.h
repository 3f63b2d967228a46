// Colours and fonts as the forms name them.
#pragma once

#include "ui/UniqueHandle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Layouts are designed at 96 DPI; a window shows them at its own DPI.
inline constexpr int kDesignDpi = 96;
// A 96-DPI figure at the given DPI.
inline int ScaleToDpi(int value, int dpi) noexcept {
    return dpi == kDesignDpi ? value : ::MulDiv(value, dpi, kDesignDpi);
}
// The DPI new top-level windows start at (the system's; 96 for programs the
// system scales itself).
int SystemDpi() noexcept;
// The DPI a window is shown at: its monitor's where the system scales per
// monitor, else the system's.
int WindowDpi(HWND h) noexcept;

// The resource name of a bitmap drawn for a DPI. Bitmaps drawn for each scale
// (small glyphs, which a smaller copy would blur) come as NAME for 96 DPI and
// NAME_125, NAME_150, NAME_200 for those display scales; the smallest one at
// least as large as the scale is taken, else the largest there is.
std::string PictureName(const char* name, LPCSTR type, int dpi);

// A font by face name and character height in pixels at 96 DPI (the "Height"
// of a form definition, not the point size), so layouts keep their proportions:
// at other DPIs the height is scaled with the layout.
class Font {
public:
    Font(std::string_view face, int pixelHeight, bool bold = false);
    // The font at a DPI, made on first use and kept while the Font lives.
    HFONT Handle(int dpi) const;

private:
    HFONT Make(int dpi) const;
    std::string face_;
    int pixelHeight_;
    bool bold_;
    mutable std::vector<std::pair<int, UniqueGdiObject>> fonts_;  // by DPI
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
