// SetupPlatform on Windows: every operation with the system facility it names.
#pragma once

#include "platform/Win32RegistryAccess.h"
#include "setup/engine/setup_platform.h"
#include "ui/UniqueHandle.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace setup {

class Win32SetupPlatform : public SetupPlatform {
public:
    // applicationTitle is the caption of inform(); payloads are read from payloadModule
    // (null: the running executable), which stays loaded while the platform lives.
    explicit Win32SetupPlatform(std::string applicationTitle = "Setup", HMODULE payloadModule = nullptr);
    ~Win32SetupPlatform() override;

    // Owner of message boxes, ShellExecute and special-folder lookups (the wizard window).
    void setOwnerWindow(HWND owner) { owner_ = owner; }
    HWND ownerWindow() const { return owner_; }
    void setApplicationTitle(std::string title) { title_ = std::move(title); }

    bool isUserAdmin() override;
    std::string windowsFolder() override;
    int driveType(const std::string& root) override;
    std::int64_t diskFree(int drive) override;
    std::string specialFolderPath(int csidl) override;
    std::string desktopFolder() override;
    bool directoryExists(const std::string& path) override;
    bool fileExists(const std::string& path) override;
    bool productRunning() override;
    std::vector<ProgramsEntry> listProgramsEntries() override;

    bool forceDirectories(const std::string& path) override;
    void makeDirectory(const std::string& path) override;
    std::span<const std::byte> readPayload(const std::string& name, const std::string& type) override;
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override;
    void deleteFile(const std::string& path) override;
    void removeDirectory(const std::string& path) override;
    void renameFile(const std::string& from, const std::string& to) override;
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override;
    void saveShellLink(const ShellLinkRequest& link) override;
    void oleInitialize() override;
    void oleUninitialize() override;
    void registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override;
    void registryWriteInteger(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                              std::uint32_t number) override;
    std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& keyPath,
                                           const std::string& name) override;
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override;
    void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) override;
    std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) override;
    bool keyExists(RegistryRoot root, const std::string& keyPath) override;
    bool deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) override;
    void shellOpen(const std::string& path) override;
    void pause(int milliseconds) override;
    void pumpEvents() override;
    Answer confirm(const std::string& text, const std::string& caption) override;
    void inform(const std::string& text) override;
    Answer retryOrCancel(const std::string& text) override;

private:
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName, DWORD type,
                    const void* data, DWORD size);

    std::string title_;
    HMODULE module_;
    HWND owner_ = nullptr;
    std::vector<std::unique_ptr<ui::ComInit>> oleScopes_;  // one per open oleInitialize
    karvelo::Win32RegistryAccess registry_;
    // A thread that reads one byte of every page of the last large payload read, ahead of
    // the caller that hashes it (see readPayload).
    static DWORD WINAPI walkPages(void* platform) noexcept;
    void stopWalking() noexcept;
    std::span<const std::byte> walked_;
    std::atomic<bool> stopWalk_{false};
    ui::UniqueKernelHandle walker_;
};

// The system's text for an error code, without the trailing line break.
std::string systemErrorMessage(DWORD code);

}  // namespace setup
