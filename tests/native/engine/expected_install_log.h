// The uninstall log of a full install (desktop icon and Start-menu shortcuts), line by
// line, as the tests on the fake and on the real system expect it.
#pragma once

#include <string>
#include <vector>

namespace setup::testing {

// folder and menu (the Start-menu group's folder) end in a backslash.
inline std::vector<std::string> fullInstallLog(const std::string& folder, const std::string& desktopLink,
                                               const std::string& menu) {
    return {
        "Karvelo Uninstall",
        folder + "Help.CHM",
        folder + "Karvelo.exe",
        folder + "unin00000.exe",
        folder + "Fileoperation.DLL",
        folder + "Uninstall.txt",
        desktopLink,
        "<DIR>" + folder + "Data",
        "<DIR>" + folder + "OutputVideo",
        "<DIR>" + folder + "OutputPicture",
        "<SDIR>" + folder,
        menu + "Karvelo.lnk",
        menu + "Buy Karvelo on online.lnk",
        menu + "Help.lnk",
        menu + "Uninstall.lnk",
        menu + "Karvelo on the web.lnk",
        "<SDIR>" + menu,
    };
}

}  // namespace setup::testing
