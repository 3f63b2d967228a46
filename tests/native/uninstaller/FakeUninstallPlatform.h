// In-memory system for the uninstaller's logic: files, folders, one registry tree,
// the mutex and the user's answers, with every call recorded in order.
#pragma once

#include "common/FakeRegistry.h"
#include "uninstaller/UninstallPlatform.h"
#include "uninstaller/UninstallView.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace uninstall::testing {

struct FakeFile {
    std::string content;
    bool writable = true;   // false: read-only, hidden or held open without write sharing
    bool deletable = true;  // false: held open without delete sharing
};

class FakeUninstallPlatform : public UninstallPlatform, public UninstallView {
public:
    // The system.
    std::string folder = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
    std::string programs = "C:\\Users\\me\\Start Menu\\Programs";
    std::vector<std::string> desktops = {"C:\\Users\\me\\Desktop"};
    karvelo::testing::FakeRegistry restoreRegistry;  // the values restore records name
    bool helperStarts = true;                        // whether the helper that removes the program can run
    std::map<std::string, FakeFile> files;           // full path -> file
    std::set<std::string> folders;                   // full paths without trailing backslash
    std::set<std::string> registryKeys;              // "HKCU\<path>"
    std::set<std::string> protectedFolders;          // as isProtectedFolder compares them
    bool mutexExists = false;
    bool unreadableLog = false;
    Answer answer = Answer::Yes;

    // Every call, in order, e.g. "removeFolder C:\A", "pause 10", "setProgress 3".
    std::vector<std::string> calls;

    // Adds a file and all folders above it.
    void addFile(const std::string& path, FakeFile file = {});
    void addFolder(const std::string& path);
    void writeLog(const std::vector<std::string>& lines);
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    // Calls that change the system (files, folders, registry).
    std::vector<std::string> changes() const;

    // UninstallPlatform
    std::string exeFolder() override;
    std::string exePath() override;
    std::string programsFolder() override;
    std::vector<std::string> desktopFolders() override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    karvelo::RegistryAccess& registry() override;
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

    // UninstallView
    void showCurrentFile(const std::string& path) override;
    void setProgressRange(int min, int max) override;
    void setProgress(int position) override;
    void bringToFront() override;
    void closeWindow() override;

private:
    bool folderIsEmpty(const std::string& folder) const;
};

}  // namespace uninstall::testing
