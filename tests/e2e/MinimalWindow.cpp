// The baseline of the start-up benchmark: the least a Win32 program does to show
// a window with a few controls and run its message loop.
#include <windows.h>

static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcA(h, m, w, l);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "MinimalWindow";
    ::RegisterClassA(&wc);
    HWND h = ::CreateWindowExA(0, "MinimalWindow", "Minimal", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 420, 223, 502,
                               390, nullptr, nullptr, inst, nullptr);
    ::CreateWindowExA(0, "BUTTON", "Next >", WS_CHILD | WS_VISIBLE, 320, 328, 75, 21, h, nullptr, inst, nullptr);
    ::CreateWindowExA(0, "STATIC", "Hello", WS_CHILD | WS_VISIBLE, 176, 88, 200, 14, h, nullptr, inst, nullptr);
    ::ShowWindow(h, SW_SHOW);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return 0;
}
