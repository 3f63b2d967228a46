// In-memory SetupPlatform that records every call, for whole install runs asserted
// line by line; and a wizard stand-in that records what the run shows.
#pragma once

#include "common/FakeRegistry.h"
#include "setup/engine/install_run.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/setup_platform.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace setup::testing {

using SavedLink = ShellLinkRequest;

class FakeSetupPlatform : public SetupPlatform {
public:
    // --- what the system looks like ---
    bool admin = true;
    std::string windows = "C:\\WINDOWS";
    std::map<char, int> drives;             // missing letters: type 1 (no root folder)
    std::map<int, std::int64_t> freeBytes;  // missing drives: -1
    std::map<int, std::string> specialFolders{{CsidlPrograms, "C:\\Users\\u\\Start Menu\\Programs"},
                                              {CsidlPersonal, "C:\\Users\\u\\Documents"}};
    std::string desktop = "C:\\Users\\u\\Desktop";
    std::set<std::string> dirs;  // without trailing backslash
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> payloads;  // key: upper-case name + "/" + type
    std::vector<ProgramsEntry> programsEntries;
    karvelo::testing::FakeRegistry registryNow;  // the registry as it is now
    int productRunningAnswers = 0;               // productRunning() is true this many more times

    // --- faults to inject ---
    std::set<std::string> unwritableFolders;  // no folder can be created at or below these
    std::set<std::string> lockedFiles;        // writes throw "Access denied" (no rights) for these
    std::set<std::string> inUseFiles;         // writes throw a sharing violation for these
    std::set<std::string> fullDiskFiles;      // writes of these find the disk full
    std::set<std::string> failingValues;      // registry value names whose write throws
    std::set<std::string> failingKeys;        // registry keys whose writes throw
    bool renameFails = false;

    // --- what happened ---
    std::vector<std::string> calls;  // every call, one line each
    std::vector<SavedLink> links;
    std::vector<RegistryWrite> registry;
    std::vector<std::string> informs;
    std::vector<Answer> retryAnswers;  // answers of retryOrCancel, in turn; Cancel when used up
    std::function<void()> onPump;      // runs inside pumpEvents, as a click would
    int oleDepth = 0;

    // Drive C: with Program Files and the folders of the user's profile that the platform
    // names (desktop, documents, Start menu programs), as on a fresh machine.
    void addProfileFolders();
    // Payloads 1 to 4, each "payload <n>".
    void setSamplePayloads();
    // Sets payload index (from 1) and the checksums beside it.
    void setPayload(int index, std::string bytes);
    // Flips a bit of the payload's last byte, leaving its checksum as it was.
    void damagePayload(int index);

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

    // Puts a value into the registry as another program would (not recorded as a call).
    void setValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName, RegistryValue value);
    using ValueId = karvelo::testing::FakeRegistry::ValueId;
    std::map<ValueId, RegistryValue> values() const { return registryNow.values(); }
    std::set<std::pair<RegistryRoot, std::string>> keys() const { return registryNow.keys(); }

    // Calls whose line starts with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

private:
    bool writable(const std::string& folder) const;
    // Throws the fault injected for path, if any.
    void checkWrite(const std::string& path) const;
};

class FakeWizard : public InstallWizard {
public:
    std::vector<std::string> events;  // "page 6", "range 1 4", "position 2", "file X", "destination X"
    std::vector<WizardPage> pages() const;
    std::optional<WizardPage> lastPage() const;

    void showPage(WizardPage page) override { events.push_back("page " + std::to_string(static_cast<int>(page))); }
    void setProgressRange(int minimum, int maximum) override {
        events.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void setProgressPosition(int position) override { events.push_back("position " + std::to_string(position)); }
    void setCurrentFileLine(const std::string& text) override { events.push_back("file " + text); }
    void setDestinationText(const std::string& text) override { events.push_back("destination " + text); }
    bool cancelRequested() const override { return cancelled; }
    bool cancelled = false;  // the user has confirmed leaving
};

}  // namespace setup::testing
