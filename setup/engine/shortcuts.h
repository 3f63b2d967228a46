// Desktop and Start-menu shortcuts.
#pragma once

#include <cstddef>
#include <string>

namespace setup {

class SetupPlatform;
class UninstallLog;
struct InstallState;

inline constexpr const char* ProductWebPage = "http://www.halcyrasoft.com/karvelo/";
inline constexpr const char* ProductPurchasePage = "http://www.halcyrasoft.com/karvelo/buy.html";
inline constexpr const char* StartMenuFolderError = "Error! Can not create Start Menu Folder!";
inline constexpr const char* LinkExtensionError = "EXT name only is 'LNK'!";

struct ShortcutSpec {
    std::string linkPath;  // must end in ".lnk" (any case)
    std::string target;    // a file path or a web address
    std::string arguments;
    std::string description;
};

// Everything up to and including the last backslash or colon of target.
std::string workingFolderOf(const std::string& target);

// The general routine: checks the extension, brackets its work with OLE
// initialisation and saves the link under its final name.
void createShortcut(SetupPlatform& platform, const ShortcutSpec& shortcut);

// desktopFolder() + "\" + name + ".lnk", saved first without extension and renamed;
// logs the ".lnk" path. A rename that fails removes the first file and throws.
void createDesktopShortcut(SetupPlatform& platform, const std::string& name, const std::string& target,
                           UninstallLog& log);

// The install run's shortcut step: the install-folder marker lines, then (unless
// noShortcuts) the Start-menu folder with its five shortcuts and their log lines.
// StartMenuLogLines lines in all when the shortcuts were made.
// Errors end the step by exception; the install run ignores them.
void createStartMenuShortcuts(SetupPlatform& platform, const InstallState& state, UninstallLog& log);
inline constexpr std::size_t StartMenuLogLines = 4 + 6;

}  // namespace setup
