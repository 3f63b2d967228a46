// The uninstaller's operations on the real Windows system.
#pragma once

#include "uninstaller/UninstallPlatform.h"
#include "ui/UniqueHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace uninstall {

class Win32UninstallPlatform : public UninstallPlatform {
public:
    // Message boxes are owned by this window once it exists.
    void setOwner(HWND owner) { owner_ = owner; }

    std::string exeFolder() override;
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
    std::vector<ui::UniqueKernelHandle> mutexes_;  // held until the process ends
    std::optional<std::vector<std::string>> knownFolders_;
    double lastPauseEnd_ = 0;  // seconds, performance counter
};

// Lower-case comparable form of a folder: long names, no trailing backslash.
std::string comparableFolder(const std::string& path);

}  // namespace uninstall
