#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Guards.h"
#include "ui/StdCtrls.h"
#include "common/error.h"

#include <exception>
#include <vector>

namespace ui {

namespace {

DWORD StyleOf(const Form::Params& p) {
    DWORD s = WS_CLIPCHILDREN;
    switch (p.BorderStyle) {
    case bsNone: return s | WS_POPUP;
    case bsDialog: s |= WS_POPUP | WS_CAPTION | DS_MODALFRAME; break;
    case bsSingle: s |= WS_OVERLAPPED | WS_CAPTION; break;
    case bsSizeable: s |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME; break;
    }
    if (p.Icons.SystemMenu) s |= WS_SYSMENU;
    if (p.Icons.Minimize && p.BorderStyle != bsDialog) s |= WS_MINIMIZEBOX;
    if (p.Icons.Maximize && p.BorderStyle != bsDialog) s |= WS_MAXIMIZEBOX;
    return s;
}

struct DisableContext {
    HWND keep;
    std::vector<HWND>* disabled;
    std::exception_ptr failure;  // carried past the system's frames
};

BOOL CALLBACK PassSysColorChange(HWND child, LPARAM message) {
    const auto* m = reinterpret_cast<const TMessage*>(message);
    ::SendMessageA(child, WM_SYSCOLORCHANGE, m->WParam, m->LParam);
    return TRUE;
}

BOOL CALLBACK DisableOthers(HWND h, LPARAM l) {
    auto* c = reinterpret_cast<DisableContext*>(l);
    if (h != c->keep && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
        try {
            c->disabled->push_back(h);
        } catch (...) {
            c->failure = std::current_exception();
            return FALSE;
        }
        ::EnableWindow(h, FALSE);
    }
    return TRUE;
}

struct ButtonSearch {
    bool defaultButton;  // else the cancel button
    Button* found;
};

BOOL CALLBACK FindShowingButton(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<ButtonSearch*>(l);
    auto* b = Window::FromHandleAs<Button>(h);
    if (b && (s->defaultButton ? b->Default() : b->Cancel) && ::IsWindowVisible(h)) {
        s->found = b;
        return FALSE;
    }
    return TRUE;
}

// DLGC_WANTALLKEYS is also DLGC_WANTMESSAGE: the control asks for this very key.
bool ControlKeepsKey(const MSG& msg) {
    const auto code = ::SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (!(code & DLGC_WANTALLKEYS)) return false;
    const bool readOnlyEdit = (code & DLGC_HASSETSEL) && (::GetWindowLongA(msg.hwnd, GWL_STYLE) & ES_READONLY);
    return !readOnlyEdit;
}

}  // namespace

Form* ParentForm(const Window& w) noexcept {
    HWND h = w.Handle() ? ::GetAncestor(w.Handle(), GA_ROOT) : nullptr;
    return Window::FromHandleAs<Form>(h);
}

HICON ProgramIcon(const char* name, bool small) {
    const int cx = small ? ::GetSystemMetrics(SM_CXSMICON) : ::GetSystemMetrics(SM_CXICON);
    const int cy = small ? ::GetSystemMetrics(SM_CYSMICON) : ::GetSystemMetrics(SM_CYICON);
    return static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), name, IMAGE_ICON, cx, cy, LR_SHARED));
}

void Form::Create(const Params& p) {
    RegisterWindowClass(p.ClassName);
    DWORD style = StyleOf(p);
    DWORD ex = WS_EX_CONTROLPARENT | (p.BorderStyle == bsDialog ? WS_EX_DLGMODALFRAME : 0);
    SetDpi(SystemDpi());
    RECT r{0, 0, Scale(p.ClientWidth), Scale(p.ClientHeight)};
    ::AdjustWindowRectEx(&r, style, FALSE, ex);
    auto at = [this](int v) { return v == CW_USEDEFAULT ? v : Scale(v); };
    CreateHandle({p.ClassName,
                  p.Caption,
                  style,
                  ex,
                  {at(p.Left), at(p.Top), r.right - r.left, r.bottom - r.top},
                  nullptr,
                  p.Owner ? p.Owner : Application().Handle()});
    // Where each monitor has its own scale, the form may have landed on one
    // with another DPI than the system's.
    if (int dpi = WindowDpi(Handle()); dpi != Dpi()) {
        RECT w;
        ::GetWindowRect(Handle(), &w);
        ChangeDpi(dpi);
        r = {0, 0, ::MulDiv(p.ClientWidth, dpi, kDesignDpi), ::MulDiv(p.ClientHeight, dpi, kDesignDpi)};
        ::AdjustWindowRectEx(&r, style, FALSE, ex);
        ::SetWindowPos(Handle(), nullptr, w.left, w.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (p.Icon) {
        Perform(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(p.Icon));
        Perform(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(p.SmallIcon ? p.SmallIcon : p.Icon));
    }
}

bool Form::DialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) || !msg.hwnd) return false;
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
    const auto* form = FromHandleAs<Form>(::GetAncestor(msg.hwnd, GA_ROOT));
    if (!form || ControlKeepsKey(msg)) return false;
    Button* button = ShowingButton(form->Handle(), msg.wParam == VK_RETURN);
    if (!button) return false;
    if (auto* focused = FromHandleAs<Button>(msg.hwnd);
        focused && msg.wParam == VK_RETURN && ::IsWindowVisible(msg.hwnd))
        button = focused;
    // As the dialog manager presses a button: its command, and the focus stays where it is.
    if (button->Enabled())
        ::SendMessageA(::GetParent(button->Handle()), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(button->Handle()), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button->Handle()));
    return true;
}

Button* Form::ShowingButton(HWND within, bool defaultButton) {
    ButtonSearch search{defaultButton, nullptr};
    ::EnumChildWindows(within, FindShowingButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Form::ActiveControl() const noexcept {
    if (::GetActiveWindow() != Handle()) return focused_;
    HWND focus = ::GetFocus();
    return focus && ::IsChild(Handle(), focus) ? focus : nullptr;
}

void Form::SetActiveControl(HWND control) {
    if (::GetActiveWindow() == Handle())
        ::SetFocus(control);
    else
        focused_ = control;
}

void Form::ChangeDpi(int dpi) {
    if (dpi == Dpi()) return;
    // Every control of ours on the form, at any depth, moves to the new DPI.
    const std::vector<Window*> controls = ControlsWithin(Handle());
    Window::ChangeDpi(dpi);
    for (Window* c : controls) c->ChangeDpi(dpi);
}

void Form::SetClientSize(int width, int height) {
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, ::GetWindowLongA(Handle(), GWL_STYLE), FALSE, ::GetWindowLongA(Handle(), GWL_EXSTYLE));
    ::SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TWindowState Form::WindowState() const {
    if (pendingState_) return *pendingState_;
    if (::IsIconic(Handle())) return wsMinimized;
    if (::IsZoomed(Handle())) return wsMaximized;
    return wsNormal;
}

void Form::SetWindowState(TWindowState s) {
    static constexpr int cmds[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    if (Visible()) {
        pendingState_.reset();
        ::ShowWindow(Handle(), cmds[s]);
    } else {
        // Showing the window in that state now would flash it before it is ready.
        pendingState_ = s;
    }
}

void Form::Show() {
    static constexpr int cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    const int cmd = pendingState_ ? cmds[*pendingState_] : SW_SHOW;
    pendingState_.reset();
    showNotified_ = false;
    ::ShowWindow(Handle(), cmd);
    // The system sends no WM_SHOWWINDOW for a show that also changes the state
    // (maximized, minimized, restored): the form's show steps still have to run.
    if (!showNotified_ && Visible()) Perform(WM_SHOWWINDOW, TRUE, 0);
}

int Form::ShowModal() {
    if (Visible() || modal_) throw karvelo::Error("Cannot make a visible window modal");
    // Disable the other windows of this thread for the time of the run.
    std::vector<HWND> disabled;
    HWND previous = ::GetActiveWindow();
    ScopeExit restore([this, &disabled, previous]() noexcept {
        for (HWND h : disabled) ::EnableWindow(h, TRUE);
        if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
        if (previous && ::IsWindow(previous)) ::SetActiveWindow(previous);
        modal_ = false;
    });
    DisableContext ctx{Handle(), &disabled, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableOthers, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.failure) std::rethrow_exception(ctx.failure);
    modal_ = true;
    modalResult_ = mrNone;
    Show();
    ::SetActiveWindow(Handle());
    while (modalResult_ == mrNone && Handle()) {
        Application().HandleMessage();
        if (Application().Terminated() && modalResult_ == mrNone) modalResult_ = mrCancel;
    }
    return modalResult_;
}

void Form::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    if (OnClose) OnClose();
    if (modal_)
        modalResult_ = mrCancel;
    else if (Application().MainForm() == this)
        Application().Terminate();
    else
        Hide();
}

void Form::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_CLOSE: Close(); return;
    case WM_SYSCOMMAND:
        // The main form minimises the whole program: its taskbar entry is the application's.
        if ((m.WParam & 0xFFF0) == SC_MINIMIZE && Application().MainForm() == this && Application().Handle() &&
            ::GetWindow(Handle(), GW_OWNER) == Application().Handle()) {
            Application().Minimize();
            m.Result = 0;
            return;
        }
        break;
    case WM_SHOWWINDOW:
        if (!m.LParam) Application().FormShowing(Handle(), m.WParam != 0);
        if (m.WParam) showNotified_ = true;
        if (m.WParam && OnShow) OnShow();
        break;
    case WM_SIZE:
        if (OnResize) OnResize();
        break;
    case WM_ACTIVATE:
        // As a dialog does: leaving remembers the focused control, coming back
        // gives it the focus again, or else the first control in tab order.
        if (LOWORD(m.WParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(Handle(), focus)) focused_ = focus;
        } else if (!HIWORD(m.WParam)) {
            Window::WndProc(m);
            HWND target =
                focused_ && ::IsChild(Handle(), focused_) && ::IsWindowVisible(focused_) && ::IsWindowEnabled(focused_)
                    ? focused_
                    : ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
            if (target) ::SetFocus(target);
            return;
        }
        break;
    case WM_NEXTDLGCTL: {
        // As a dialog does: a multi-line edit leaves Tab to its parent by this message
        // (the dialog manager leaves the key to it), and the containers pass it up.
        HWND target = LOWORD(m.LParam) ? reinterpret_cast<HWND>(m.WParam)
                                       : ::GetNextDlgTabItem(Handle(), ::GetFocus(), m.WParam != 0);
        if (target) {
            if (::SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageA(target, EM_SETSEL, 0, -1);
            ::SetFocus(target);
        }
        m.Result = 0;
        return;
    }
    case WM_SYSCOLORCHANGE:
        // Top-level windows alone hear of new system colours: pass it on to every control.
        ::EnumChildWindows(Handle(), PassSysColorChange, reinterpret_cast<LPARAM>(&m));
        break;
    case WM_GETMINMAXINFO:
        if (minTrack_.x || minTrack_.y) {
            reinterpret_cast<MINMAXINFO*>(m.LParam)->ptMinTrackSize = {Scale(minTrack_.x), Scale(minTrack_.y)};
            return;
        }
        break;
    case WM_DPICHANGED: {
        // Moved to a monitor with another scale: the layout follows, in the
        // place and size the system suggests.
        ChangeDpi(HIWORD(m.WParam));
        const RECT& r = *reinterpret_cast<const RECT*>(m.LParam);
        ::SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        m.Result = 0;
        return;
    }
    }
    Window::WndProc(m);
}

}  // namespace ui
