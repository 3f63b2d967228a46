// Helpers of the engine's tests under Windows: temporary folders, file and registry
// read-back, shell links, a recording platform wrapper and a headless wizard.
#pragma once

#include "setup/engine/forwarding_setup_platform.h"
#include "setup/engine/install_run.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace setup::testing {

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem = "karvelo-engine");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // no trailing backslash
private:
    std::string path_;
};

void removeTree(const std::string& path);
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
std::string readFile(const std::string& path);  // throws when missing

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string text;
    DWORD number = 0;
};
std::optional<RegistryValue> readRegistryValue(HKEY root, const std::string& key, const std::string& name);
bool registryKeyExists(HKEY root, const std::string& key);
// Removes everything an install writes to the registry.
void removeInstallRegistry();

struct LinkInfo {
    std::string target, arguments, workingFolder, description;
};
LinkInfo readShellLink(const std::string& linkPath);

// The real platform with messages recorded instead of shown and, optionally,
// a fixed answer to isUserAdmin (Wine always answers yes).
class RecordingPlatform : public ForwardingSetupPlatform {
public:
    using ForwardingSetupPlatform::ForwardingSetupPlatform;
    std::optional<bool> admin;
    std::vector<std::string> informs;
    bool isUserAdmin() override { return admin ? *admin : ForwardingSetupPlatform::isUserAdmin(); }
    void inform(const std::string& text) override { informs.push_back(text); }
};

// For benchmarks: the run's pauses and progress left out.
class NoPause : public ForwardingSetupPlatform {
public:
    using ForwardingSetupPlatform::ForwardingSetupPlatform;
    void pause(int) override {}
};

class NoProgress : public InstallProgress {
public:
    void setProgressPosition(int) override {}
    void setCurrentFileLine(const std::string&) override {}
};

class HeadlessWizard : public InstallWizard {
public:
    std::vector<WizardPage> pages;
    int minimum = 0, maximum = 0, position = 0;
    std::string currentFileLine, destinationField;
    void showPage(WizardPage page) override { pages.push_back(page); }
    void setProgressRange(int min, int max) override { minimum = min, maximum = max; }
    void setProgressPosition(int p) override { position = p; }
    void setCurrentFileLine(const std::string& text) override { currentFileLine = text; }
    void setDestinationText(const std::string& text) override { destinationField = text; }
};

// The lines of a CR LF text file; fails the test when a line ends otherwise.
std::vector<std::string> crlfLines(const std::string& text);

}  // namespace setup::testing
