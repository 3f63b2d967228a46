/*
 * Builds Karvelo's main window: it registers a window class with the product icon, creates the
 * top-level window, and fills its client area with a read-only multi-line edit control that shows
 * the document path in the system message font. The static windowProc links each HWND to its
 * KarveloWindow through GWLP_USERDATA, sets the link on WM_NCCREATE, clears it on WM_NCDESTROY and
 * hands messages to handle(). The window keeps the edit control at its own size, passes focus to
 * it and ends the message loop when destroyed.
 */
#include "product/KarveloWindow.h"

#include "common/error.h"

namespace karvelo {
namespace {

constexpr int kProductIcon = 1;

HICON productIcon(HINSTANCE instance, int size) {
    // With LR_SHARED the system owns the icon, so it is never destroyed here; a failed load gives
    // null and registration still goes ahead.
    return static_cast<HICON>(
        ::LoadImageA(instance, MAKEINTRESOURCEA(kProductIcon), IMAGE_ICON, size, size, LR_SHARED));
}

ui::UniqueGdiObject messageFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // When the metrics can't be read the font stays empty and the edit control keeps its own font.
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
    return ui::UniqueGdiObject(::CreateFontIndirectA(&metrics.lfMessageFont));
}

}  // namespace

KarveloWindow::KarveloWindow(HINSTANCE instance, const std::string& document)
    : documentPath_(document), font_(messageFont()) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &KarveloWindow::windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hIcon = productIcon(instance, ::GetSystemMetrics(SM_CXICON));
    wc.hIconSm = productIcon(instance, ::GetSystemMetrics(SM_CXSMICON));
    if (!::RegisterClassExA(&wc)) throw karvelo::Error("Karvelo could not register its window.");

    // Passing this as the creation parameter lets windowProc bind the object during WM_NCCREATE,
    // so hwnd_ is already set before CreateWindowExA returns.
    hwnd_ = ::CreateWindowExA(0, kClassName, "Karvelo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 560, 360,
                              nullptr, nullptr, instance, this);
    if (!hwnd_) throw karvelo::Error("Karvelo could not open its window.");
    // The field needs hwnd_ as its parent, so it is created only once the main window exists.
    createDocumentField();
}

KarveloWindow::~KarveloWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

void KarveloWindow::show(int how) const {
    ::ShowWindow(hwnd_, how);
    ::UpdateWindow(hwnd_);
}

void KarveloWindow::createDocumentField() {
    document_ = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", documentPath_.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                                  0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDocumentId)),
                                  reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE)), nullptr);
    if (!document_) throw karvelo::Error("Karvelo could not show the document.");
    // FALSE skips the redraw, as the window is not shown yet.
    if (font_) ::SendMessageA(document_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    ::MoveWindow(document_, 0, 0, client.right, client.bottom, FALSE);
}

LRESULT KarveloWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        // lp carries the new client width in its low word and height in its high word; the check
        // skips sizing while no edit control exists yet.
        if (document_) ::MoveWindow(document_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS: ::SetFocus(document_); return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    }
    return ::DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK KarveloWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<KarveloWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<KarveloWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The link is cut and hwnd_ cleared, so the destructor will not destroy the window a second
    // time; this last message goes to DefWindowProcA.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (self) self->hwnd_ = nullptr;
        self = nullptr;
    }
    if (!self) return ::DefWindowProcA(hwnd, msg, wp, lp);
    // Exceptions must not pass back into the system's message dispatch, so each is shown in a
    // message box and the message is answered with 0.
    try {
        return self->handle(msg, wp, lp);
    } catch (const std::exception& e) {
        ::MessageBoxA(hwnd, e.what(), "Karvelo", MB_OK | MB_ICONERROR);
        return 0;
    } catch (...) {
        ::MessageBoxA(hwnd, "Unknown error", "Karvelo", MB_OK | MB_ICONERROR);
        return 0;
    }
}

}  // namespace karvelo
