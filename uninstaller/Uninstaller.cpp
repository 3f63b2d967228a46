#include "uninstaller/Uninstaller.h"

#include "common/registry_restore.h"
#include "common/error.h"

#include <algorithm>

namespace uninstall {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string withoutTrailingBackslash(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Both compared as the file system does for ASCII names: case ignored, a folder's
// trailing backslash ignored.
bool sameFolder(const std::string& a, const std::string& b) {
    return lower(withoutTrailingBackslash(a)) == lower(withoutTrailingBackslash(b));
}

// path lies inside folder, at any depth (not the folder itself).
bool isBelow(const std::string& path, const std::string& folder) {
    const std::string f = lower(withoutTrailingBackslash(folder)) + "\\";
    const std::string p = lower(withoutTrailingBackslash(path));
    return f.size() > 1 && p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

std::string parentOf(const std::string& path) {
    auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

constexpr std::size_t kMaxPath = 260;

}  // namespace

int exitCode(UninstallOutcome outcome) {
    switch (outcome) {
    case UninstallOutcome::Removed: return 0;
    case UninstallOutcome::Cancelled: return 2;
    case UninstallOutcome::ProductRunning: return 6;
    case UninstallOutcome::LogInvalid: return 7;
    case UninstallOutcome::Leftovers: return 8;
    }
    return 8;
}

std::string leftoversMessage(const std::vector<std::string>& remaining) {
    // Lines of a damaged log can be anything: shown shortened and without control characters.
    auto shown = [](std::string item) {
        if (item.size() > kMaxPath) item = item.substr(0, kMaxPath) + "...";
        for (char& c : item)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        return item;
    };
    std::string text(kLeftoversText);
    const std::size_t named = std::min(remaining.size(), kLeftoversNamed);
    for (std::size_t i = 0; i < named; ++i) text += "\r" + shown(remaining[i]);
    if (remaining.size() > named) text += "\rand " + std::to_string(remaining.size() - named) + " more";
    return text;
}

bool Uninstaller::startUp() {
    abortRequested_ = false;
    outcome_ = UninstallOutcome::Cancelled;
    const bool asks = mode_ == Mode::Normal;
    if (asks && platform_.confirm(std::string(kConfirmText), std::string(kTipCaption)) != Answer::Yes) {
        abortRequested_ = true;
        return false;
    }
    if (platform_.claimMutex(std::string(kMutexName))) {
        if (asks) platform_.inform(std::string(kRunningText));
        outcome_ = UninstallOutcome::ProductRunning;
        abortRequested_ = true;
        return false;
    }
    try {
        lines_ = loadUninstallLog();
    } catch (const std::exception&) {
        abortRequested_ = true;
        outcome_ = UninstallOutcome::LogInvalid;
        if (asks) platform_.inform(std::string(kLogErrorText));
        return false;
    }
    return true;
}

std::vector<std::string> Uninstaller::loadUninstallLog() {
    std::vector<std::string> lines = platform_.loadLines(platform_.exeFolder() + std::string(kLogFileName));
    if (!hasLogTitle(lines)) throw karvelo::Error("not an uninstall log");
    return lines;
}

void Uninstaller::runRemoval(const std::vector<std::string>& lines, UninstallView& view) {
    if (abortRequested_) return;
    const int count = lines.empty() ? 0 : static_cast<int>(lines.size() - 1);
    // A title-only log has no entries: an empty range would be refused by the bar,
    // so it gets a range of one that stays empty.
    view.setProgressRange(count > 0 ? 1 : 0, count > 0 ? count : 1);
    view.setProgress(0);
    view.bringToFront();
    platform_.pumpEvents();
    platform_.pause(kPauseBeforeRegistry);
    // The records live in the uninstall key: they are read, and the old values given
    // back, before anything else changes. A second run finds nothing left to give back.
    karvelo::restoreFromRecords(platform_.registry(), karvelo::readRestoreRecords(platform_.registry()));
    ownProgramListed_ = ownLogListed_ = installFolderListed_ = false;
    folders_ = {platform_.exeFolder(), platform_.exePath(), platform_.programsFolder(), platform_.desktopFolders()};
    for (int i = 1; i <= count; ++i) {
        // Each entry on its own: a failure drops the rest of that entry and leaves the
        // progress bar where it was; what it left is found below.
        try {
            handleEntry(i, lines[i], view);
        } catch (const std::exception&) {}
    }
    // While anything listed remains, the log, this program and the entry in the list of
    // installed programs stay, so the user can run the uninstall again.
    remaining_ = whatRemains(lines);
    const std::string log = folders_.install + std::string(kLogFileName);
    if (remaining_.empty() && ownLogListed_) {
        platform_.deleteFile(log);
        if (platform_.fileExists(log)) remaining_.push_back(log);
        // The log kept the install folder; without a helper to climb after us, climb again.
        if (!ownProgramListed_ && installFolderListed_) removeFolderClimb(platform_, folders_.install);
    }
    if (remaining_.empty() && ownProgramListed_ && !platform_.handOverOwnRemoval())
        remaining_.push_back(folders_.program);
    if (remaining_.empty()) {
        platform_.deleteRegistryTree(RegistryRoot::CurrentUser, std::string(kUninstallKey));
        outcome_ = UninstallOutcome::Removed;
    } else {
        outcome_ = UninstallOutcome::Leftovers;
    }
    if (mode_ == Mode::Normal)
        platform_.alert(remaining_.empty() ? std::string(kDoneText) : leftoversMessage(remaining_),
                        std::string(kTipCaption));
    platform_.pumpEvents();
    view.closeWindow();
}

void Uninstaller::handleEntry(int index, const std::string& line, UninstallView& view) {
    LogEntry entry = classifyEntry(line);
    if (entry.kind != EntryKind::Invalid && !isInSetupFolders(entry)) return;  // refused, whatever the log says
    switch (entry.kind) {
    case EntryKind::SetupFolder:
        platform_.pause(kPauseBeforeSetupFolder);
        platform_.pumpEvents();
        if (sameFolder(entry.path, folders_.install) && !platform_.isProtectedFolder(entry.path)) {
            installFolderListed_ = true;
            platform_.removeFolder(folders_.install + std::string(kCacheFolderName));
        }
        removeSetupFolder(entry.path);
        view.setProgress(index);
        break;
    case EntryKind::WorkFolder:
        removeWorkFolder(entry.path);
        view.setProgress(index);
        break;
    case EntryKind::File:
        view.showCurrentFile(entry.path);
        if (isOwnProgram(entry.path)) {
            ownProgramListed_ = true;  // goes at the end, after the program has ended
        } else if (isOwnLog(entry.path)) {
            ownLogListed_ = true;  // goes at the end, when nothing else remains
        } else {
            platform_.emptyFile(entry.path);  // throws when it can't: the file stays as it was
            platform_.deleteFile(entry.path);
        }
        view.setProgress(index);
        platform_.pause(kPauseAfterFile);
        platform_.pumpEvents();
        break;
    case EntryKind::Invalid: break;  // not ours to touch; the progress bar doesn't move for it
    }
}

void removeFolderClimb(UninstallPlatform& platform, const std::string& path) {
    // Deepest first; each attempt removes only an empty folder. The climb stops below
    // any folder that isn't ours to remove, even when it happens to be empty.
    for (const std::string& folder : folderClimb(path)) {
        if (platform.isProtectedFolder(folder)) break;
        platform.removeFolder(folder);
    }
}

void Uninstaller::removeSetupFolder(const std::string& path) { removeFolderClimb(platform_, path); }

void Uninstaller::removeWorkFolder(const std::string& path) {
    if (!platform_.isProtectedFolder(path)) platform_.removeFolder(path);
}

bool Uninstaller::isOwnProgram(const std::string& path) { return lower(path) == lower(folders_.program); }

bool Uninstaller::isOwnLog(const std::string& path) {
    return lower(path) == lower(folders_.install + std::string(kLogFileName));
}

bool Uninstaller::isInSetupFolders(const LogEntry& entry) {
    const std::string& install = folders_.install;
    const std::string& programs = folders_.programs;
    switch (entry.kind) {
    case EntryKind::File: {
        if (isBelow(entry.path, install)) return true;
        if (!programs.empty() && isBelow(entry.path, programs) && lower(entry.path).ends_with(".lnk")) return true;
        if (lower(nameOf(entry.path)) != lower(std::string(kDesktopLinkName))) return false;
        const auto& desktops = folders_.desktops;
        return std::any_of(desktops.begin(), desktops.end(),
                           [&](const std::string& d) { return !d.empty() && sameFolder(parentOf(entry.path), d); });
    }
    case EntryKind::WorkFolder: return isBelow(entry.path, install);
    case EntryKind::SetupFolder:
        return sameFolder(entry.path, install) || (!programs.empty() && isBelow(entry.path, programs));
    case EntryKind::Invalid: break;
    }
    return false;
}

std::vector<std::string> Uninstaller::whatRemains(const std::vector<std::string>& lines) {
    std::vector<std::string> remainingFiles;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        LogEntry entry = classifyEntry(lines[i]);
        if (entry.kind != EntryKind::File || !isInSetupFolders(entry)) continue;
        if (isOwnProgram(entry.path) || isOwnLog(entry.path)) continue;  // the run's end decides
        if (platform_.fileExists(entry.path)) remainingFiles.push_back(entry.path);
    }
    std::vector<std::string> remaining;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        LogEntry entry = classifyEntry(line);
        if (entry.kind == EntryKind::Invalid || !isInSetupFolders(entry)) {
            if (!line.empty()) remaining.push_back(line);  // refused: it names something we didn't remove
        } else if (entry.kind == EntryKind::File) {
            if (std::find(remainingFiles.begin(), remainingFiles.end(), entry.path) != remainingFiles.end())
                remaining.push_back(entry.path);
        } else if (platform_.folderExists(entry.path)) {
            // A folder counts only for what setup put there; user files keep it quietly.
            bool holdsOurs = std::any_of(remainingFiles.begin(), remainingFiles.end(),
                                         [&](const std::string& f) { return isBelow(f, entry.path); });
            if (holdsOurs) remaining.push_back(entry.path);
        }
    }
    return remaining;
}

}  // namespace uninstall
