/*
 * Implements the in-memory platform and view that the uninstaller tests drive. Files, folders and
 * registry keys live in plain containers, and each override first appends one line of text to
 * calls and then acts, so tests can check call order and use changes() to pick out what altered
 * the system. Lookups are exact string matches, and folders are stored without a trailing
 * backslash. Failures come from flags the test sets: an unreadable or missing log and an
 * unwritable file throw, while an undeletable file or a non-empty folder is quietly left in place.
 */
#include "uninstaller/FakeUninstallPlatform.h"

#include "uninstaller/UninstallLog.h"

#include <stdexcept>
#include <utility>

namespace uninstall::testing {

namespace {

std::string withoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Returns an empty string when there is no backslash. For example, "C:\A" gives "C:".
std::string parentOf(const std::string& path) {
    auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void FakeUninstallPlatform::addFolder(const std::string& path) {
    // Inserts the folder and each ancestor, stopping before the 2-character drive. For example,
    // "C:\A\B\" adds "C:\A\B" and "C:\A", but never "C:".
    for (std::string f = withoutTrailingBackslash(path); f.size() > 2; f = parentOf(f)) folders.insert(f);
}

void FakeUninstallPlatform::addFile(const std::string& path, FakeFile file) {
    // The parent folders are added because emptyFile throws when the parent is missing.
    addFolder(parentOf(path));
    files[path] = std::move(file);
}

void FakeUninstallPlatform::writeLog(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, including the last, ends in CRLF.
    for (const auto& line : lines) text += line + "\r\n";
    addFile(folder + "Uninstall.txt", {text});
}

std::vector<std::string> FakeUninstallPlatform::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (startsWith(c, prefix)) out.push_back(c);
    return out;
}

std::vector<std::string> FakeUninstallPlatform::changes() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (startsWith(c, "emptyFile ") || startsWith(c, "deleteFile ") || startsWith(c, "removeFolder ") ||
            startsWith(c, "deleteRegistryTree ") || c == "handOverOwnRemoval")
            out.push_back(c);
    return out;
}

// Only direct children are checked. Deeper items count through their intermediate folders, which
// addFile inserts.
bool FakeUninstallPlatform::folderIsEmpty(const std::string& f) const {
    auto under = [&](const std::string& p) { return parentOf(p) == f; };
    for (const auto& [path, file] : files)
        if (under(path)) return false;
    for (const auto& sub : folders)
        if (under(sub)) return false;
    return true;
}

std::string FakeUninstallPlatform::exeFolder() { return folder; }
std::string FakeUninstallPlatform::exePath() { return folder + "unin00000.exe"; }
std::string FakeUninstallPlatform::programsFolder() { return programs; }
std::vector<std::string> FakeUninstallPlatform::desktopFolders() { return desktops; }
bool FakeUninstallPlatform::fileExists(const std::string& path) { return files.count(path) > 0; }
bool FakeUninstallPlatform::folderExists(const std::string& path) {
    return folders.count(withoutTrailingBackslash(path)) > 0;
}
karvelo::RegistryAccess& FakeUninstallPlatform::registry() { return restoreRegistry; }

bool FakeUninstallPlatform::handOverOwnRemoval() {
    calls.push_back("handOverOwnRemoval");
    return helperStarts;
}

std::vector<std::string> FakeUninstallPlatform::loadLines(const std::string& path) {
    // The call is recorded before the checks, so failed loads appear in calls too.
    calls.push_back("loadLines " + path);
    auto it = files.find(path);
    if (unreadableLog || it == files.end()) throw std::runtime_error("cannot open " + path);
    return splitLines(it->second.content);
}

Answer FakeUninstallPlatform::confirm(const std::string& text, const std::string& caption) {
    calls.push_back("confirm " + caption + ": " + text);
    return answer;
}

void FakeUninstallPlatform::inform(const std::string& text) { calls.push_back("inform " + text); }

void FakeUninstallPlatform::alert(const std::string& text, const std::string& caption) {
    calls.push_back("alert " + caption + ": " + text);
}

bool FakeUninstallPlatform::claimMutex(const std::string& name) {
    calls.push_back("claimMutex " + name);
    // Returns whether the mutex was already held and marks it held. A second run on the same
    // platform therefore sees it taken unless the test resets mutexExists.
    return std::exchange(mutexExists, true);
}

void FakeUninstallPlatform::emptyFile(const std::string& path) {
    calls.push_back("emptyFile " + path);
    auto it = files.find(path);
    // Fails when the parent folder is missing or an existing file is not writable. Otherwise
    // operator[] creates an absent file with empty content.
    if (!folders.count(parentOf(path)) || (it != files.end() && !it->second.writable))
        throw std::runtime_error("I/O error 5");
    files[path].content.clear();
}

void FakeUninstallPlatform::deleteFile(const std::string& path) {
    calls.push_back("deleteFile " + path);
    auto it = files.find(path);
    // A missing or undeletable file is left as it is, with no error.
    if (it != files.end() && it->second.deletable) files.erase(it);
}

void FakeUninstallPlatform::removeFolder(const std::string& path) {
    calls.push_back("removeFolder " + path);
    std::string f = withoutTrailingBackslash(path);
    if (folders.count(f) && folderIsEmpty(f)) folders.erase(f);
}

void FakeUninstallPlatform::deleteRegistryTree(RegistryRoot, const std::string& keyPath) {
    // The call is recorded under "HKCU\" whatever root is passed.
    calls.push_back("deleteRegistryTree HKCU\\" + keyPath);
    std::string key = "HKCU\\" + keyPath;
    for (auto it = registryKeys.begin(); it != registryKeys.end();)
        it = (*it == key || startsWith(*it, key + "\\")) ? registryKeys.erase(it) : std::next(it);
}

bool FakeUninstallPlatform::isProtectedFolder(const std::string& path) {
    return protectedFolders.count(withoutTrailingBackslash(path)) > 0;
}

void FakeUninstallPlatform::pause(unsigned ms) { calls.push_back("pause " + std::to_string(ms)); }
void FakeUninstallPlatform::pumpEvents() { calls.push_back("pumpEvents"); }

void FakeUninstallPlatform::showCurrentFile(const std::string& path) { calls.push_back("showCurrentFile " + path); }
void FakeUninstallPlatform::setProgressRange(int min, int max) {
    calls.push_back("setProgressRange " + std::to_string(min) + " " + std::to_string(max));
}
void FakeUninstallPlatform::setProgress(int position) { calls.push_back("setProgress " + std::to_string(position)); }
void FakeUninstallPlatform::bringToFront() { calls.push_back("bringToFront"); }
void FakeUninstallPlatform::closeWindow() { calls.push_back("closeWindow"); }

}  // namespace uninstall::testing
