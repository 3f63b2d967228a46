// Registry values written at the end of an install.
#pragma once

#include "common/file_types.h"
#include "karvelo_version.h"
#include "setup/engine/setup_platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

inline constexpr const char* UninstallKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo";
inline constexpr const char* ExplorerPolicyKeyPath = karvelo::kExplorerPolicyKeyPath.data();
inline constexpr const char* PublisherName = "Halcyra Soft";
inline constexpr const char* ProductVersion = KARVELO_VERSION;
inline constexpr std::uint32_t NoDrivesValue = 0x03C00000;  // hides W: to Z:

enum class RegistryKind { String, Integer };

struct RegistryWrite {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string keyPath;
    std::string valueName;  // empty: the key's default value
    RegistryKind kind = RegistryKind::String;
    std::string text;          // for String
    std::uint32_t number = 0;  // for Integer
    bool operator==(const RegistryWrite&) const = default;
};

// The uninstall-entry values for an install folder ending in a backslash.
std::vector<RegistryWrite> uninstallEntryWrites(const std::string& installFolder);
// The "NoDrives" policy and the thirteen file types, written for administrators only.
std::vector<RegistryWrite> administratorWrites(const std::string& installFolder);

void applyRegistryWrite(SetupPlatform& platform, const RegistryWrite& write);
// The value a write puts into the registry, with its type and bytes.
RegistryValue valueOf(const RegistryWrite& write);

// The whole sequence: uninstall entry, then for administrators the policy and file types,
// each file-type value and a "NoDrives" that was there before preceded by its restore
// record under the uninstall key. The first failing write throws and stops the rest.
void writeRegistryEntries(SetupPlatform& platform, const std::string& installFolder);

}  // namespace setup
