/*
 * Paints a windowless frame control onto its parent's client area. Every setter stores its value
 * and invalidates part of the parent. The parent's WM_PAINT then calls PaintOn, which shifts the
 * origin and clip to the bounds. Paint fills the background, then either DrawGroup or DrawFrame
 * with the caption and OnPaint. Pen helpers declare the pen before its selection guard so the old
 * pen is restored before the new one is freed.
 */
#include "shellpicker/UPTFrame.h"

#include "ui/Guards.h"
#include "ui/UniqueHandle.h"

#include <initializer_list>
#include <vector>

namespace shellpicker {

namespace {

// One-pixel polyline; by the platform's rule its last point is not drawn.
void polyline(HDC dc, int sysColor, std::initializer_list<POINT> pts) {
    ui::UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(sysColor)));
    ui::SelectObjectGuard sel(dc, pen.get());
    std::vector<POINT> v(pts);
    ::Polyline(dc, v.data(), static_cast<int>(v.size()));
}

// Outline of the rectangle (l,t)-(r,b), right and bottom exclusive.
void outline(HDC dc, int sysColor, int l, int t, int r, int b) {
    ui::UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(sysColor)));
    ui::SelectObjectGuard selPen(dc, pen.get());
    // The null brush makes Rectangle draw only the outline, without filling the inside.
    ui::SelectObjectGuard selBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, l, t, r, b);
}

constexpr int shadow = COLOR_BTNSHADOW, highlight = COLOR_BTNHIGHLIGHT, dark = COLOR_3DDKSHADOW, face = COLOR_BTNFACE,
              frame = COLOR_WINDOWFRAME;

void drawText(HDC dc, const std::string& text, RECT box, UINT format) {
    std::string buf = text;  // DrawTextEx takes a writable buffer
    ::DrawTextExA(dc, buf.data(), static_cast<int>(buf.size()), &box, format, nullptr);
}

}  // namespace

TPTCustomFrame::TPTCustomFrame() = default;
TPTCustomFrame::~TPTCustomFrame() = default;

// Invalidates the old parent before the switch and the new one after it, so both repaint.
void TPTCustomFrame::SetParent(HWND parent) {
    Invalidate();
    parent_ = parent;
    Invalidate();
}

// The old area is invalidated with erase so the parent's background covers where the frame was.
// The new area is invalidated without erase. SetBounds(10, 10, 100, 20) gives {10, 10, 110, 30}.
void TPTCustomFrame::SetBounds(int left, int top, int width, int height) {
    RECT next{left, top, left + width, top + height};
    if (::EqualRect(&next, &bounds_)) return;
    if (parent_ && ::IsWindow(parent_)) ::InvalidateRect(parent_, &bounds_, TRUE);
    bounds_ = next;
    Invalidate();
}

void TPTCustomFrame::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}
void TPTCustomFrame::SetFrameSpace(int space) {
    frameSpace_ = space;
    Invalidate();
}
void TPTCustomFrame::SetFrameStyle(TPTFrameStyle style) {
    frameStyle_ = style;
    Invalidate();
}
void TPTCustomFrame::SetDefaultDrawing(bool on) {
    defaultDrawing_ = on;
    Invalidate();
}
void TPTCustomFrame::SetColor(TColor c) {
    color_ = c;
    Invalidate();
}
void TPTCustomFrame::SetFont(HFONT f) {
    font_ = f;
    Invalidate();
}
void TPTCustomFrame::SetEnabled(bool on) {
    enabled_ = on;
    Invalidate();
}

// Erases the parent's area: once hidden, PaintOn draws nothing, so only the parent's background
// fills it.
void TPTCustomFrame::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    if (parent_ && ::IsWindow(parent_)) ::InvalidateRect(parent_, &bounds_, TRUE);
}

// Only the text changed: leave the frame lines alone.
void TPTCustomFrame::SetCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    InvalidateInner();
}

void TPTCustomFrame::Invalidate() {
    if (parent_ && ::IsWindow(parent_)) ::InvalidateRect(parent_, &bounds_, FALSE);
}

// The widths match the lines DrawFrame draws. Group and None fall to the default of zero.
RECT TPTCustomFrame::Border(TPTFrameStyle style) {
    switch (style) {
    case ptfsLowered:
    case ptfsRaised: return {2, 2, 2, 2};
    case ptfsDint:
    case ptfsBump:
    case ptfsSingle: return {1, 1, 1, 1};
    case ptfsHorzLine: return {0, 2, 0, 0};
    case ptfsHorzEdge: return {0, 2, 0, 2};
    case ptfsVertLine: return {2, 0, 0, 0};
    case ptfsVertEdge: return {2, 0, 2, 0};
    default: return {0, 0, 0, 0};
    }
}

// With bounds {10, 10, 110, 40} and ptfsLowered, the rectangle invalidated is {12, 12, 108, 38}.
void TPTCustomFrame::InvalidateInner() {
    if (!parent_ || !::IsWindow(parent_)) return;
    RECT b = Border(frameStyle_);
    RECT r{bounds_.left + b.left, bounds_.top + b.top, bounds_.right - b.right, bounds_.bottom - b.bottom};
    ::InvalidateRect(parent_, &r, FALSE);
}

// Tries its own font first, then the parent's WM_GETFONT, then the stock GUI font.
HFONT TPTCustomFrame::EffectiveFont() const {
    if (font_) return font_;
    if (parent_ && ::IsWindow(parent_)) {
        if (auto f = reinterpret_cast<HFONT>(::SendMessageA(parent_, WM_GETFONT, 0, 0))) return f;
    }
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// SaveDC and RestoreDC undo the clip and origin changes, so the parent's later drawing is
// unaffected. The origin shift lets Paint use coordinates starting at 0,0.
void TPTCustomFrame::PaintOn(HDC parentDc) {
    if (!visible_) return;
    int saved = ::SaveDC(parentDc);
    ::IntersectClipRect(parentDc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    ::OffsetViewportOrgEx(parentDc, bounds_.left, bounds_.top, nullptr);
    Paint(parentDc);
    ::RestoreDC(parentDc, saved);
}

void TPTCustomFrame::Paint(HDC dc) {
    RECT client{0, 0, Width(), Height()};
    ui::UniqueGdiObject brush;
    // With clNone nothing is filled. With defaultDrawing_ off the colour is also left unpainted.
    if (color_ != clNone) {
        brush.reset(::CreateSolidBrush(ui::ColorToRGB(color_)));
        if (defaultDrawing_) ::FillRect(dc, &client, static_cast<HBRUSH>(brush.get()));
    }
    int oldBkMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ui::SelectObjectGuard selFont(dc, EffectiveFont());

    // Here right and bottom are the last pixel, not one past it: a 64-wide frame gives R = 63.
    RECT r{0, 0, client.right - 1, client.bottom - 1};
    if (frameStyle_ == ptfsGroup) {
        DrawGroup(dc, r);
    } else {
        DrawFrame(dc, r);
        if (defaultDrawing_) {
            // The frame space insets the caption only horizontally.
            r.left += frameSpace_;
            r.right -= frameSpace_;
            UINT align = alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
            drawText(dc, caption_, r, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
        // OnPaint runs after the default drawing, with the frame-local device context.
        if (OnPaint) OnPaint(*this, dc);
    }
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldBkMode);
}

void TPTCustomFrame::DrawFrame(HDC dc, const RECT& r) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    switch (frameStyle_) {
    case ptfsLowered:
        // Outer top-left is shadow and inner top-left is dark. Inner bottom-right is face and
        // outer bottom-right is highlight. Because each end point is dropped, the lines meet
        // without overlapping.
        polyline(dc, shadow, {{L, B - 1}, {L, T}, {R, T}});
        polyline(dc, dark, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 1, T + 1}});
        polyline(dc, face, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}});
        polyline(dc, highlight, {{L, B}, {R, B}, {R, T - 1}});
        break;
    case ptfsRaised:
        polyline(dc, highlight, {{L, B - 1}, {L, T}, {R, T}});
        polyline(dc, face, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 1, T + 1}});
        polyline(dc, shadow, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}});
        polyline(dc, dark, {{L, B}, {R, B}, {R, T - 1}});
        break;
    case ptfsDint:
        polyline(dc, shadow, {{L, B - 1}, {L, T}, {R, T}});
        polyline(dc, highlight, {{L, B}, {R, B}, {R, T - 1}});
        break;
    case ptfsBump:
        polyline(dc, highlight, {{L, B - 1}, {L, T}, {R, T}});
        polyline(dc, shadow, {{L, B}, {R, B}, {R, T - 1}});
        break;
    // Rectangle excludes its right and bottom edges, hence R + 1 and B + 1.
    case ptfsSingle: outline(dc, frame, L, T, R + 1, B + 1); break;
    case ptfsHorzLine:
        // Ending at R + 1 makes the dropped last point fall past the edge, so pixel R is drawn.
        polyline(dc, shadow, {{L, T}, {R + 1, T}});
        polyline(dc, highlight, {{L, T + 1}, {R + 1, T + 1}});
        break;
    case ptfsHorzEdge:
        polyline(dc, shadow, {{L, T}, {R + 1, T}});
        polyline(dc, shadow, {{L, B - 1}, {R + 1, B - 1}});
        polyline(dc, highlight, {{L, T + 1}, {R + 1, T + 1}});
        polyline(dc, highlight, {{L, B}, {R + 1, B}});
        break;
    case ptfsVertLine:
        polyline(dc, shadow, {{L, T}, {L, B + 1}});
        polyline(dc, highlight, {{L + 1, T}, {L + 1, B + 1}});
        break;
    case ptfsVertEdge:
        polyline(dc, shadow, {{L, T}, {L, B + 1}});
        polyline(dc, shadow, {{R - 1, T}, {R - 1, B + 1}});
        polyline(dc, highlight, {{L + 1, T}, {L + 1, B + 1}});
        polyline(dc, highlight, {{R, T}, {R, B + 1}});
        break;
    case ptfsNone:
    case ptfsGroup: break;
    }
}

// The group frame draws its own caption; no default caption, no OnPaint.
void TPTCustomFrame::DrawGroup(HDC dc, const RECT& r) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Without a colour the group falls back to the button face, so its caption background matches.
    COLORREF back = ui::ColorToRGB(color_ == clNone ? clBtnFace : color_);
    {
        ui::UniqueGdiObject brush(::CreateSolidBrush(back));
        RECT all{L, T, R + 1, B + 1};
        ::FillRect(dc, &all, static_cast<HBRUSH>(brush.get()));
    }
    // With no caption the lines sit near the top. Otherwise h is the height of "0" in the selected
    // font, so the lines run through the caption's middle. For h = 16, g = 8: the highlight
    // outline starts at T + 8 and the shadow one at T + 7, one pixel apart.
    int h = 2;
    if (!caption_.empty()) {
        SIZE sz{};
        ::GetTextExtentPoint32A(dc, "0", 1, &sz);
        h = sz.cy;
    }
    const int g = h / 2;
    outline(dc, highlight, L + 1, T + g, R + 1, B + 1);
    outline(dc, shadow, L, T + g - 1, R, B);
    if (caption_.empty()) return;

    // The caption box starts 8 pixels in and is h tall. Its opaque background covers the lines
    // behind the text.
    RECT box{L + 8, T, R - 9, T + h};
    const UINT format = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS;
    ::SetBkColor(dc, back);
    if (enabled_) {
        ::SetBkMode(dc, OPAQUE);
        drawText(dc, caption_, box, format);
    } else {
        ::SetBkMode(dc, OPAQUE);
        ::SetTextColor(dc, ::GetSysColor(highlight));
        // Disabled text is a highlight copy offset by one pixel, drawn opaque, with the shadow
        // text drawn transparently over it.
        RECT moved = box;
        ::OffsetRect(&moved, 1, 1);
        drawText(dc, caption_, moved, format);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(shadow));
        drawText(dc, caption_, box, format);
    }
}

}  // namespace shellpicker
