#include "ui/Graphics.h"
#include "common/error.h"

#include <string>

namespace ui {

COLORREF ColorToRGB(TColor c) noexcept {
    if (IsSystemColor(c)) return ::GetSysColor(static_cast<int>(c & ~kSystemColorFlag));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

Font::Font(std::string_view face, int pixelHeight, bool bold) {
    LOGFONTA lf{};
    lf.lfHeight = -pixelHeight;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    font_.reset(::CreateFontIndirectA(&lf));
    if (!font_) throw karvelo::Error("Cannot create font " + std::string(face));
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
