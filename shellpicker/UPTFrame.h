// A windowless control that paints a one-line caption inside one of eleven
// frame styles on its parent's surface. The parent calls PaintOn from its
// WM_PAINT; the frame invalidates the parent when it changes.
#pragma once

#include "ui/Event.h"
#include "ui/Graphics.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace shellpicker {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TPTFrameStyle {
    ptfsNone,
    ptfsGroup,
    ptfsLowered,
    ptfsRaised,
    ptfsDint,
    ptfsBump,
    ptfsSingle,
    ptfsHorzLine,
    ptfsHorzEdge,
    ptfsVertLine,
    ptfsVertEdge
};

using ui::clBtnFace;
using ui::TColor;
// No colour: the frame leaves its background alone.
inline constexpr TColor clNone = 0x1FFFFFFF;

class TPTCustomFrame;
using TPTFramePaintEvent = ui::Event<void(TPTCustomFrame& sender, HDC canvas)>;

class TPTCustomFrame {
public:
    TPTCustomFrame();
    virtual ~TPTCustomFrame();
    TPTCustomFrame(const TPTCustomFrame&) = delete;
    TPTCustomFrame& operator=(const TPTCustomFrame&) = delete;

    // The window the frame paints on; bounds are in its client coordinates.
    void SetParent(HWND parent);
    HWND Parent() const { return parent_; }
    void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return bounds_; }
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.right - bounds_.left; }
    int Height() const { return bounds_.bottom - bounds_.top; }
    void SetWidth(int w) { SetBounds(Left(), Top(), w, Height()); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    int FrameSpace() const { return frameSpace_; }
    void SetFrameSpace(int space);
    TPTFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TPTFrameStyle style);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // Not owned; none means the parent's font (or the GUI default font).
    HFONT Font() const { return font_; }
    void SetFont(HFONT f);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);

    TPTFramePaintEvent OnPaint;

    // Paints the frame into a device context whose origin is the frame's top-left.
    void Paint(HDC dc);
    // Paints into the parent's device context at the frame's bounds, clipped to them.
    void PaintOn(HDC parentDc);

    // Repaints the whole control.
    void Invalidate();
    // Invalidates the area inside the frame lines on the parent, without erasing.
    void InvalidateInner();
    // Widths of the frame lines on each side for a style.
    static RECT Border(TPTFrameStyle style);

private:
    void DrawFrame(HDC dc, const RECT& r);
    void DrawGroup(HDC dc, const RECT& r);
    HFONT EffectiveFont() const;

    HWND parent_ = nullptr;
    RECT bounds_{0, 0, 64, 48};
    TAlignment alignment_ = taCenter;
    bool defaultDrawing_ = true;
    int frameSpace_ = 2;
    TPTFrameStyle frameStyle_ = ptfsLowered;
    std::string caption_;
    TColor color_ = clBtnFace;
    HFONT font_ = nullptr;
    bool enabled_ = true;
    bool visible_ = true;
};

// Publishes the frame's properties; adds no behaviour.
class TPTFrame : public TPTCustomFrame {};

}  // namespace shellpicker
