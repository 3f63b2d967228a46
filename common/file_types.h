// The document types and the Explorer policy that setup registers, shared by setup
// (which writes them) and the uninstaller (which accepts restore records only for them).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace karvelo {

// Registry roots the programs touch; the numbers are those stored in restore records.
enum class RegistryRoot : std::uint32_t { CurrentUser = 0, ClassesRoot = 1 };

struct FileType {
    const char* extension;
    const char* typeKey;
    const char* description;
    int icon;          // index into Fileoperation.DLL
    bool openCommand;  // the backup type is not opened by the product
};

// The thirteen types, in the order setup writes them (under HKEY_CLASSES_ROOT).
std::span<const FileType> fileTypes();

// HKEY_CURRENT_USER key and value of the policy that hides W: to Z:.
inline constexpr std::string_view kExplorerPolicyKeyPath =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
inline constexpr std::string_view kNoDrivesValueName = "NoDrives";

// Keys under HKEY_CLASSES_ROOT whose default value setup writes for a type:
// the extension, the type key, its "shell\open\command" and its "DefaultIcon".
// Compared without regard to ASCII case, as the registry does.
bool isFileTypeValueKey(std::string_view keyPath);

// True when a and b name the same registry key (ASCII case ignored).
bool sameKey(std::string_view a, std::string_view b);

}  // namespace karvelo
