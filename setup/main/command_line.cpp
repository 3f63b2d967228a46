/*
 * Turns the raw command-line string into SetupOptions plus at most one error message, and holds
 * the help text for /? and /HELP. splitArguments cuts the string into arguments; parseCommandLine
 * then checks each one as a switch and sets its option. It keeps going after an error, so every
 * switch is still read, but only the first error is reported.
 */
#include "setup/main/command_line.h"

#include <algorithm>
#include <cctype>

namespace setup {

// Lines are separated by a lone carriage return, and columns by tabs.
const char* const CommandLineHelp =
    "Setup-Karvelo accepts these switches, in any order and any case:\r"
    "\r"
    "/SILENT\tno wizard pages; a small window shows the progress\r"
    "/VERYSILENT\tno window at all\r"
    "/DIR=\"folder\"\tinstall below this folder\r"
    "/GROUP=\"name\"\tthe Start Menu folder\r"
    "/NOICONS\tno Start Menu shortcuts\r"
    "/TASKS=desktopicon\tcreate the desktop icon (/TASKS= for none)\r"
    "/LOG=\"file\"\twrite what Setup does into this file\r"
    "/NOLAUNCH\tdo not start Karvelo at the end\r"
    "/? or /HELP\tshow this message\r"
    "\r"
    "Exit codes: 0 installed, 1 bad command line, 2 cancelled, 3 setup file damaged,\r"
    "4 destination cannot be used, 5 install failed, 6 Karvelo is running.";

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    // Each char is passed to toupper as unsigned char, because any negative value other than EOF
    // is undefined for toupper.
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

}  // namespace

// Spaces and tabs outside quotes separate arguments; a quote toggles quoting and is dropped, and
// backslashes are ordinary characters. Example: /DIR="C:\Program Files\App" /SILENT gives
// "/DIR=C:\Program Files\App" and "/SILENT".
std::vector<std::string> splitArguments(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts an argument even with nothing inside, so "" gives one empty argument.
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

ParsedCommandLine parseCommandLine(std::string_view commandLine) {
    ParsedCommandLine r;
    SetupOptions& o = r.options;
    std::vector<std::string> seen;
    auto fail = [&](std::string why) {
        // Only the first error is kept; the later checks still run, so the options are filled in
        // as far as possible.
        if (r.error.empty()) r.error = std::move(why);
    };
    for (const std::string& arg : splitArguments(commandLine)) {
        const std::size_t eq = arg.find('=');
        // Only the part before the first '=' is upper-cased; the value keeps its case, and any
        // later '=' signs belong to it.
        const std::string name = upper(arg.substr(0, eq));
        const bool hasValue = eq != std::string::npos;
        const std::string value = hasValue ? arg.substr(eq + 1) : std::string();
        if (name.empty() || name[0] != '/') {
            fail("\"" + arg + "\" is not a switch.");
            continue;
        }
        const bool takesValue = name == "/DIR" || name == "/GROUP" || name == "/TASKS" || name == "/LOG";
        const bool known = takesValue || name == "/SILENT" || name == "/VERYSILENT" || name == "/NOICONS" ||
                           name == "/NOLAUNCH" || name == "/?" || name == "/HELP";
        if (!known) {
            fail("Unknown switch " + arg + ".");
            continue;
        }
        // Duplicates are found after upper-casing, so /dir and /DIR count as the same switch; /?
        // and /HELP are different names and may both appear.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            fail("The switch " + name + " is given twice.");
            continue;
        }
        seen.push_back(name);
        if (takesValue != hasValue) {
            fail(takesValue ? name + " needs a value: " + name + "=..." : name + " takes no value.");
            continue;
        }
        // /TASKS is the only switch whose value may be empty: /TASKS= turns the desktop icon off.
        if (takesValue && value.empty() && name != "/TASKS") {
            fail(name + "= needs a value.");
            continue;
        }
        if (name == "/SILENT" || name == "/VERYSILENT") {
            const UiMode mode = name == "/SILENT" ? UiMode::Silent : UiMode::VerySilent;
            // The quieter one holds, so a conflict never shows a window it was told not to.
            if (o.mode != UiMode::Wizard) fail("/SILENT and /VERYSILENT exclude each other.");
            // Example: /VERYSILENT /SILENT reports the conflict and keeps VerySilent; /SILENT
            // /VERYSILENT also ends in VerySilent.
            if (o.mode != UiMode::VerySilent) o.mode = mode;
        } else if (name == "/DIR") {
            o.dir = value;
        } else if (name == "/GROUP") {
            o.group = value;
        } else if (name == "/NOICONS") {
            o.noIcons = true;
        } else if (name == "/TASKS") {
            // The task name matches in any case.
            if (value.empty() || upper(value) == "DESKTOPICON")
                o.desktopIcon = !value.empty();
            else
                fail("Unknown task \"" + value + "\": /TASKS takes desktopicon or nothing.");
        } else if (name == "/LOG") {
            o.log = value;
        } else if (name == "/NOLAUNCH") {
            o.noLaunch = true;
        } else {
            o.help = true;
        }
    }
    // Checked once all switches are read, so the order of the two switches does not matter.
    if (o.group && o.noIcons) fail("/GROUP and /NOICONS exclude each other.");
    return r;
}

}  // namespace setup
