// The user's choices in the wizard and the paths setup derives from them.
#pragma once

#include "common/path_rule.h"

#include <cstddef>
#include <string>

namespace setup {

class SetupPlatform;

inline constexpr const char* ProductFolderName = "Karvelo";
inline constexpr const char* PublisherFolderName = "Halcyra Soft";
inline constexpr const char* DefaultDestination = "C:\\Program Files\\Halcyra Soft";
inline constexpr const char* DefaultStartMenuGroup = "Karvelo";

struct InstallState {
    std::string destinationText = DefaultDestination;  // the destination field
    std::string confirmedDestination;                  // taken on entering the Ready page
    std::string startMenuGroup = DefaultStartMenuGroup;
    bool createDesktopIcon = true;
    bool noShortcuts = false;
    bool agreementAccepted = false;
    bool launchOnFinish = true;
    std::string installFolder;  // ends in a backslash once set by the install run
    std::string currentFile;    // payload file written last
};

// Non-administrators get the first fixed non-system drive + ":\Halcyra Soft";
// administrators keep destinationText as it is.
void proposeDestination(InstallState& state, SetupPlatform& platform);

// "Space available: 123.45 MB" for paths on C: to Z:, else empty.
std::string freeSpaceText(const std::string& path, SetupPlatform& platform);

// The user's Documents folder + "\Halcyra Soft".
std::string fallbackDestination(SetupPlatform& platform);

std::string withTrailingBackslash(const std::string& path);

// withTrailingBackslash(confirmedDestination) + "Karvelo", without trailing backslash.
std::string deriveInstallFolder(const InstallState& state);

// The longest text the installation appends to withTrailingBackslash(destination):
// every file it writes and every folder it or the product makes below it (folders
// with the room CreateDirectoryA keeps).
std::size_t destinationReserve();
// The same for the Start-menu group folder: its link names.
std::size_t startMenuGroupReserve();

// The destination as typed, through the path rule: its clean form, or why it can't be
// used. Drives are those driveType() knows.
karvelo::CleanPath checkDestination(const std::string& typed, SetupPlatform& platform);
// The Start-menu group as typed, a folder below the Programs folder. When the
// Programs folder can't be found the fault is MissingDrive with no culprit.
karvelo::CleanPath checkStartMenuGroup(const std::string& typed, SetupPlatform& platform);

// The message that tells the user why the destination, or the group, can't be used.
std::string destinationFaultText(const karvelo::CleanPath& path);
std::string startMenuGroupFaultText(const karvelo::CleanPath& path);

}  // namespace setup
