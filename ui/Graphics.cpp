/*
 * Resolves colours to RGB, finds the DPI a window is shown at, chooses a bitmap resource for a
 * DPI, and caches GDI fonts per DPI and a brush per colour.
 */
#include "ui/Graphics.h"
#include "common/error.h"

#include <string>

namespace ui {

COLORREF ColorToRGB(TColor c) noexcept {
    // A system colour resolves through GetSysColor on the index below the flag; anything else
    // keeps its low 24 bits.
    if (IsSystemColor(c)) return ::GetSysColor(static_cast<int>(c & ~kSystemColorFlag));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

int SystemDpi() noexcept {
    // Measured once; with no screen DC or no positive reading it is 96.
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        int d = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen) ::ReleaseDC(nullptr, screen);
        return d > 0 ? d : kDesignDpi;
    }();
    return dpi;
}

int WindowDpi(HWND h) noexcept {
    // Only systems that scale per monitor have it; user32 is loaded in every GUI program.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    UINT dpi = getDpiForWindow && h ? getDpiForWindow(h) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

std::string PictureName(const char* name, LPCSTR type, int dpi) {
    // Example: dpi 144 gives percent 150; with NAME_125 and NAME_150 present, 125 is taken and
    // passed over, then 150 is taken and ends the loop. With only NAME_125 present, the search
    // ends with it.
    if (dpi <= kDesignDpi) return name;
    const int percent = ::MulDiv(dpi, 100, kDesignDpi);
    std::string best = name;
    for (int scale : {125, 150, 200}) {
        std::string scaled = std::string(name) + "_" + std::to_string(scale);
        if (!::FindResourceA(::GetModuleHandleA(nullptr), scaled.c_str(), type)) continue;
        best = scaled;
        if (scale >= percent) break;
    }
    return best;
}

Font::Font(std::string_view face, int pixelHeight, bool bold) : face_(face), pixelHeight_(pixelHeight), bold_(bold) {
    // The font at the system DPI is made at once, so a bad face throws here rather than at first
    // use.
    fonts_.emplace_back(SystemDpi(), UniqueGdiObject(Make(SystemDpi())));
}

HFONT Font::Make(int dpi) const {
    LOGFONTA lf{};
    // A negative height asks GDI for the character height, not the cell height.
    lf.lfHeight = -ScaleToDpi(pixelHeight_, dpi);
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    face_.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    HFONT f = ::CreateFontIndirectA(&lf);
    if (!f) throw karvelo::Error("Cannot create font " + std::string(face_));
    return f;
}

HFONT Font::Handle(int dpi) const {
    for (auto& [d, f] : fonts_)
        if (d == dpi) return static_cast<HFONT>(f.get());
    fonts_.emplace_back(dpi, UniqueGdiObject(Make(dpi)));
    return static_cast<HFONT>(fonts_.back().second.get());
}

HBRUSH SolidBrush::Get(TColor c) {
    COLORREF rgb = ColorToRGB(c);
    if (!brush_ || rgb != rgb_) {
        brush_.reset(::CreateSolidBrush(rgb));
        rgb_ = rgb;
    }
    return static_cast<HBRUSH>(brush_.get());
}

}  // namespace ui
