// Setup's command line, for unattended installs. Switches are case-insensitive and
// may come in any order; a value may be quoted ("/DIR=\"C:\Program Files\Apps\"" or
// /DIR="C:\Program Files\Apps"): a double quote starts or ends a quoted stretch and is
// dropped, there are no escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

enum class UiMode { Wizard, Silent, VerySilent };

struct SetupOptions {
    UiMode mode = UiMode::Wizard;
    std::optional<std::string> dir;    // /DIR=, as given; checked by the path rule later
    std::optional<std::string> group;  // /GROUP=
    bool noIcons = false;              // /NOICONS: no Start-menu shortcuts
    std::optional<bool> desktopIcon;   // /TASKS=desktopicon or /TASKS= (none)
    std::optional<std::string> log;    // /LOG=
    bool noLaunch = false;             // /NOLAUNCH
    bool help = false;                 // /? or /HELP
};

struct ParsedCommandLine {
    SetupOptions options;  // everything understood, also when there is an error
    std::string error;     // why the command line can't be used; empty when it can
    bool ok() const { return error.empty(); }
};

// The arguments after the program's name, split the way described above.
std::vector<std::string> splitArguments(std::string_view commandLine);

// An empty command line gives the wizard. An unknown switch, a switch given twice,
// one without its value or with one it doesn't take, /SILENT with /VERYSILENT and
// /GROUP with /NOICONS are errors.
ParsedCommandLine parseCommandLine(std::string_view commandLine);

// The text of the /? message box.
extern const char* const CommandLineHelp;

}  // namespace setup
