/*
 * Gives the self-painted controls their window and drawing. CustomControl makes a window of the
 * class named in WindowClass, or else of the class given, and its WndProc sends erasing, painting
 * and a memo's Tab to the right place, with Paint as the hook each subclass overrides. Panel,
 * Bevel and Shape store how they draw before CreateCustom makes the window. Image keeps the name
 * or number of the resource it last loaded, so a DPI change can load it again at the control's new
 * size.
 */
#include "ui/ExtCtrls.h"

#include "ui/Guards.h"
#include "ui/Picture.h"
#include "common/error.h"

#include <string>

namespace ui {

void CustomControl::CreateCustom(const char* className, Window& parent, Bounds b, DWORD style, DWORD exStyle,
                                 SIZE pixelSize) {
    // A class set in WindowClass wins over the name the subclass passes in.
    if (WindowClass) className = WindowClass;
    RegisterWindowClass(className);  // a system class is subclassed instead
    CreateHandle(
        {className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, exStyle, b, &parent, nullptr, pixelSize});
}

void CustomControl::WndProc(TMessage& m) {
    // The whole client area is filled with the control's background brush. A result of 1 reports
    // the background as erased.
    if (m.Msg == WM_ERASEBKGND) {  // whatever the class would erase with
        RECT r;
        ::GetClientRect(Handle(), &r);
        ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, BackgroundBrush());
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_PAINT) {
        PaintDC dc(Handle());
        RECT r;
        ::GetClientRect(Handle(), &r);
        // Paint always gets the full client rectangle, not only the part that needs painting.
        Paint(dc.get(), r);
        return;
    }
    if (m.Msg == WM_NEXTDLGCTL) {  // a memo's Tab, for the form to move the focus
        // The message is passed to the parent window, so nested containers hand it up until the
        // form moves the focus.
        m.Result = ::SendMessageA(::GetParent(Handle()), m.Msg, m.WParam, m.LParam);
        return;
    }
    Window::WndProc(m);
}

// Panel

void Panel::Create(Window& parent, Bounds b, TBevelCut outer, SIZE pixelSize) {
    outer_ = outer;
    CreateCustom("UiPanel", parent, b, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, pixelSize);
}

void Panel::Paint(HDC dc, const RECT& client) {
    // The background brush has already filled the panel, so bvNone draws nothing more.
    if (outer_ == bvNone) return;
    RECT r = client;
    ::DrawEdge(dc, &r, outer_ == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
}

// Image

namespace {

// A resource name, or its number for a name made by MAKEINTRESOURCE.
std::string ResourceName(const char* name) {
    // For example, MAKEINTRESOURCE(101) is shown as "#101" in the error message.
    return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name;
}

}  // namespace

void Image::Create(Window& parent, Bounds b) { CreateCustom("UiImage", parent, b); }

void Image::LoadPictureResource(const char* name) {
    // The picture is made for the client size at this moment, so another size means loading it
    // again.
    bitmap_ = LoadPngPicture(name, ClientWidth(), ClientHeight());
    // Remember runs only after a successful load, so a failed load leaves the last remembered name
    // in place.
    Remember(name);
    Invalidate();
}

void Image::LoadIconResource(const char* name) {
    icon_.reset(static_cast<HICON>(
        ::LoadImageA(::GetModuleHandleA(nullptr), name, IMAGE_ICON, ClientWidth(), ClientHeight(), 0)));
    if (!icon_) throw karvelo::Error("Resource " + ResourceName(name) + " not found");
    Remember(name);
    Invalidate();
}

void Image::Remember(const char* name) {
    // A numbered resource keeps only its number and clears name_. A named one keeps id_ at 0.
    id_ = IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
    name_ = id_ ? std::string() : std::string(name);
}

void Image::ChangeDpi(int dpi) {
    CustomControl::ChangeDpi(dpi);
    if (name_.empty() && !id_) return;
    // This copy is needed because the reload calls Remember, which reassigns name_ and would
    // invalidate a pointer into it.
    const std::string name = name_;
    const char* resource = id_ ? MAKEINTRESOURCEA(id_) : name.c_str();
    // The kind that is loaded now decides which loader runs, at the size set by the base
    // ChangeDpi.
    icon_ ? LoadIconResource(resource) : LoadPictureResource(resource);
}

void Image::Paint(HDC dc, const RECT& client) {
    if (icon_) {
        ::DrawIconEx(dc, 0, 0, icon_.get(), client.right, client.bottom, 0, nullptr, DI_NORMAL);
    } else if (bitmap_) {
        BITMAP bm{};
        ::GetObjectA(bitmap_.get(), sizeof bm, &bm);
        UniqueDc mem(::CreateCompatibleDC(dc));
        SelectObjectGuard select(mem.get(), bitmap_.get());
        ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, 0, 0, client.right, client.bottom, mem.get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
}

void Image::WndProc(TMessage& m) {
    // These messages are answered as a static control would answer them, so programs that query a
    // STATIC-class control get its picture.
    if (m.Msg == STM_GETICON || (m.Msg == STM_GETIMAGE && m.WParam == IMAGE_ICON)) {
        m.Result = reinterpret_cast<LRESULT>(icon_.get());
        return;
    }
    if (m.Msg == STM_GETIMAGE && m.WParam == IMAGE_BITMAP) {
        m.Result = reinterpret_cast<LRESULT>(bitmap_.get());
        return;
    }
    CustomControl::WndProc(m);
}

// Bevel

void Bevel::Create(Window& parent, Bounds b, TBevelShape shape, TBevelCut style) {
    shape_ = shape;
    style_ = style;
    CreateCustom("UiBevel", parent, b);
}

void Bevel::Paint(HDC dc, const RECT& client) {
    RECT r = client;
    if (shape_ == bsBox) {
        ::DrawEdge(dc, &r, style_ == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        return;
    }
    // A line is two pixel rows: shadow over highlight when lowered, highlight over
    // shadow when raised.
    int top = shape_ == bsTopLine ? r.top : r.bottom - 2;
    RECT upper{r.left, top, r.right, top + 1}, lower{r.left, top + 1, r.right, top + 2};
    bool raised = style_ == bvRaised;
    ::FillRect(dc, &upper, ::GetSysColorBrush(raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    ::FillRect(dc, &lower, ::GetSysColorBrush(raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
}

// Shape

void Shape::Create(Window& parent, Bounds b, TColor brush, TColor pen) {
    SetColor(brush);
    pen_ = pen;
    CreateCustom("UiShape", parent, b);
}

void Shape::Paint(HDC dc, const RECT& client) {
    // The guards are destroyed before pen, so the pen is deselected before it is deleted.
    UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, ColorToRGB(pen_)));
    SelectObjectGuard selectPen(dc, pen.get());
    SelectObjectGuard selectBrush(dc, BackgroundBrush());
    ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
}

}  // namespace ui
