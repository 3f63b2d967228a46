// Karvelo: opens the document it is given and holds the product's named mutex
// while it runs, so that the uninstaller knows the product is in use.
#include <windows.h>

#include <string>

#include "product/DocumentPath.h"
#include "product/KarveloWindow.h"
#include "ui/SystemLibrary.h"
#include "ui/UniqueHandle.h"
#include "common/error.h"

namespace {

constexpr char kMutexName[] = "KarveloZQW";

ui::UniqueKernelHandle holdProductMutex() {
    ui::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, kMutexName));
    if (!mutex) throw karvelo::Error("Karvelo could not create its running-product mark.");
    return mutex;
}

int messageLoop() {
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    ui::RestrictDllSearchToSystem();
    try {
        const auto mutex = holdProductMutex();
        karvelo::KarveloWindow window(instance, karvelo::documentPath(::GetCommandLineA()));
        window.show(show);
        return messageLoop();
    } catch (const std::exception& e) {
        ::MessageBoxA(nullptr, e.what(), "Karvelo", MB_OK | MB_ICONERROR);
        return 1;
    }
}
