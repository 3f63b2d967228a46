#include "setup/engine/install_state.h"

#include "setup/engine/setup_platform.h"

#include <cctype>
#include <cstdio>

namespace setup {

void proposeDestination(InstallState& state, SetupPlatform& platform) {
    const std::string windows = platform.windowsFolder();
    const char systemDrive =
        windows.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(windows[0])));

    char chosen = '\0';
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int type = platform.driveType(std::string(1, letter) + ":\\");
        if (type == DriveFixed && letter != systemDrive) {
            chosen = letter;
            break;
        }
        // Remote, CD-ROM and RAM drives end the scan: nothing past them is offered.
        if (type > DriveFixed) break;
    }
    if (chosen == '\0') chosen = 'C';

    if (!platform.isUserAdmin())
        state.destinationText = std::string(1, chosen) + ":\\" + PublisherFolderName;
}

std::string freeSpaceText(const std::string& path, SetupPlatform& platform) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return {};
    const unsigned char first = static_cast<unsigned char>(path[0]);
    if (!std::isalpha(first)) return {};
    const char letter = static_cast<char>(std::toupper(first));
    if (letter < 'C' || letter > 'Z') return {};

    const std::int64_t bytes = platform.diskFree(letter - 64);
    if (bytes <= 0) return {};
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(bytes) / 1024.0 / 1024.0);
    return std::string("Space available: ") + number + " MB";
}

std::string fallbackDestination(SetupPlatform& platform) {
    return platform.specialFolderPath(CsidlPersonal) + "\\" + PublisherFolderName;
}

std::string withTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + '\\';
}

std::string deriveInstallFolder(const InstallState& state) {
    return withTrailingBackslash(state.confirmedDestination) + ProductFolderName;
}

}  // namespace setup
