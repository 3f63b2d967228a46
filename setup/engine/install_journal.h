// What one install attempt has created or replaced, in the order it happened, so
// that a failed or cancelled attempt can be taken back. Nothing else keeps a list
// of what was done.
#pragma once

#include "setup/engine/forwarding_setup_platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace setup {

class InstallJournal {
public:
    enum class Kind { Folder, File, Registry };

    struct Entry {
        Kind kind = Kind::File;
        std::string path;      // the folder or file
        bool existed = false;  // a file that was there before: its old bytes are gone, so it stays
        // A registry value: what was written, what was there, the key made for it.
        karvelo::RestoreRecord value;
        bool operator==(const Entry&) const = default;
    };

    const std::vector<Entry>& entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    void add(Entry entry) { entries_.push_back(std::move(entry)); }

    // Takes back every entry after the first `keep`, newest first, and forgets them.
    // Files and folders that were there before stay, folders that still hold
    // something stay, registry values someone changed since stay. Never throws: one
    // thing that cannot be taken back does not stop the rest. undone(remaining) is
    // called after each entry.
    void rollback(SetupPlatform& platform, std::size_t keep = 0,
                  const std::function<void(std::size_t remaining)>& undone = {}) noexcept;

private:
    std::vector<Entry> entries_;
};

// The platform as an install attempt sees it: every folder, file, shortcut and
// registry value made or replaced through it goes into the journal before it is
// written, with what was there before.
class JournalingPlatform : public ForwardingSetupPlatform {
public:
    JournalingPlatform(SetupPlatform& inner, InstallJournal& journal)
        : ForwardingSetupPlatform(inner), inner_(inner), journal_(journal) {}

    bool forceDirectories(const std::string& path) override;
    void makeDirectory(const std::string& path) override;
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override;
    void deleteFile(const std::string& path) override;
    void renameFile(const std::string& from, const std::string& to) override;
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override;
    void saveShellLink(const ShellLinkRequest& link) override;
    void registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override;
    void registryWriteInteger(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                              std::uint32_t number) override;
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override;

private:
    void recordFile(const std::string& path);
    void recordValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                     const RegistryValue& value);

    SetupPlatform& inner_;
    InstallJournal& journal_;
    std::vector<std::string> replaced_;  // files that were there and were deleted to be replaced (a few)
};

}  // namespace setup
