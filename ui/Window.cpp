/*
 * Ties a Window object to its HWND through the GWLP_USERDATA slot and a window property, and
 * routes every message through one procedure, StdWndProc, to the virtual WndProc, reflecting
 * parent notifications to the child's object. CreateHandle either lets WM_NCCREATE attach the
 * object or attaches and subclasses it after creation. WM_NCDESTROY detaches the object and clears
 * hwnd_. The geometry, DPI, font and colour helpers act on hwnd_ and consult the parent window.
 */
#include "ui/Window.h"

#include "ui/Application.h"
#include "common/error.h"

#include <exception>
#include <vector>

namespace ui {

namespace {

// Marks windows whose GWLP_USERDATA is a Window*: other code may use that slot.
constexpr const char* kOwnerProp = "ui.Window";

HINSTANCE Instance() noexcept { return ::GetModuleHandleA(nullptr); }

}  // namespace

// By the time the base destructor runs, the derived parts are gone, so the messages of this
// DestroyWindow reach only Window::WndProc.
Window::~Window() { Destroy(); }

void Window::Destroy() noexcept {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

Window* Window::FromHandle(HWND h) noexcept {
    // Windows of other processes hold other processes' pointers, even when they run this program.
    DWORD process = 0;
    if (!h || !::GetWindowThreadProcessId(h, &process) || process != ::GetCurrentProcessId()) return nullptr;
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!self) return nullptr;
    // Our own procedure in the window says it is one of ours. The mark is asked only
    // where another procedure was put over ours or the window is not ours: under Wine,
    // every question about a property is a round trip to the window server.
    if (::GetWindowLongPtrA(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&StdWndProc)) return self;
    return ::GetPropA(h, kOwnerProp) ? self : nullptr;
}

namespace {
struct ControlSearch {
    std::vector<Window*> found;
    std::exception_ptr failure;  // carried past the system's frames
};

// Exceptions must not unwind through EnumChildWindows: the first one is stored, and returning
// FALSE stops the enumeration.
BOOL CALLBACK CollectControl(HWND h, LPARAM l) {
    auto* search = reinterpret_cast<ControlSearch*>(l);
    try {
        if (Window* w = Window::FromHandle(h)) search->found.push_back(w);
    } catch (...) {
        search->failure = std::current_exception();
        return FALSE;
    }
    return TRUE;
}
}  // namespace

std::vector<Window*> Window::ControlsWithin(HWND parent) {
    ControlSearch search;
    ::EnumChildWindows(parent, CollectControl, reinterpret_cast<LPARAM>(&search));
    if (search.failure) std::rethrow_exception(search.failure);
    return std::move(search.found);
}

Window* Window::Parent() const noexcept {
    // An owned top-level window has an owner, which GetParent also returns; without WS_CHILD it
    // has no Parent.
    if (!hwnd_ || !(::GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD)) return nullptr;
    return FromHandle(::GetParent(hwnd_));
}

void Window::RegisterWindowClass(const char* name, UINT classStyle, HICON icon) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // An already registered class is kept as it is, whatever style or icon this call asks for.
    if (::GetClassInfoExA(Instance(), name, &wc)) return;
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = StdWndProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (!::RegisterClassExA(&wc)) throw karvelo::Error(std::string("Cannot register window class ") + name);
}

void Window::CreateHandle(const CreateParams& p) {
    if (hwnd_) throw karvelo::Error("window created twice");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // When the class already runs StdWndProc, `this` goes in as the creation parameter and
    // WM_NCCREATE attaches the object. Other classes are attached and subclassed after
    // CreateWindowExA returns, so messages sent during creation bypass the object.
    bool own = ::GetClassInfoExA(Instance(), p.ClassName, &wc) && wc.lpfnWndProc == StdWndProc;
    HWND parent = p.ParentWindow ? p.ParentWindow->Handle() : p.Owner;
    // Child identifiers come from one counter shared by all windows: 100, 101 and so on, in
    // creation order. A top-level window passes null, because its menu slot holds a menu.
    static int nextId = 100;
    HMENU id = p.ParentWindow ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr;
    std::string text(p.Text);
    // A control lives at its parent's DPI; a top-level window brings its own (set before).
    if (p.ParentWindow) dpi_ = p.ParentWindow->dpi_;
    Bounds r = p.ParentWindow ? Scale(p.Rect) : p.Rect;
    // Either figure above zero replaces both: cx 120 with cy 0 gives a height of 0.
    if (p.PixelSize.cx > 0 || p.PixelSize.cy > 0) {
        r.Width = p.PixelSize.cx;
        r.Height = p.PixelSize.cy;
    }
    HWND h = ::CreateWindowExA(p.ExStyle, p.ClassName, text.c_str(), p.Style, r.Left, r.Top, r.Width, r.Height, parent,
                               id, Instance(), own ? this : nullptr);
    if (!h) throw karvelo::Error(std::string("Cannot create window of class ") + p.ClassName);
    if (!own) {
        Attach(h);
        // Attach set defProc_ to DefWindowProcA; the control's previous procedure now replaces it,
        // and DefaultHandler chains to that procedure.
        defProc_ =
            reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StdWndProc)));
    }
    if (p.ParentWindow) {
        font_ = FontOn(*p.ParentWindow);
        // A font set before creation wins. Otherwise the child follows its parent's source, so
        // ChangeDpi can remake the font.
        if (!fontSource_) fontSource_ = p.ParentWindow->fontSource_;
        if (font_) ::SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
}

HFONT Window::FontOn(const Window& parent) const {
    const Font* source = fontSource_ ? fontSource_ : parent.fontSource_;
    return source ? source->Handle(parent.dpi_) : parent.font_;
}

void Window::Attach(HWND h) {
    hwnd_ = h;
    defProc_ = ::DefWindowProcA;
    ::SetPropA(h, kOwnerProp, reinterpret_cast<HANDLE>(1));
    ::SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK Window::StdWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
        if (auto* self = static_cast<Window*>(cs->lpCreateParams)) self->Attach(h);
    }
    // A window that calls this procedure is one of ours from WM_NCCREATE (own
    // classes) or from its subclassing on; before, its slot is still zero. Asking
    // for the mark (a round trip to the window server on some systems) is only
    // needed for windows of unknown origin.
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!self) return ::DefWindowProcA(h, msg, w, l);
    TMessage m{msg, w, l, 0};
    try {
        self->WndProc(m);
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
    // WM_NCDESTROY is the last message. Once WndProc has run, FromHandle stops finding the object,
    // and hwnd_ is cleared before HandleDestroyed runs.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        ::RemovePropA(h, kOwnerProp);
        self->hwnd_ = nullptr;
        try {
            self->HandleDestroyed();
        } catch (...) {
            Application().HandleException(std::current_exception());
        }
    }
    return m.Result;
}

void Window::DefaultHandler(TMessage& m) { m.Result = ::CallWindowProcA(defProc_, hwnd_, m.Msg, m.WParam, m.LParam); }

void Window::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_COMMAND:
        // lParam is zero for menus and accelerators, so those stay with this window. Otherwise the
        // child's CNCommand gets the notification code from HIWORD(wParam).
        if (Window* c = FromHandle(reinterpret_cast<HWND>(m.LParam)); c && c->CNCommand(HIWORD(m.WParam))) {
            m.Result = 0;
            return;
        }
        break;
    case WM_NOTIFY: {
        auto* n = reinterpret_cast<NMHDR*>(m.LParam);
        LRESULT r = 0;
        // A notification sent by this window itself is not reflected back to its own CNNotify.
        if (Window* c = FromHandle(n->hwndFrom); c && c != this && c->CNNotify(*n, r)) {
            m.Result = r;
            return;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        // lParam is the control that asks and wParam is its DC; a null brush falls back to the
        // default handling.
        if (Window* c = FromHandle(reinterpret_cast<HWND>(m.LParam))) {
            if (HBRUSH b = c->CNCtlColor(reinterpret_cast<HDC>(m.WParam))) {
                m.Result = reinterpret_cast<LRESULT>(b);
                return;
            }
        }
        break;
    case WM_GETFONT:
        // Only windows of our own classes, whose default procedure is DefWindowProcA, answer from
        // font_ and paint Color(); subclassed controls keep their own handling.
        if (defProc_ == ::DefWindowProcA) {
            m.Result = reinterpret_cast<LRESULT>(font_);
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (defProc_ == ::DefWindowProcA) {
            RECT r;
            ::GetClientRect(hwnd_, &r);
            ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, BackgroundBrush());
            m.Result = 1;
            return;
        }
        break;
    }
    DefaultHandler(m);
}

HBRUSH Window::CNCtlColor(HDC dc) {
    ::SetBkColor(dc, ColorToRGB(Color()));
    return BackgroundBrush();
}

Bounds Window::GetBounds() const {
    RECT r;
    ::GetWindowRect(hwnd_, &r);
    // Children are reported relative to their parent's client area and top-level windows in screen
    // coordinates; the RECT is mapped as two POINTs.
    if (HWND p = (::GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd_) : nullptr)
        ::MapWindowPoints(HWND_DESKTOP, p, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Bounds Window::Scale(Bounds d) const noexcept {
    if (dpi_ == kDesignDpi) return d;
    return {Scale(d.Left), Scale(d.Top), Scale(d.Width), Scale(d.Height)};
}

void Window::ChangeDpi(int dpi) {
    if (dpi == dpi_) return;
    const int old = dpi_;
    dpi_ = dpi;
    // Only children are moved, by the ratio of the DPIs. For example, Left 10 going from 96 to 144
    // DPI becomes MulDiv(10, 144, 96) = 15. A top-level window's bounds are not changed here.
    if (Parent()) {
        Bounds b = GetBounds();
        auto at = [&](int v) { return ::MulDiv(v, dpi, old); };
        SetBounds({at(b.Left), at(b.Top), at(b.Width), at(b.Height)});
    }
    if (fontSource_) SetFont(*fontSource_);
}

void Window::SetBounds(Bounds b) {
    ::SetWindowPos(hwnd_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Window::ClientWidth() const {
    RECT r;
    ::GetClientRect(hwnd_, &r);
    // The client rectangle's left and top are always 0, so right and bottom are the width and
    // height.
    return r.right;
}

int Window::ClientHeight() const {
    RECT r;
    ::GetClientRect(hwnd_, &r);
    return r.bottom;
}

std::string Window::Text() const {
    // One more character for the terminating null; the copied count then trims the string, since
    // the reported length may exceed what is copied.
    std::string s(static_cast<size_t>(::GetWindowTextLengthA(hwnd_)) + 1, '\0');
    s.resize(static_cast<size_t>(::GetWindowTextA(hwnd_, s.data(), static_cast<int>(s.size()))));
    return s;
}

void Window::SetText(std::string_view text) {
    std::string s(text);
    ::SetWindowTextA(hwnd_, s.c_str());
}

bool Window::Enabled() const noexcept { return ::IsWindowEnabled(hwnd_); }
void Window::SetEnabled(bool on) { ::EnableWindow(hwnd_, on); }
bool Window::Visible() const noexcept { return ::GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE; }
void Window::SetVisible(bool on) { ::ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE); }
void Window::SetFocus() { ::SetFocus(hwnd_); }
void Window::Invalidate() { ::InvalidateRect(hwnd_, nullptr, TRUE); }
void Window::Update() { ::UpdateWindow(hwnd_); }
void Window::BringToFront() { ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
void Window::SendToBack() { ::SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
void Window::SetId(int id) { ::SetWindowLongPtrA(hwnd_, GWLP_ID, id); }
LRESULT Window::Perform(UINT msg, WPARAM w, LPARAM l) { return ::SendMessageA(hwnd_, msg, w, l); }

void Window::SetFont(const Font& f) {
    // Only the address is kept, so the Font must outlive the window. Before the handle exists,
    // CreateHandle picks the font up through FontOn.
    fontSource_ = &f;
    if (!hwnd_) return;  // made with the window, at its DPI
    font_ = f.Handle(dpi_);
    ::SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void Window::SetColor(TColor c) {
    color_ = c;
    if (hwnd_) Invalidate();
}

TColor Window::Color() const {
    // clDefault climbs the parent chain until a window has its own colour; a top-level window
    // without one answers clBtnFace.
    if (color_ != clDefault) return color_;
    if (Window* p = Parent()) return p->Color();
    return clBtnFace;
}

}  // namespace ui
