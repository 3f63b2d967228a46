// unin00000.exe: removes Karvelo as its uninstall log says.
#include "uninstaller/win32/UninstallWindow.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/SystemLibrary.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>
#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ui::RestrictDllSearchToSystem();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    try {
        uninstall::Win32UninstallPlatform platform;
        uninstall::UninstallWindow window(instance, platform);
        if (!window.create()) return 0;  // refused: nothing was touched
        window.show();
        MSG msg;
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        return 0;
    } catch (const std::exception& e) {
        ::MessageBoxA(nullptr, e.what(), std::string(uninstall::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
