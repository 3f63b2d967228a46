#include "uninstaller/win32/UninstallWindow.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace uninstall {

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 1000;
constexpr COLORREF kShapeColour = RGB(235, 235, 235);  // 15461355
constexpr COLORREF kShapeOutline = RGB(192, 192, 192);
constexpr char kPanelClass[] = "KarveloUninstallPanel";
constexpr char kInitialPath[] = "C:\\Program Files\\Karvelo";

HFONT makeFont(int pixels, bool bold) {
    LOGFONTA lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpyA(lf.lfFaceName, "MS Sans Serif");
    return ::CreateFontIndirectA(&lf);
}

HICON loadProductIcon(HINSTANCE instance, int size) {
    auto icon = static_cast<HICON>(
        ::LoadImageA(instance, MAKEINTRESOURCEA(kProductIconId), IMAGE_ICON, size, size, 0));
    return icon ? icon : ::CopyIcon(::LoadIconA(nullptr, IDI_APPLICATION));
}

// The framework's top-level handler: the message, and the window stays as it was.
void handleException(HWND owner, const char* what) {
    ::MessageBoxA(owner, what, std::string(kAppTitle).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

UninstallWindow::UninstallWindow(HINSTANCE instance, Win32UninstallPlatform& platform, Mode mode)
    : instance_(instance), platform_(platform), uninstaller_(platform, mode) {
    registerClasses(instance);
    defaultFont_.reset(makeFont(11, false));
    labelFont_.reset(makeFont(12, false));
    boldFont_.reset(makeFont(12, true));
    whiteBrush_.reset(::CreateSolidBrush(RGB(255, 255, 255)));
    shapeBrush_.reset(::CreateSolidBrush(kShapeColour));
    bigIcon_.reset(loadProductIcon(instance, 32));
    smallIcon_.reset(loadProductIcon(instance, 16));
}

UninstallWindow::~UninstallWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

void UninstallWindow::registerClasses(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!::GetClassInfoExA(instance, kUninstallWindowClass, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kUninstallWindowClass;
        ::RegisterClassExA(&wc);
    }
    if (!::GetClassInfoExA(instance, kPanelClass, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = panelProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kPanelClass;
        ::RegisterClassExA(&wc);
    }
}

bool UninstallWindow::create() {
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, 496, 360};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    hwnd_ = ::CreateWindowExA(0, kUninstallWindowClass, std::string(kAppTitle).c_str(), style, 383, 296,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, this);
    if (!hwnd_) throw std::runtime_error("Cannot create the window");
    ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    createControls();
    platform_.setOwner(hwnd_);
    return FormCreate();
}

HWND UninstallWindow::addControl(const char* cls, const char* text, DWORD style, int id, int x, int y, int w,
                                 int h, HFONT font) {
    HWND parent = id == kPanel5 ? hwnd_ : panel_;
    HWND control = ::CreateWindowExA(0, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
    if (!control) throw std::runtime_error(std::string("Cannot create the control ") + cls);
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Created back to front: each new control goes on top of those before it.
    ::SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return control;
}

HWND UninstallWindow::addLabel(const char* text, int id, int x, int y, HFONT font) {
    HWND label = addControl("STATIC", text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, id, x, y, 0, 0, font);
    fitLabel(label);
    return label;
}

void UninstallWindow::fitLabel(HWND label) {
    char text[MAX_PATH * 4];
    int length = ::GetWindowTextA(label, text, sizeof text);
    HDC dc = ::GetDC(label);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc, text, length, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    ::SetWindowPos(label, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UninstallWindow::createControls() {
    HFONT base = static_cast<HFONT>(defaultFont_.get());
    HFONT label = static_cast<HFONT>(labelFont_.get());
    panel_ = addControl(kPanelClass, "", WS_VISIBLE | WS_CLIPCHILDREN, kPanel5, -3, 0, 496, 360, base);
    addControl("STATIC", "", WS_VISIBLE | SS_OWNERDRAW, kShape3, -3, 61, 502, 302, base);
    addControl("STATIC", "", WS_VISIBLE | SS_OWNERDRAW, kBevel10, -1, 312, 497, 2, base);
    addLabel("Uninstall Status", kLabel29, 27, 10, static_cast<HFONT>(boldFont_.get()));
    addLabel("Please wait while Karvelo is removed from your computer.", kLabel28, 43, 32, label);
    HWND image = addControl("STATIC", "", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE | SS_CENTERIMAGE, kImage6,
                            438, 13, 32, 32, base);
    ::SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(bigIcon_.get()), 0);
    ::SetWindowPos(image, nullptr, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    addLabel("Uninstall Karvelo...", kLabel27, 43, 80, label);
    addLabel(kInitialPath, kLabel30, 43, 100, label);
    addControl(PROGRESS_CLASSA, "", WS_VISIBLE, kProgressBar1, 44, 120, 410, 17, base);
    addControl("BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton14, 408, 328, 75, 21, label);
    addControl("LISTBOX", "", LBS_NOINTEGRALHEIGHT | WS_VSCROLL, kListBox1, 0, 0, 0, 0, base);
}

bool UninstallWindow::FormCreate() {
    if (!uninstaller_.startUp()) return false;
    // The lines stay with the form for as long as it lives.
    HWND list = ::GetDlgItem(panel_, kListBox1);
    const auto& lines = uninstaller_.lines();
    ::SendMessageA(list, LB_INITSTORAGE, lines.size(), 0);
    for (const auto& line : lines) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    return true;
}

void UninstallWindow::show() {
    if (uninstaller_.mode() != Mode::VerySilent) {  // very silent: the window is never seen
        ::ShowWindow(hwnd_, SW_SHOW);
        ::UpdateWindow(hwnd_);
    }
    FormShow();
}

void UninstallWindow::FormShow() { ::SetTimer(hwnd_, kTimer1, kTimer1Interval, nullptr); }

void UninstallWindow::Timer1Timer() {
    ::KillTimer(hwnd_, kTimer1);  // once only
    removing_ = true;
    uninstaller_.runRemoval(uninstaller_.lines(), *this);
}

// Before the run this closes the window like the close box; during it, nothing.
void UninstallWindow::Button14Click() {
    if (!removing_) FormClose();
}

void UninstallWindow::FormClose() {
    uninstaller_.requestAbort();
    ::DestroyWindow(hwnd_);
}

void UninstallWindow::showCurrentFile(const std::string& path) {
    HWND label = ::GetDlgItem(panel_, kLabel30);
    ::SetWindowTextA(label, path.c_str());
    fitLabel(label);
}

void UninstallWindow::setProgressRange(int min, int max) {
    ::SendMessageA(::GetDlgItem(panel_, kProgressBar1), PBM_SETRANGE32, min, max);
}

void UninstallWindow::setProgress(int position) {
    ::SendMessageA(::GetDlgItem(panel_, kProgressBar1), PBM_SETPOS, position, 0);
}

void UninstallWindow::bringToFront() {
    if (uninstaller_.mode() == Mode::VerySilent) return;
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::BringWindowToTop(hwnd_);
}

void UninstallWindow::closeWindow() { ::DestroyWindow(hwnd_); }

void UninstallWindow::drawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    if (item.CtlID == kShape3) {
        HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
        HGDIOBJ brush = ::SelectObject(dc, shapeBrush_.get());
        ::SetDCPenColor(dc, kShapeOutline);
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        ::SelectObject(dc, brush);
        ::SelectObject(dc, pen);
    } else if (item.CtlID == kBevel10) {
        // A raised line: light above, shadow below.
        RECT top{r.left, r.top, r.right, r.top + 1};
        RECT bottom{r.left, r.top + 1, r.right, r.top + 2};
        ::FillRect(dc, &top, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        ::FillRect(dc, &bottom, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
}

LRESULT UninstallWindow::handlePanelMessage(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(panel, &ps);
        RECT r;
        ::GetClientRect(panel, &r);
        ::FillRect(dc, &r, static_cast<HBRUSH>(whiteBrush_.get()));
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        ::EndPaint(panel, &ps);
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        // The two transparent labels sit on the grey body, the others on the white header.
        bool onShape = id == kLabel27 || id == kLabel30;
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(onShape ? shapeBrush_.get() : whiteBrush_.get());
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(defaultFont_.get());
    case WM_DRAWITEM:
        drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kButton14 && HIWORD(wParam) == BN_CLICKED) Button14Click();
        return 0;
    }
    return ::DefWindowProcA(panel, msg, wParam, lParam);
}

LRESULT UninstallWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(defaultFont_.get());  // the form's font
    case WM_TIMER:
        if (wParam == kTimer1) Timer1Timer();
        return 0;
    case WM_CLOSE:
        if (!removing_) FormClose();  // the run, once started, goes on to its end
        return 0;
    case WM_DESTROY:
        ::KillTimer(hwnd_, kTimer1);
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK UninstallWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto self = static_cast<UninstallWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto self = reinterpret_cast<UninstallWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (self) self->hwnd_ = nullptr;
    }
    if (!self || !self->hwnd_) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    try {
        return self->handleMessage(msg, wParam, lParam);
    } catch (const std::exception& e) {
        handleException(hwnd, e.what());
    } catch (...) {
        handleException(hwnd, "Unknown error");
    }
    return 0;
}

LRESULT CALLBACK UninstallWindow::panelProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto self = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
        ::SetWindowLongPtrA(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto self = reinterpret_cast<UninstallWindow*>(::GetWindowLongPtrA(panel, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) ::SetWindowLongPtrA(panel, GWLP_USERDATA, 0);
    if (!self) return ::DefWindowProcA(panel, msg, wParam, lParam);
    try {
        return self->handlePanelMessage(panel, msg, wParam, lParam);
    } catch (const std::exception& e) {
        handleException(panel, e.what());
    } catch (...) {
        handleException(panel, "Unknown error");
    }
    return 0;
}

}  // namespace uninstall
