// unin00000.exe: removes Karvelo as its uninstall log says.
//   unin00000.exe [/SILENT | /VERYSILENT]   (case does not matter)
// The exit code is the run's outcome (see exitCode in Uninstaller.h).
#include "uninstaller/win32/UninstallWindow.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"
#include "ui/Application.h"
#include "ui/SystemLibrary.h"
#include "common/error.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

// Shown for an unknown argument or a malformed cleanup switch, unless the run is very silent.
constexpr char kUsage[] = "Usage: unin00000.exe [/SILENT | /VERYSILENT]";
constexpr int kFailedExitCode = 5;  // an unexpected error, as Setup's "failed"

// Upper-cases ASCII letters only, so "/silent" matches "/SILENT".
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct CommandLine {
    uninstall::Mode mode = uninstall::Mode::Normal;
    bool valid = true;
    // The helper's start: the uninstaller's process and file handles, and its path.
    bool cleanup = false;
    HANDLE process = nullptr, file = nullptr;
    std::string path;
};

// Accepts only 1 to 10 decimal digits: "1234" gives 1234, while "" or "12a" gives nothing. At most
// ten digits keeps the value well inside what stoull can return.
std::optional<std::uintptr_t> number(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
        return std::nullopt;
    return static_cast<std::uintptr_t>(std::stoull(text));
}

// Switches may repeat and come in any order. A well-formed cleanup switch consumes the next
// argument as the path; without a next argument it falls to the unknown-argument branch.
CommandLine parse(int argc, char** argv) {
    CommandLine line;
    bool silent = false, verySilent = false;
    const std::string cleanup = uninstall::kCleanupSwitch;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = upper(argv[i]);
        if (arg == "/SILENT") {
            silent = true;
        } else if (arg == "/VERYSILENT") {
            verySilent = true;
        } else if (arg.rfind(cleanup, 0) == 0 && i + 1 < argc) {
            const std::string handles = arg.substr(cleanup.size());
            const auto comma = handles.find(',');
            auto process = number(handles.substr(0, comma));
            // With no comma the file handle is missing, so the switch is rejected.
            auto file = comma == std::string::npos ? std::nullopt : number(handles.substr(comma + 1));
            if (!process || !file) {
                line.valid = false;
                continue;
            }
            line.cleanup = true;
            line.process = reinterpret_cast<HANDLE>(*process);
            line.file = reinterpret_cast<HANDLE>(*file);
            // The path is taken from the raw argument, not its upper-cased form.
            line.path = argv[++i];
        } else {
            line.valid = false;
        }
    }
    // /VERYSILENT takes precedence over /SILENT, whichever comes first.
    if (verySilent)
        line.mode = uninstall::Mode::VerySilent;
    else if (silent)
        line.mode = uninstall::Mode::Silent;
    return line;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ui::RestrictDllSearchToSystem();
    const CommandLine line = parse(__argc, __argv);
    // The helper runs before any application or window setup.
    if (line.valid && line.cleanup) return uninstall::runCleanupHelper(line.process, line.file, line.path);
    if (!line.valid) {
        // The mode is parsed even when the line is invalid, so /VERYSILENT still suppresses the
        // usage box.
        if (line.mode != uninstall::Mode::VerySilent)
            ::MessageBoxA(nullptr, kUsage, std::string(uninstall::kAppTitle).c_str(), MB_OK);
        return uninstall::kBadCommandLineExitCode;
    }
    ui::Application().Initialize();
    ui::Application().SetTitle(uninstall::kAppTitle);
    try {
        uninstall::Win32UninstallPlatform platform;
        uninstall::UninstallWindow window(instance, platform, line.mode);
        if (window.create()) {
            window.show();
            ui::Application().Run();
        }
        // Also reached when create() refused at start-up; the outcome then comes from that
        // refusal.
        return uninstall::exitCode(window.outcome());
    } catch (const std::exception& e) {
        if (line.mode != uninstall::Mode::VerySilent)
            ::MessageBoxA(nullptr, e.what(), std::string(uninstall::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
        return kFailedExitCode;
    }
}
