#include "uninstaller/Uninstaller.h"

#include "uninstaller/UninstallLog.h"

#include <stdexcept>

namespace uninstall {

bool Uninstaller::startUp() {
    abortRequested_ = false;
    if (platform_.confirm(std::string(kConfirmText), std::string(kTipCaption)) != Answer::Yes) {
        abortRequested_ = true;
        return false;
    }
    if (platform_.claimMutex(std::string(kMutexName))) {
        platform_.inform(std::string(kRunningText));
        abortRequested_ = true;
        return false;
    }
    try {
        lines_ = loadUninstallLog();
    } catch (const std::exception&) {
        abortRequested_ = true;
        platform_.inform(std::string(kLogErrorText));
        return false;
    }
    return true;
}

std::vector<std::string> Uninstaller::loadUninstallLog() {
    std::vector<std::string> lines =
        platform_.loadLines(platform_.exeFolder() + std::string(kLogFileName));
    if (!hasLogTitle(lines)) throw std::runtime_error("not an uninstall log");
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
    platform_.deleteRegistryTree(RegistryRoot::CurrentUser, std::string(kUninstallKey));
    for (int i = 1; i <= count; ++i) {
        // Each entry on its own: a failure drops the rest of that entry, silently,
        // and leaves the progress bar where it was.
        try {
            handleEntry(i, lines[i], view);
        } catch (const std::exception&) {
        }
    }
    platform_.alert(std::string(kDoneText), std::string(kTipCaption));
    platform_.pumpEvents();
    view.closeWindow();
}

void Uninstaller::handleEntry(int index, const std::string& line, UninstallView& view) {
    LogEntry entry = classifyEntry(line);
    switch (entry.kind) {
    case EntryKind::SetupFolder:
        platform_.pause(kPauseBeforeSetupFolder);
        platform_.pumpEvents();
        removeSetupFolder(entry.path);
        view.setProgress(index);
        break;
    case EntryKind::WorkFolder:
        removeWorkFolder(entry.path);
        view.setProgress(index);
        break;
    case EntryKind::File:
        view.showCurrentFile(entry.path);
        platform_.emptyFile(entry.path);  // throws when it can't: the file stays as it was
        platform_.deleteFile(entry.path);
        view.setProgress(index);
        platform_.pause(kPauseAfterFile);
        platform_.pumpEvents();
        break;
    case EntryKind::Invalid:
        break;  // not ours to touch; the progress bar doesn't move for it
    }
}

void Uninstaller::removeSetupFolder(const std::string& path) {
    // Deepest first; each attempt removes only an empty folder. The climb stops below
    // any folder that isn't ours to remove, even when it happens to be empty.
    for (const std::string& folder : folderClimb(path)) {
        if (platform_.isProtectedFolder(folder)) break;
        platform_.removeFolder(folder);
    }
}

void Uninstaller::removeWorkFolder(const std::string& path) {
    if (!platform_.isProtectedFolder(path)) platform_.removeFolder(path);
}

}  // namespace uninstall
