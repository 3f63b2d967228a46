// Helpers of the engine's tests under Windows: registry read-back, shell links,
// a recording platform wrapper and a headless wizard; the file helpers beside them.
#pragma once

#include "setup/engine/forwarding_setup_platform.h"
#include "setup/engine/install_run.h"
#include "tests/win32/support/TestFiles.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace setup::testing {

using karvelo::testing::fileExists;
using karvelo::testing::folderExists;
using karvelo::testing::readFile;
using karvelo::testing::removeTree;
using karvelo::testing::StubbornFiles;
using karvelo::testing::TempFolder;
using karvelo::testing::writeFile;

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string text;
    DWORD number = 0;
};
std::optional<RegistryValue> readRegistryValue(HKEY root, const std::string& key, const std::string& name);
bool registryKeyExists(HKEY root, const std::string& key);
// Removes everything an install writes to the registry.
void removeInstallRegistry();
// Removes what an install leaves outside its folder: the registry entries, the
// Start-menu group's folder and the desktop link.
void removeInstallTraces(const std::string& groupFolder, const std::string& desktopLink);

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

// The real platform's free-space figures, each kept as it was handed out. A test
// checks a free-space line against the text made from that very figure: a new query
// would meet what other programs have written to the disk since.
class DiskFreeRecorder : public ForwardingSetupPlatform {
public:
    using ForwardingSetupPlatform::ForwardingSetupPlatform;
    std::int64_t diskFree(int drive) override;
    void Forget();
    // The free-space line for the path (freeSpaceText) from the figures handed out;
    // a drive that was not asked fails the test.
    std::string LineFrom(const std::string& path);

private:
    std::mutex mutex_;
    std::map<int, std::int64_t> handedOut_;  // by drive number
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
