/*
 * Records what an install attempt creates or replaces, and takes it back. JournalingPlatform sits
 * between the install steps and the real platform. For files and registry values it adds an entry
 * before forwarding the write. For folders it adds entries after the folders are made.
 * InstallJournal::rollback later walks those entries newest first and undoes each through the
 * platform. Files deleted through the wrapper are remembered, so a later write to the same path
 * counts as replacing an existing file and is kept on rollback.
 */
#include "setup/engine/install_journal.h"

#include <algorithm>
#include <exception>

namespace setup {

namespace {

// The size check keeps a lone "\" intact; "C:\A\B\" becomes "C:\A\B" and "C:\" becomes "C:".
std::string withoutTrailingBackslashes(std::string path) {
    while (path.size() > 1 && path.back() == '\\') path.pop_back();
    return path;
}

// The folder itself and its parents up to (not including) the drive or share root,
// innermost first.
std::vector<std::string> folderChain(const std::string& path) {
    std::vector<std::string> chain;
    std::string p = withoutTrailingBackslashes(path);
    // Example: "C:\A\B\" gives "C:\A\B", then "C:\A"; "C:" has no backslash, so the loop stops
    // there.
    while (!p.empty()) {
        const auto cut = p.find_last_of('\\');
        if (cut == std::string::npos) break;  // "C:" or a relative first name: not ours to make
        chain.push_back(p);
        p = p.substr(0, cut);
    }
    return chain;
}

InstallJournal::Entry folderEntry(std::string path) {
    InstallJournal::Entry e;
    e.kind = InstallJournal::Kind::Folder;
    e.path = std::move(path);
    return e;
}

// kind is left at its default, File.
InstallJournal::Entry fileEntry(std::string path, bool existed) {
    InstallJournal::Entry e;
    e.path = std::move(path);
    e.existed = existed;
    return e;
}

// A file marked existed is left alone because its old contents cannot be restored. A registry
// entry hands its RestoreRecord to giveBack to restore what was there.
void undo(SetupPlatform& platform, const InstallJournal::Entry& e) {
    switch (e.kind) {
    case InstallJournal::Kind::File:
        if (!e.existed) platform.deleteFile(e.path);
        break;
    case InstallJournal::Kind::Folder: platform.removeDirectory(e.path); break;
    case InstallJournal::Kind::Registry: karvelo::giveBack(platform, e.value); break;
    }
}

}  // namespace

void InstallJournal::rollback(SetupPlatform& platform, std::size_t keep,
                              const std::function<void(std::size_t)>& undone) noexcept {
    while (entries_.size() > keep) {
        try {
            // The entry is popped even when undo throws, so the loop always ends. An entry that
            // cannot be undone is forgotten rather than retried.
            undo(platform, entries_.back());
        } catch (const std::exception&) {
            // Left as it is; the rest is still taken back.
        }
        entries_.pop_back();
        try {
            // Receives the count still held. For example, 5 entries with keep 2 give undone(4),
            // undone(3), undone(2).
            if (undone) undone(entries_.size());
        } catch (const std::exception&) {}
    }
}

bool JournalingPlatform::forceDirectories(const std::string& path) {
    std::vector<std::string> missing;
    // The existence checks must run before the folders are created, since afterwards a made folder
    // cannot be told from an old one. Example: for "C:\A\B\C" with only "C:\A" present, missing
    // holds "C:\A\B\C" then "C:\A\B".
    for (const std::string& folder : folderChain(path)) {
        if (inner_.directoryExists(folder)) break;
        missing.push_back(folder);
    }
    const bool made = inner_.forceDirectories(path);
    // Outermost first, so rollback removes the innermost first; levels made before
    // a failure are recorded too.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (inner_.directoryExists(*it)) journal_.add(folderEntry(*it));
    return made;
}

void JournalingPlatform::makeDirectory(const std::string& path) {
    inner_.makeDirectory(path);
    // Stored in the same trailing-backslash-free form that folderChain produces.
    journal_.add(folderEntry(withoutTrailingBackslashes(path)));
}

void JournalingPlatform::recordFile(const std::string& path) {
    // A file deleted earlier through this wrapper no longer exists on disk, but it was there
    // before the install. Checking replaced_ keeps it from being deleted on rollback.
    const bool existed = std::ranges::find(replaced_, path) != replaced_.end() || inner_.fileExists(path);
    journal_.add(fileEntry(path, existed));
}

void JournalingPlatform::writeFile(const std::string& path, std::span<const std::byte> bytes) {
    recordFile(path);
    inner_.writeFile(path, bytes);
}

void JournalingPlatform::deleteFile(const std::string& path) {
    // Only a file that really existed is remembered; deleting a missing path leaves replaced_
    // unchanged.
    if (inner_.fileExists(path)) replaced_.push_back(path);
    inner_.deleteFile(path);
}

void JournalingPlatform::renameFile(const std::string& from, const std::string& to) {
    // Only the destination is journaled: rolling back deletes it unless it existed, and the source
    // name is not restored.
    recordFile(to);
    inner_.renameFile(from, to);
}

void JournalingPlatform::saveLines(const std::string& path, const std::vector<std::string>& lines) {
    recordFile(path);
    inner_.saveLines(path, lines);
}

void JournalingPlatform::saveShellLink(const ShellLinkRequest& link) {
    recordFile(link.linkPath);
    inner_.saveShellLink(link);
}

void JournalingPlatform::recordValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                     const RegistryValue& value) {
    InstallJournal::Entry e;
    e.kind = InstallJournal::Kind::Registry;
    // Runs before the inner write, so the record captures the value and key as they were before
    // this write.
    e.value = karvelo::recordBeforeWrite(inner_, root, keyPath, name, value);
    journal_.add(std::move(e));
}

void JournalingPlatform::registryWriteString(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName, const std::string& text) {
    recordValue(root, keyPath, valueName, RegistryValue::text(text));
    inner_.registryWriteString(root, keyPath, valueName, text);
}

void JournalingPlatform::registryWriteInteger(RegistryRoot root, const std::string& keyPath,
                                              const std::string& valueName, std::uint32_t number) {
    recordValue(root, keyPath, valueName, RegistryValue::dword(number));
    inner_.registryWriteInteger(root, keyPath, valueName, number);
}

void JournalingPlatform::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                    const RegistryValue& value) {
    recordValue(root, keyPath, name, value);
    inner_.writeValue(root, keyPath, name, value);
}

}  // namespace setup
