// Setup.exe: COM for this user-interface thread, the application titled
// "Setup", then the wizard window and its message loop, or, with switches on the
// command line, an install without pages whose outcome is the exit code.
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/main/SilentProgress.h"
#include "setup/main/command_line.h"
#include "setup/main/silent_install.h"
#include "setup/wizard/Unit1.h"
#include "shellpicker/UPTShellUtils.h"
#include "ui/Application.h"
#include "ui/Guards.h"
#include "ui/SystemLibrary.h"

#include <cstdlib>
#include <string>

// Every exception is caught at a window procedure or here, so terminate() never
// has one to describe: without libstdc++'s describing handler its name
// demangler (about 45 KB) stays out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// The /LOG file, written whatever the outcome; a log that can't be written does not
// change the outcome.
void writeLog(const setup::SetupOptions& options, setup::SetupPlatform& platform, const setup::RunLog& log) {
    if (!options.log) return;
    try {
        platform.saveLines(*options.log, log.lines());
    } catch (const std::exception&) {}
}

int runWizard(ui::TApplication& app) {
    setup::Win32SetupPlatform platform(app.Title());
    ui::ApplicationWindow taskbarEntry;  // "Setup" on the taskbar, owner of the wizard
    setup::TForm1 form(platform);
    platform.setOwnerWindow(form.Handle());
    app.SetMainForm(&form);
    form.Show();
    app.Run();
    app.SetMainForm(nullptr);
    return 0;
}

int runWithSwitches(ui::TApplication& app, const setup::ParsedCommandLine& parsed) {
    const setup::SetupOptions& options = parsed.options;
    setup::Win32SetupPlatform platform(app.Title());
    setup::RunLog log;
    const bool quiet = options.mode == setup::UiMode::VerySilent;
    if (!parsed.ok()) {
        log.add("Bad command line: " + parsed.error);
        log.add("Outcome: bad command line (exit code 1)");
        writeLog(options, platform, log);
        if (!quiet) platform.inform(parsed.error + "\r\r" + setup::CommandLineHelp);
        return setup::BadCommandLineExitCode;
    }
    if (options.help) {
        if (!quiet) platform.inform(setup::CommandLineHelp);
        return 0;
    }
    if (options.mode == setup::UiMode::Wizard) {
        // Choices without /SILENT or /VERYSILENT: the wizard would ignore them.
        platform.inform(std::string("Switches other than /? need /SILENT or /VERYSILENT.\r\r") +
                        setup::CommandLineHelp);
        return setup::BadCommandLineExitCode;
    }
    int code = 0;
    if (quiet) {
        setup::NoView view;
        code = setup::runSilentInstall(options, platform, view, log);
    } else {
        // As the wizard: the entry on the taskbar is the application's, "Setup".
        ui::ApplicationWindow taskbarEntry;
        setup::SilentProgress window;
        platform.setOwnerWindow(window.Handle());
        app.SetMainForm(&window);
        ui::ScopeExit noMainForm([&app]() noexcept { app.SetMainForm(nullptr); });
        window.Show();
        code = setup::runSilentInstall(options, platform, window, log);
    }
    writeLog(options, platform, log);
    return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    ui::RestrictDllSearchToSystem();
    ui::ComInit com;
    shellpicker::ShellControlsUnit shellControls;  // OLE and the shell clipboard format for the lifetime
    ui::TApplication& app = ui::Application();
    app.Initialize();
    app.SetTitle("Setup");
    const std::string line = commandLine ? commandLine : "";
    const bool wizard = setup::splitArguments(line).empty();
    try {
        return wizard ? runWizard(app) : runWithSwitches(app, setup::parseCommandLine(line));
    } catch (...) {
        app.HandleException(std::current_exception());
        return wizard ? 1 : setup::exitCode(setup::InstallOutcome::Failed);
    }
}
