// A wizard install and a very silent install with the same choices leave the same
// files, log, shortcuts and registry.
#include "WizardHarness.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"
#include "tests/win32/support/ChildProcess.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace wizardtest {
namespace {

using namespace guitest;
using namespace setup::testing;

// The Start-menu group given to both installs; clean() removes its folder under Programs.
const char* const kGroup = "Karvelo Same Test";

// Every value below a key, by "subkey\name", with its type and bytes.
void dumpKey(HKEY root, const std::string& path, std::map<std::string, std::string>& out) {
    HKEY key = nullptr;
    // A missing key adds nothing, so a key that is absent on both sides compares equal.
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[512];
    BYTE data[4096];
    for (DWORD i = 0;; ++i) {
        // The lengths are in/out arguments and must be reset before each call.
        DWORD nameLength = sizeof name, type = 0, size = sizeof data;
        if (::RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        // The type number goes in front of the raw bytes, so equal bytes with a different type
        // still differ; e.g. type 1 with bytes "ab\0" gives "1:ab\0".
        out[path + "\\" + name] = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size);
    }
    // Subkey names are collected and the key is closed before recursing, so only one key handle is
    // open at a time.
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name;
        if (::RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    ::RegCloseKey(key);
    // Each value of a subkey is recorded under its full path from the root key, e.g.
    // path\Sub\name.
    for (const std::string& s : subkeys) dumpKey(root, path + "\\" + s, out);
}

// Each map is compared whole, so an extra or missing entry fails the test as a changed value does.
struct Snapshot {
    std::map<std::string, std::string> files, links, registry;
};

class WizardSilentSame : public ::testing::Test {
protected:
    void SetUp() override {
        programs = real.specialFolderPath(setup::CsidlPrograms);
        desktop = real.desktopFolder();
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(desktop.empty());
        // Cleaning before the test keeps traces of an earlier aborted run out of the first
        // snapshot.
        clean();
    }
    void TearDown() override { clean(); }
    // Called between the two installs, so the silent install starts from the same state as the
    // wizard did.
    void clean() {
        removeInstallTraces(programs + "\\" + kGroup, desktop + "\\Karvelo.lnk");
        removeTree(temp.path() + "\\Karvelo");
    }
    Snapshot take() {
        Snapshot s;
        const std::string folder = temp.path() + "\\Karvelo\\";
        for (const std::string& name : setup::productManifest()) s.files[name] = readFile(folder + name);
        const std::string log = readFile(folder + setup::UninstallLogFileName);
        s.files[setup::UninstallLogFileName] = log;
        // These folders are recorded only by whether they exist.
        for (const char* sub : {"Data", "Cache"}) s.files[sub] = folderExists(folder + sub) ? "folder" : "missing";
        // Shortcuts are found through the uninstall log: every line ending in .lnk is read as a
        // shell link.
        for (const std::string& line : crlfLines(log)) {
            if (!line.ends_with(".lnk")) continue;
            const LinkInfo l = readShellLink(line);
            s.links[line] = l.target + "|" + l.arguments + "|" + l.workingFolder + "|" + l.description;
        }
        dumpKey(HKEY_CURRENT_USER, setup::UninstallKeyPath, s.registry);
        dumpKey(HKEY_CURRENT_USER, setup::ExplorerPolicyKeyPath, s.registry);
        // Only top-level keys under HKEY_CLASSES_ROOT are dumped here; dumpKey walks their subkeys
        // itself.
        for (const setup::RegistryWrite& w : setup::administratorWrites(folder))
            if (w.root == setup::RegistryRoot::ClassesRoot && w.keyPath.find('\\') == std::string::npos)
                dumpKey(HKEY_CLASSES_ROOT, w.keyPath, s.registry);
        return s;
    }

    // Declared first, so it is set up before the other members and released after them.
    ui::ComInit com;
    setup::Win32SetupPlatform real{"Setup"};
    TestPlatform platform{real};
    TempFolder temp{"karvelo-same"};
    std::string programs, desktop;
};

TEST_F(WizardSilentSame, SameChoicesLeaveTheSameFilesLogShortcutsAndRegistry) {
    // Both installs run in the same working folder: Wine's shell link object saves the
    // web links' targets relative to it.
    char previous[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(temp.path().c_str()));
    // Restores the previous working folder on every way out of the test, including a failed
    // ASSERT.
    struct Restore {
        const char* folder;
        ~Restore() { ::SetCurrentDirectoryA(folder); }
    } restore{previous};

    Snapshot wizard;
    {
        // The wizard is destroyed at the end of this block, before clean() and the silent install.
        Wizard w(platform, real);
        w.Destination = temp.path();
        w.ToPage(3);
        // The same group as the /GROUP given to the silent install below.
        SetEditText(w.Form().Edit2.Handle(), std::string(kGroup) + "\\Karvelo");
        w.ToPage(5);
        ASSERT_EQ(w.Page(), 5);
        // Clicking Button17 on page 5 leads to page 7; the test waits for it before taking the
        // snapshot.
        Click(w.Form().Button17.Handle());
        ASSERT_TRUE(w.WaitPage(7));
        wizard = take();
    }
    // Makes sure the comparison is not between two empty snapshots.
    ASSERT_FALSE(wizard.links.empty());
    ASSERT_GT(wizard.registry.size(), 50u);
    clean();

    // /DIR and /GROUP repeat the choices made in the wizard.
    ChildProcess setup(SETUP_EXE,
                       "/VERYSILENT /NOLAUNCH \"/DIR=" + temp.path() + "\" \"/GROUP=" + kGroup + "\\Karvelo\"",
                       temp.path());
    ASSERT_EQ(setup.WaitForExit(), 0);
    const Snapshot silent = take();
    EXPECT_EQ(silent.files, wizard.files);
    EXPECT_EQ(silent.links, wizard.links);
    EXPECT_EQ(silent.registry, wizard.registry);
}

}  // namespace
}  // namespace wizardtest
