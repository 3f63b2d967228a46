// Drives as the shell tree watches them: the drive part of a path, connected
// network shares, and the shell's cached drive list.
#pragma once

#include <windows.h>

#include <string>

namespace shellpicker {

// "C:\dir" gives "C:", "\\server\share\dir" gives "\\server\share".
std::string ExtractFileDrive(const std::string& path);

// Makes the shell forget its cached drive list, unless a device-change refresh
// is already running (the nesting counter).
void RevalidateDrives();
int& RevalidateNesting();
bool DriveIsConnectedShare(char letter);

}  // namespace shellpicker
