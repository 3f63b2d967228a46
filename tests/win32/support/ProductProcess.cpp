/*
 * Identifies the product program from outside. ProductRunning checks whether its named mutex can
 * be opened, and window enumeration keeps each window whose owning process has an image path
 * ending in the product's executable name. CloseProduct posts WM_CLOSE to every such window on
 * each poll and stops once the mutex is gone, so a window that appears after the mutex is still
 * closed on a later poll.
 */
#include "tests/win32/support/ProductProcess.h"

#include <string>

namespace guitest {
namespace {

bool isProductWindow(HWND h) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    ui::UniqueKernelHandle p(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    char name[MAX_PATH];
    DWORD n = sizeof name;
    // n is the buffer size going in and the path's length without the terminator coming out, so
    // the string holds exactly the path. A process that cannot be opened or queried counts as not
    // the product.
    return p && ::QueryFullProcessImageNameA(p.get(), 0, name, &n) && std::string(name, n).ends_with("\\Karvelo.exe");
}

BOOL CALLBACK countVisible(HWND h, LPARAM count) {
    if (::IsWindowVisible(h) && isProductWindow(h)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK closeProductWindow(HWND h, LPARAM) {
    if (isProductWindow(h)) ::PostMessageA(h, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

bool ProductRunning() {
    return static_cast<bool>(ui::UniqueKernelHandle(::OpenMutexA(SYNCHRONIZE, FALSE, "KarveloZQW")));
}

int ProductWindowCount() {
    int count = 0;
    ::EnumWindows(countVisible, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool CloseProduct(std::chrono::milliseconds timeout) {
    return WaitFor(
        [] {
            ::EnumWindows(closeProductWindow, 0);
            return !ProductRunning();
        },
        timeout);
}

}  // namespace guitest
