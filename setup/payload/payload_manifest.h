// The product files that Setup.exe carries, in resource order.
#pragma once

#include "setup/engine/payload.h"

namespace setup {

inline constexpr const char* HelpFileName = "Help.CHM";
inline constexpr const char* ProgramFileName = "Karvelo.exe";
inline constexpr const char* UninstallerFileName = "unin00000.exe";
inline constexpr const char* IconLibraryFileName = "Fileoperation.DLL";

// Help file, product program, uninstaller, icon library.
const PayloadManifest& productManifest();

}  // namespace setup
