// A SetupPlatform that hands every call to another one: derive from it to change
// one or two answers (a non-administrator, no pauses, recorded messages).
#pragma once

#include "setup/engine/setup_platform.h"

namespace setup {

// Implements every SetupPlatform call by handing it unchanged to the platform given at
// construction and returning that platform's result as it is. A subclass overrides only the calls
// it wants to change, and every other call still reaches the wrapped platform; JournalingPlatform
// does this to record writes. The wrapped platform is held by reference and not owned, so it must
// outlive the wrapper.
class ForwardingSetupPlatform : public SetupPlatform {
public:
    // explicit stops a SetupPlatform& from turning into a wrapper by implicit conversion; only the
    // reference is stored, so construction does no work on the inner platform.
    explicit ForwardingSetupPlatform(SetupPlatform& inner) : inner_(inner) {}

    bool isUserAdmin() override { return inner_.isUserAdmin(); }
    std::string windowsFolder() override { return inner_.windowsFolder(); }
    int driveType(const std::string& root) override { return inner_.driveType(root); }
    std::int64_t diskFree(int drive) override { return inner_.diskFree(drive); }
    std::string specialFolderPath(int csidl) override { return inner_.specialFolderPath(csidl); }
    std::string desktopFolder() override { return inner_.desktopFolder(); }
    bool directoryExists(const std::string& path) override { return inner_.directoryExists(path); }
    bool fileExists(const std::string& path) override { return inner_.fileExists(path); }
    bool productRunning() override { return inner_.productRunning(); }
    std::vector<ProgramsEntry> listProgramsEntries() override { return inner_.listProgramsEntries(); }
    bool forceDirectories(const std::string& path) override { return inner_.forceDirectories(path); }
    void makeDirectory(const std::string& path) override { inner_.makeDirectory(path); }
    // The span comes back exactly as the inner platform returns it, so how long its bytes stay
    // valid is up to the inner platform.
    std::span<const std::byte> readPayload(const std::string& name, const std::string& type) override {
        return inner_.readPayload(name, type);
    }
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override {
        inner_.writeFile(path, bytes);
    }
    void deleteFile(const std::string& path) override { inner_.deleteFile(path); }
    void removeDirectory(const std::string& path) override { inner_.removeDirectory(path); }
    void renameFile(const std::string& from, const std::string& to) override { inner_.renameFile(from, to); }
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override {
        inner_.saveLines(path, lines);
    }
    void saveShellLink(const ShellLinkRequest& link) override { inner_.saveShellLink(link); }
    // The wrapper keeps no count of these two calls, so matching each initialize with one
    // uninitialize is left to the caller and the inner platform.
    void oleInitialize() override { inner_.oleInitialize(); }
    void oleUninitialize() override { inner_.oleUninitialize(); }
    void registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override {
        inner_.registryWriteString(root, keyPath, valueName, text);
    }
    void registryWriteInteger(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                              std::uint32_t number) override {
        inner_.registryWriteInteger(root, keyPath, valueName, number);
    }
    std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& keyPath,
                                           const std::string& name) override {
        return inner_.readValue(root, keyPath, name);
    }
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override {
        inner_.writeValue(root, keyPath, name, value);
    }
    void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) override {
        inner_.deleteValue(root, keyPath, name);
    }
    std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) override {
        return inner_.subkeys(root, keyPath);
    }
    bool keyExists(RegistryRoot root, const std::string& keyPath) override { return inner_.keyExists(root, keyPath); }
    bool deleteTreeWithoutValues(RegistryRoot root, const std::string& keyPath) override {
        return inner_.deleteTreeWithoutValues(root, keyPath);
    }
    void shellOpen(const std::string& path) override { inner_.shellOpen(path); }
    // The interactive calls (pause, pumpEvents and the three dialogs) also go straight through; an
    // override can skip the wait or return a fixed Answer without touching the rest.
    void pause(int milliseconds) override { inner_.pause(milliseconds); }
    void pumpEvents() override { inner_.pumpEvents(); }
    Answer confirm(const std::string& text, const std::string& caption) override {
        return inner_.confirm(text, caption);
    }
    void inform(const std::string& text) override { inner_.inform(text); }
    Answer retryOrCancel(const std::string& text) override { return inner_.retryOrCancel(text); }

private:
    // Private, so a subclass that must call the wrapped platform directly, bypassing its own
    // overrides, keeps its own reference, as JournalingPlatform does with its inner_.
    SetupPlatform& inner_;
};

}  // namespace setup
