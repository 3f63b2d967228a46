// The uninstaller's operations on the real Windows system.
#pragma once

#include "platform/Win32RegistryAccess.h"
#include "uninstaller/UninstallPlatform.h"
#include "ui/UniqueHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace uninstall {

class Win32UninstallPlatform : public UninstallPlatform {
public:
    Win32UninstallPlatform();
    // Message boxes are owned by this window once it exists.
    void setOwner(HWND owner) { owner_ = owner; }

    std::string exeFolder() override;
    std::string exePath() override;
    std::string programsFolder() override;
    std::vector<std::string> desktopFolders() override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    karvelo::RegistryAccess& registry() override { return registry_; }
    bool handOverOwnRemoval() override;
    std::vector<std::string> loadLines(const std::string& path) override;
    Answer confirm(const std::string& text, const std::string& caption) override;
    void inform(const std::string& text) override;
    void alert(const std::string& text, const std::string& caption) override;
    bool claimMutex(const std::string& name) override;
    void emptyFile(const std::string& path) override;
    void deleteFile(const std::string& path) override;
    void removeFolder(const std::string& path) override;
    void deleteRegistryTree(RegistryRoot root, const std::string& keyPath) override;
    bool isProtectedFolder(const std::string& path) override;
    void pause(unsigned milliseconds) override;
    void pumpEvents() override;

private:
    const std::vector<std::string>& knownFolders();

    HWND owner_ = nullptr;
    karvelo::Win32RegistryAccess registry_;
    std::string shellFoldersDesktop_;
    std::vector<ui::UniqueKernelHandle> mutexes_;  // held until the process ends
    std::optional<std::vector<std::string>> knownFolders_;
    double lastPauseEnd_ = 0;  // seconds, performance counter
};

// Lower-case comparable form of a folder: long names, no trailing backslash.
std::string comparableFolder(const std::string& path);

// The command line switch of the helper that removes the uninstaller's own file:
//   <copy> /CLEANUP=<process handle>,<file handle> "<uninstaller path>"
// Both handles are inherited: the uninstaller's process (to wait for its end) and its
// own file, opened for deletion.
inline constexpr char kCleanupSwitch[] = "/CLEANUP=";

// The helper's work: waits for the uninstaller to end, removes its file, then its
// folder and the empty parents. Returns the process exit code.
int runCleanupHelper(HANDLE uninstallerProcess, HANDLE uninstallerFile, const std::string& uninstallerPath);

}  // namespace uninstall
