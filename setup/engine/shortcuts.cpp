/*
 * Creates the product's shell links and logs them for the uninstaller. createShortcut checks the
 * ".lnk" extension and wraps saveShellLink in OLE initialisation. createStartMenuShortcuts first
 * logs the install folder's work folders, then builds the group folder under Programs and creates
 * five links in it. createDesktopShortcut saves a link under a temporary name and renames it into
 * place, and each link path is logged only after its creation has returned.
 */
#include "setup/engine/shortcuts.h"

#include "setup/engine/install_state.h"
#include "setup/engine/setup_platform.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"

#include <algorithm>
#include <cctype>

namespace setup {

namespace {

// OleUninitialize on every exit of the Start-menu routine.
class OleScope {
public:
    // Each initialise is paired with exactly one uninitialise in the destructor, even when
    // saveShellLink throws; copying is disabled so that the pair cannot run twice.
    explicit OleScope(SetupPlatform& platform) : platform_(platform) { platform_.oleInitialize(); }
    ~OleScope() { platform_.oleUninitialize(); }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;

private:
    SetupPlatform& platform_;
};

std::string upperExtension(const std::string& path) {
    // The last dot, backslash or colon decides: "C:\Links\x.lnk" gives ".LNK", while "C:\a.b\link"
    // ends at a backslash and has no extension.
    const auto dot = path.find_last_of(".\\:");
    if (dot == std::string::npos || path[dot] != '.') return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

}  // namespace

std::string workingFolderOf(const std::string& target) {
    // The result is the folder part including its separator: "C:\Karvelo\Karvelo.exe" gives
    // "C:\Karvelo\", and a target with neither backslash nor colon gives an empty string.
    const auto end = target.find_last_of("\\:");
    return end == std::string::npos ? std::string() : target.substr(0, end + 1);
}

void createShortcut(SetupPlatform& platform, const ShortcutSpec& shortcut) {
    // The name is checked before OleScope is made, so a wrong name throws without touching OLE.
    if (upperExtension(shortcut.linkPath) != ".LNK") throw SetupError(LinkExtensionError);
    OleScope ole(platform);
    platform.saveShellLink({.linkPath = shortcut.linkPath,
                            .target = shortcut.target,
                            .arguments = shortcut.arguments,
                            .workingFolder = workingFolderOf(shortcut.target),
                            .description = shortcut.description});
}

void createDesktopShortcut(SetupPlatform& platform, const std::string& name, const std::string& target,
                           UninstallLog& log) {
    std::string desktop = platform.desktopFolder();
    // Without the registry value the link would land in the root of the current drive.
    if (desktop.empty()) desktop = platform.specialFolderPath(CsidlDesktopDirectory);
    // With neither the registry value nor the special folder, no desktop shortcut is made and
    // nothing is logged.
    if (desktop.empty()) return;
    const std::string base = desktop + "\\" + name;
    const std::string link = base + ".lnk";
    // The link is saved under the name without ".lnk" first, then renamed into place below.
    platform.saveShellLink({.linkPath = base,
                            .target = target,
                            .arguments = {},
                            .workingFolder = workingFolderOf(target),
                            .description = {},
                            .setArgumentsAndDescription = false,
                            .remember = true});
    // Removes any link already at the final name so the rename does not meet an existing file; a
    // failing delete is not an error.
    platform.deleteFile(link);
    try {
        platform.renameFile(base, link);
    } catch (const std::exception&) {
        // Neither a link under its first name nor a log line naming a file that is
        // not there: the shortcut fails like any other write.
        platform.deleteFile(base);
        throw;
    }
    log.add(link);
}

void createStartMenuShortcuts(SetupPlatform& platform, const InstallState& state, UninstallLog& log) {
    const std::string& folder = state.installFolder;
    // The work folders and the install folder are logged even when the user asked for no
    // shortcuts.
    log.add(WorkFolderMarker + folder + "Data");
    log.add(WorkFolderMarker + folder + "OutputVideo");
    log.add(WorkFolderMarker + folder + "OutputPicture");
    log.add(SetupFolderMarker + folder);
    if (state.noShortcuts) return;

    std::string programs = platform.specialFolderPath(CsidlPrograms);
    if (!programs.empty()) programs += '\\';

    std::string group = state.startMenuGroup;
    // Only one leading backslash is dropped; "\Karvelo" becomes "Karvelo\" after the next lines.
    if (!group.empty() && group.front() == '\\') group.erase(0, 1);
    if (group.empty()) throw SetupError("No Start Menu folder given");
    if (group.back() != '\\') group += '\\';

    const std::string menu = programs + group;
    // Without the Programs folder the group would land relative to the current folder.
    if (programs.empty() || !platform.forceDirectories(menu)) {
        // A Start-menu group that cannot be made is reported but not thrown, so the install goes
        // on without these links.
        platform.inform(StartMenuFolderError);
        return;
    }

    struct Link {
        const char* name;
        std::string target;
    };
    const Link links[] = {
        {"Karvelo on the web.lnk", ProductWebPage},      {"Buy Karvelo on online.lnk", ProductPurchasePage},
        {"Uninstall.lnk", folder + UninstallerFileName}, {"Help.lnk", folder + HelpFileName},
        {"Karvelo.lnk", folder + ProgramFileName},
    };
    // Web pages and installed files are linked alike. The first failing link throws, and then none
    // of the five is logged.
    for (const Link& l : links) createShortcut(platform, {menu + l.name, l.target, {}, {}});

    for (const char* name :
         {"Karvelo.lnk", "Buy Karvelo on online.lnk", "Help.lnk", "Uninstall.lnk", "Karvelo on the web.lnk"})
        log.add(menu + name);
    // The group folder is logged after its links.
    log.add(SetupFolderMarker + menu);
}

}  // namespace setup
