// The one seam through which the setup engine and the wizard reach the system.
// The engine only ever calls these operations; Win32SetupPlatform carries them on
// Windows, tests use a recording fake.
#pragma once

#include "common/error.h"
#include "common/file_types.h"
#include "common/registry_restore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace setup {

// Why a write failed, so the user is told the real cause.
enum class FailureCause {
    Other,
    InUse,  // another program holds the file (sharing or lock violation)
    DiskFull,
    NoRights,      // access denied, write-protected medium
    DamagedSetup,  // a payload of the running program is missing or damaged
};

// Every failure of a platform operation is one of these, carrying the message the
// user sees ("I/O error 5", "Resource a1 not found", "Failed to set data for 'X'"),
// its cause and the file or key it concerns when known.
class SetupError : public karvelo::Error {
public:
    explicit SetupError(const std::string& message, FailureCause cause = FailureCause::Other, std::string path = {})
        : karvelo::Error(message), cause_(cause), path_(std::move(path)) {}
    FailureCause cause() const noexcept { return cause_; }
    const std::string& path() const noexcept { return path_; }

private:
    FailureCause cause_;
    std::string path_;
};

// Registry roots the engine writes under.
using RegistryRoot = karvelo::RegistryRoot;

// One entry of the user's Start-menu Programs folder.
struct ProgramsEntry {
    std::string displayName;  // in-folder display name
    bool isFolder = false;
    bool operator==(const ProgramsEntry&) const = default;
};

// Drive types as GetDriveTypeA reports them.
enum DriveType : int {
    DriveUnknown = 0,
    DriveNoRoot = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

// Special folders the engine asks for (CSIDL numbers).
inline constexpr int CsidlPrograms = 2;
inline constexpr int CsidlPersonal = 5;
inline constexpr int CsidlDesktopDirectory = 0x10;

// Held by the product and its uninstaller while they run.
inline constexpr const char* ProductMutexName = "KarveloZQW";

// Answers of confirm() (Yes, No) and retryOrCancel() (Retry, Cancel).
enum class Answer { Yes, No, Retry, Cancel };

// One shell link to save.
struct ShellLinkRequest {
    std::string linkPath, target, arguments, workingFolder, description;
    // SetArguments and SetDescription are called only when true (the desktop
    // shortcut sets neither).
    bool setArgumentsAndDescription = true;
    bool remember = false;  // IPersistFile::Save's fRemember
    bool operator==(const ShellLinkRequest&) const = default;
};

// A registry value as stored: its type and bytes.
using RegistryValue = karvelo::RegistryValue;

// The registry operations of karvelo::RegistryAccess (reading values back, giving
// old ones back, removing keys left empty) are part of it.
class SetupPlatform : public karvelo::RegistryAccess {
public:
    virtual ~SetupPlatform() = default;

    // --- queries ---
    // Asked afresh at every use; never cached.
    virtual bool isUserAdmin() = 0;
    // Only the first character (the system drive letter) is relied on.
    virtual std::string windowsFolder() = 0;
    // root such as "C:\"; 0..6 as DriveType.
    virtual int driveType(const std::string& root) = 0;
    // Free bytes on drive n (1 = A, 2 = B, 3 = C...); -1 when missing or unreadable.
    virtual std::int64_t diskFree(int drive) = 0;
    // Path of a special folder without trailing backslash; empty when not found.
    virtual std::string specialFolderPath(int csidl) = 0;
    // The "Shell Folders" "Desktop" value of the current user; empty when absent.
    virtual std::string desktopFolder() = 0;
    virtual bool directoryExists(const std::string& path) = 0;
    // True when a file (not a folder) is at path.
    virtual bool fileExists(const std::string& path) = 0;
    // True while the product or its uninstaller holds the mutex "KarveloZQW".
    virtual bool productRunning() = 0;
    // The user's Programs folder: folders first, then in the shell's order.
    virtual std::vector<ProgramsEntry> listProgramsEntries() = 0;

    // --- actions ---
    // Creates the folder and its missing parents; false when any level fails.
    virtual bool forceDirectories(const std::string& path) = 0;
    // Creates one folder whose parent exists; throws "I/O error %d".
    virtual void makeDirectory(const std::string& path) = 0;
    // Bytes of a payload resource of the running program, looked up by name and type
    // without regard to case. The bytes stay valid while the platform lives.
    // Throws "Resource %s not found".
    virtual std::span<const std::byte> readPayload(const std::string& name, const std::string& type) = 0;
    // Creates or truncates the file and writes every byte; throws "Cannot create file "%s". %s".
    virtual void writeFile(const std::string& path, std::span<const std::byte> bytes) = 0;
    // Failure is not an error.
    virtual void deleteFile(const std::string& path) = 0;
    // Removes an empty folder; failure (not empty, missing) is not an error.
    virtual void removeDirectory(const std::string& path) = 0;
    // Throws "I/O error %d".
    virtual void renameFile(const std::string& from, const std::string& to) = 0;
    // Each line followed by CR LF, the last one included; creates or truncates.
    virtual void saveLines(const std::string& path, const std::vector<std::string>& lines) = 0;
    // Shell Link object through IShellLinkA / IPersistFile.
    virtual void saveShellLink(const ShellLinkRequest& link) = 0;
    // OleInitialize / OleUninitialize around the Start-menu shortcut routine.
    virtual void oleInitialize() = 0;
    virtual void oleUninitialize() = 0;
    // Creates missing keys; the empty value name is the key's default value.
    // Throws "Failed to set data for '%s'" with the value name.
    virtual void registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                     const std::string& text) = 0;
    virtual void registryWriteInteger(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                      std::uint32_t number) = 0;
    // ShellExecute "open"; the result is not examined.
    virtual void shellOpen(const std::string& path) = 0;
    virtual void pause(int milliseconds) = 0;
    // Processes pending window messages so the window repaints and Cancel stays live.
    virtual void pumpEvents() = 0;
    // Yes/No message box.
    virtual Answer confirm(const std::string& text, const std::string& caption) = 0;
    // OK message box with the application title as caption.
    virtual void inform(const std::string& text) = 0;
    // Retry / Cancel message box with the application title.
    virtual Answer retryOrCancel(const std::string& text) = 0;
};

}  // namespace setup
