/*
 * Proposes, checks and describes the folders the wizard asks for. proposeDestination picks a drive
 * for non-administrators. freeSpaceText formats free disk space, and fallbackDestination and
 * deriveInstallFolder build paths. The two check functions validate typed folders while reserving
 * length for the longest names later placed inside them. The fault-text functions turn a check
 * result into the message shown to the user.
 */
#include "setup/engine/install_state.h"

#include "setup/engine/setup_platform.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace setup {

void proposeDestination(InstallState& state, SetupPlatform& platform) {
    const std::string windows = platform.windowsFolder();
    // An empty Windows folder leaves systemDrive as '\0', which matches no letter, so the scan can
    // then choose any fixed drive.
    const char systemDrive =
        windows.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(windows[0])));

    char chosen = '\0';
    // Picks the first fixed drive that is not the Windows drive. Example: C is the fixed system
    // drive and D is a CD-ROM, so the scan stops at D and C is used.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int type = platform.driveType(std::string(1, letter) + ":\\");
        if (type == DriveFixed && letter != systemDrive) {
            chosen = letter;
            break;
        }
        // Remote, CD-ROM and RAM drives end the scan: nothing past them is offered.
        if (type > DriveFixed) break;
    }
    // C is used when no drive qualifies.
    if (chosen == '\0') chosen = 'C';

    // Administrators keep whatever destinationText already holds.
    if (!platform.isUserAdmin()) state.destinationText = std::string(1, chosen) + ":\\" + PublisherFolderName;
}

namespace {

// Bytes as megabytes with two decimals, rounded to the nearest hundredth (a tie to
// the even one, as printf's "%.2f" rounds), in integers: no floating-point printf.
std::string megabytesText(std::uint64_t bytes) {
    constexpr std::uint64_t MB = 1024 * 1024;
    // Whole megabytes go to hundredths first; rest holds the remainder scaled by 100. For 1572864
    // bytes: 1*100 = 100, then 524288*100/MB adds 50, and the remainder is 0, so the result is
    // "1.50".
    std::uint64_t hundredths = bytes / MB * 100;
    const std::uint64_t rest = bytes % MB * 100;
    hundredths += rest / MB;
    const std::uint64_t twice = rest % MB * 2;
    if (twice > MB || (twice == MB && hundredths % 2 == 1)) ++hundredths;
    const unsigned cents = static_cast<unsigned>(hundredths % 100);
    // Cents below 10 get a leading zero, so 5 prints as ".05".
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

}  // namespace

std::string freeSpaceText(const std::string& path, SetupPlatform& platform) {
    // Only "X:\" paths get a line; UNC and relative paths return empty.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return {};
    const unsigned char first = static_cast<unsigned char>(path[0]);
    if (!std::isalpha(first)) return {};
    const char letter = static_cast<char>(std::toupper(first));
    // A and B are excluded.
    if (letter < 'C' || letter > 'Z') return {};

    // Subtracting 64 turns the letter into a drive number counted from 1, so C becomes 3.
    const std::int64_t bytes = platform.diskFree(letter - 64);
    // A zero or negative result shows no line at all.
    if (bytes <= 0) return {};
    return "Space available: " + megabytesText(static_cast<std::uint64_t>(bytes)) + " MB";
}

std::string fallbackDestination(SetupPlatform& platform) {
    return platform.specialFolderPath(CsidlPersonal) + "\\" + PublisherFolderName;
}

std::string withTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + '\\';
}

std::string deriveInstallFolder(const InstallState& state) {
    // Example: "D:\Apps" or "D:\Apps\" both give "D:\Apps\" followed by ProductFolderName.
    return withTrailingBackslash(state.confirmedDestination) + ProductFolderName;
}

using karvelo::CleanPath;
using karvelo::PathFault;

// Returns the longest relative path that will exist under the destination, so the length check on
// the typed folder leaves room for it.
std::size_t destinationReserve() {
    const std::string folder = std::string(ProductFolderName) + "\\";
    std::size_t reserve = std::string(ProductFolderName).size() + karvelo::FolderRoom;
    for (const std::string& file : productManifest()) reserve = std::max(reserve, folder.size() + file.size());
    reserve = std::max(reserve, folder.size() + std::string(UninstallLogFileName).size());
    // Made by the install run ("Data", "Cache") and by the product ("OutputVideo", "OutputPicture").
    for (std::string_view sub : {"Data", "Cache", "OutputVideo", "OutputPicture"})
        reserve = std::max(reserve, folder.size() + sub.size() + karvelo::FolderRoom);
    return reserve;
}

std::size_t startMenuGroupReserve() {
    // Start from the group folder's own room, then take whichever shortcut file name is longer.
    std::size_t reserve = karvelo::FolderRoom - 1;  // the group folder itself, without its backslash
    for (std::string_view link :
         {"Karvelo.lnk", "Buy Karvelo on online.lnk", "Help.lnk", "Uninstall.lnk", "Karvelo on the web.lnk"})
        reserve = std::max(reserve, link.size());
    return reserve;
}

CleanPath checkDestination(const std::string& typed, SetupPlatform& platform) {
    return karvelo::cleanAbsoluteFolder(
        typed, [&](const std::string& root) { return platform.driveType(root) > DriveNoRoot; }, destinationReserve());
}

CleanPath checkStartMenuGroup(const std::string& typed, SetupPlatform& platform) {
    const std::string programs = platform.specialFolderPath(CsidlPrograms);
    // Without a Programs folder there is no base length to check against, so the MissingDrive
    // fault is reported.
    if (programs.empty()) return {{}, PathFault::MissingDrive, {}};
    return karvelo::cleanRelativeFolder(typed, programs.size(), startMenuGroupReserve());
}

namespace {

// Faults that read the same for both fields.
std::string nameFaultText(const CleanPath& path, const char* again) {
    // Callers use this only for the two name faults; any other fault gives an empty string.
    switch (path.fault) {
    case PathFault::ForbiddenCharacter:
        return "A folder name cannot contain the character \"" + path.culprit + "\".\r" + again;
    case PathFault::DeviceName:
        return "\"" + path.culprit + "\" is a name Windows keeps for a device, it cannot be used as a folder name.\r" +
               again;
    default: return {};
    }
}

}  // namespace

std::string destinationFaultText(const CleanPath& path) {
    const char* again = "Please choose another folder.";
    switch (path.fault) {
    case PathFault::None: return {};
    case PathFault::Empty: return "Please enter the folder to install Karvelo into.";
    case PathFault::Relative:
        return "\"" + path.culprit +
               "\" is not a full folder path.\r"
               "Please enter a path that starts with a drive, for example C:\\Program Files\\Halcyra Soft.";
    case PathFault::MissingDrive:
        // A culprit starting with "\\" is a share, so it gets the network wording rather than a
        // drive letter.
        if (path.culprit.starts_with("\\\\"))
            return "The network folder " + path.culprit + " can not be reached.\r" + again;
        return "The drive " + path.culprit + " does not exist.\rPlease choose a folder on a drive of this computer.";
    case PathFault::TooLong:
        return "This folder path is too long for the files Karvelo installs into it.\r"
               "Please choose a folder with a shorter path.";
    // Falls through to the generic message after the switch.
    case PathFault::OutsideBase: break;
    case PathFault::ForbiddenCharacter:
    case PathFault::DeviceName: return nameFaultText(path, again);
    }
    return "This folder can not be used.\r" + std::string(again);
}

std::string startMenuGroupFaultText(const CleanPath& path) {
    const char* again = "Please choose another Start Menu folder name.";
    switch (path.fault) {
    case PathFault::None: return {};
    case PathFault::Empty: return "Please enter a name for the Start Menu folder.";
    case PathFault::MissingDrive:
        return "Can not find the Programs folder of your Start Menu.\r"
               "Please choose \"Do not create shortcuts\" to install Karvelo without Start Menu shortcuts.";
    case PathFault::OutsideBase:
        return "The Start Menu folder must stay inside the Programs folder, \"..\" can not lead out of it.\r" +
               std::string(again);
    case PathFault::TooLong: return "This Start Menu folder name is too long.\rPlease choose a shorter name.";
    // Falls through to the generic message after the switch.
    case PathFault::Relative: break;
    case PathFault::ForbiddenCharacter:
    case PathFault::DeviceName: return nameFaultText(path, again);
    }
    return "This Start Menu folder can not be used.\r" + std::string(again);
}

}  // namespace setup
