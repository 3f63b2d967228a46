// The base of every window in our programs.
//
// A Window object owns one HWND. Its window procedure turns each message into a
// TMessage and hands it to the virtual WndProc; exceptions never cross that
// boundary (they go to Application().HandleException). Notifications that
// Windows sends to a parent (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*) are reflected
// to the child's object, so a control handles its own events (CNCommand,
// CNNotify, CNCtlColor).
//
// Making a control: derive from Window, give it a Create(parent, bounds, ...)
// that calls CreateHandle with a system class (BUTTON, SysTreeView32, ... - the
// window is subclassed) or a class registered with RegisterWindowClass, and
// override the reflected notifications it needs:
//
//   class MyTree : public ui::Window {
//   public:
//       void Create(ui::Window& parent, ui::Bounds b) {
//           CreateHandle({WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, b, &parent});
//       }
//   protected:
//       bool CNNotify(NMHDR& n, LRESULT& result) override;  // TVN_..., NM_CUSTOMDRAW
//       void WndProc(ui::TMessage& m) override {            // anything else
//           if (m.Msg == WM_USER + 101) { ...; return; }
//           Window::WndProc(m);
//       }
//   };
//
// Making a form: see ui/Form.h.
#pragma once

#include "ui/Event.h"
#include "ui/Graphics.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

struct Bounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

using TNotifyEvent = Event<void()>;

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const noexcept { return hwnd_; }
    // The object behind one of our windows, or null for any other window.
    static Window* FromHandle(HWND h) noexcept;
    // The same when that object is a T (or derives from one), else null. The shipped
    // programs are built without RTTI: a class looked up this way declares a static
    // Kind and answers IsKind for it.
    template <class T>
    static T* FromHandleAs(HWND h) noexcept {
        return As<T>(FromHandle(h));
    }
    // The object as a T when it is one, else null.
    template <class T>
    static T* As(Window* w) noexcept {
        return w && w->IsKind(&T::Kind) ? static_cast<T*>(w) : nullptr;
    }
    Window* Parent() const noexcept;
    // Every window of ours below `parent`, at any depth, in z-order depth first.
    static std::vector<Window*> ControlsWithin(HWND parent);

    // Bounds are pixels. Create functions take the 96-DPI design figures and
    // scale them to the window's DPI; figures given later go through Scale.
    Bounds GetBounds() const;  // relative to the parent's client area
    void SetBounds(Bounds b);
    // The DPI the window is shown at, and a 96-DPI design figure at that DPI.
    int Dpi() const noexcept { return dpi_; }
    int Scale(int designValue) const noexcept { return ScaleToDpi(designValue, dpi_); }
    Bounds Scale(Bounds design) const noexcept;
    // Moves the window to another DPI: position, size and font scale along.
    // Controls whose content depends on the DPI (pictures, fitted sizes) add to it.
    virtual void ChangeDpi(int dpi);
    int ClientWidth() const;
    int ClientHeight() const;

    std::string Text() const;
    virtual void SetText(std::string_view text);
    bool Enabled() const noexcept;
    void SetEnabled(bool on);
    bool Visible() const noexcept;
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetFocus();
    void Invalidate();
    void Update();
    void BringToFront();
    void SendToBack();
    // The child's identifier, as GetDlgItem finds it.
    void SetId(int id);
    LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);

    // Font: controls take their parent's font when created, at their DPI. A font
    // set before the window is made is made with it (text controls then size
    // themselves once).
    virtual void SetFont(const Font& f);
    HFONT FontHandle() const noexcept { return font_; }
    // Background colour; clDefault (the default) means the parent's.
    void SetColor(TColor c);
    TColor Color() const;  // resolved, never clDefault

    void Destroy() noexcept;

protected:
    struct CreateParams {
        const char* ClassName;
        std::string_view Text;
        DWORD Style;
        DWORD ExStyle;
        Bounds Rect;
        Window* ParentWindow;  // null for a top-level window
        HWND Owner = nullptr;  // top-level windows only
        // A control's size already in pixels (measured in its own font) instead of Rect's.
        SIZE PixelSize{};
    };
    void CreateHandle(const CreateParams& p);
    // The font a control made on this parent gets: its own, set before, or the parent's.
    HFONT FontOn(const Window& parent) const;
    // Registers a window class whose procedure is ours; safe to call again.
    static void RegisterWindowClass(const char* name, UINT classStyle = CS_DBLCLKS, HICON icon = nullptr);

    virtual bool IsKind(const void* /*kind*/) const noexcept { return false; }
    virtual void WndProc(TMessage& m);
    void DefaultHandler(TMessage& m);
    // Notifications reflected from the parent. Return true when handled.
    virtual bool CNCommand(WORD /*code*/) { return false; }
    virtual bool CNNotify(NMHDR& /*n*/, LRESULT& /*result*/) { return false; }
    // Brush for WM_CTLCOLOR*: the default paints with Color().
    virtual HBRUSH CNCtlColor(HDC dc);
    // Called once the HWND is gone (after WM_NCDESTROY).
    virtual void HandleDestroyed() {}
    // For top-level windows, before their handle exists.
    void SetDpi(int dpi) noexcept { dpi_ = dpi; }

    HBRUSH BackgroundBrush() { return brush_.Get(Color()); }
    // The colour set on this window itself (clDefault when it follows its parent).
    TColor OwnColor() const noexcept { return color_; }

private:
    static LRESULT CALLBACK StdWndProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    void Attach(HWND h);

    HWND hwnd_ = nullptr;
    WNDPROC defProc_ = nullptr;  // the subclassed control's own procedure, or DefWindowProc
    HFONT font_ = nullptr;
    const Font* fontSource_ = nullptr;  // what font_ was made from, to remake it at another DPI
    int dpi_ = kDesignDpi;
    TColor color_ = clDefault;
    SolidBrush brush_;
};

}  // namespace ui
