// Setup.exe: COM for this user-interface thread, the application titled
// "Setup", the wizard window, the message loop.
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/wizard/Unit1.h"
#include "shellpicker/UPTShellUtils.h"
#include "ui/Application.h"
#include "ui/SystemLibrary.h"

#include <cstdlib>

// Every exception is caught at a window procedure or here, so terminate() never
// has one to describe: without libstdc++'s describing handler its name
// demangler (about 45 KB) stays out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ui::RestrictDllSearchToSystem();
    ui::ComInit com;
    shellpicker::ShellControlsUnit shellControls;  // OLE and the shell clipboard format for the lifetime
    ui::TApplication& app = ui::Application();
    app.Initialize();
    app.SetTitle("Setup");
    try {
        setup::Win32SetupPlatform platform(app.Title());
        setup::TForm1 form(platform);
        platform.setOwnerWindow(form.Handle());
        app.SetMainForm(&form);
        form.Show();
        app.Run();
        app.SetMainForm(nullptr);
    } catch (...) {
        app.HandleException(std::current_exception());
        return 1;
    }
    return 0;
}
