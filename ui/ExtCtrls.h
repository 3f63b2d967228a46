// Painted controls of our own window classes: a container panel, a picture,
// a bevel line or box, and a filled shape.
#pragma once

#include "ui/Window.h"

#include <string>

namespace ui {

// Base of the controls that paint themselves.
class CustomControl : public Window {
public:
    // Set before Create to make the control a window of a system class (STATIC,
    // say) that it paints itself, for programs others find by the class.
    const char* WindowClass = nullptr;

protected:
    // pixelSize: see CreateParams::PixelSize.
    void CreateCustom(const char* className, Window& parent, Bounds b, DWORD style = 0, DWORD exStyle = 0,
                      SIZE pixelSize = {});
    virtual void Paint(HDC /*dc*/, const RECT& /*client*/) {}
    void WndProc(TMessage& m) override;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container for other controls, filled with its colour.
class Panel : public CustomControl {
public:
    void Create(Window& parent, Bounds b, TBevelCut outer = bvNone, SIZE pixelSize = {});

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    TBevelCut outer_ = bvNone;
};

// A picture from the program's resources, drawn at the control's size: a PNG
// picture made for that size (ui/Picture.h), or the icon's image of that size.
class Image : public CustomControl {
public:
    void Create(Window& parent, Bounds b);
    void LoadPictureResource(const char* name);
    void LoadIconResource(const char* name);  // the icon's image closest to the control's size
    bool Empty() const noexcept { return !bitmap_ && !icon_; }
    HGDIOBJ Bitmap() const noexcept { return bitmap_.get(); }
    void ChangeDpi(int dpi) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
    // Answers a static control's questions for its picture.
    void WndProc(TMessage& m) override;

private:
    UniqueGdiObject bitmap_;
    UniqueIcon icon_;
    void Remember(const char* name);
    std::string name_;  // to load it again at another DPI: by name, or by number
    WORD id_ = 0;
};

enum TBevelShape { bsBox, bsTopLine, bsBottomLine };

// A 3-D line or box.
class Bevel : public CustomControl {
public:
    void Create(Window& parent, Bounds b, TBevelShape shape = bsTopLine, TBevelCut style = bvLowered);

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    TBevelShape shape_ = bsTopLine;
    TBevelCut style_ = bvLowered;
};

// A rectangle filled with its colour and outlined with the pen colour.
class Shape : public CustomControl {
public:
    void Create(Window& parent, Bounds b, TColor brush, TColor pen);

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    TColor pen_ = clBlack;
};

}  // namespace ui
