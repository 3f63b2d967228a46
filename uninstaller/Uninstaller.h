// The uninstall program's logic: the start-up checks and the log-driven removal run.
#pragma once

#include "uninstaller/UninstallLog.h"
#include "uninstaller/UninstallPlatform.h"
#include "uninstaller/UninstallView.h"

#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

inline constexpr std::string_view kAppTitle = "Karvelo Uninstall";
inline constexpr std::string_view kMutexName = "KarveloZQW";
inline constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo";
inline constexpr std::string_view kUninstallerFileName = "unin00000.exe";
inline constexpr std::string_view kDesktopLinkName = "Karvelo.lnk";
inline constexpr std::string_view kCacheFolderName = "Cache";  // made by setup, not logged
inline constexpr std::string_view kConfirmText =
    "Are you sure you want to completely remove Karvelo and all of it's components?";
inline constexpr std::string_view kRunningText = "Halcyra Karvelo is already running.Can't Uninstall.";
inline constexpr std::string_view kLogErrorText = "Uninstall error!";
inline constexpr std::string_view kDoneText = "Karvelo was successfully removed from your computer.";
inline constexpr std::string_view kLeftoversText =
    "Karvelo was not completely removed from your computer. These items remain:";
inline constexpr std::string_view kTipCaption = "Tip";
// Remaining items named in the closing message before "and N more".
inline constexpr std::size_t kLeftoversNamed = 5;

// Pauses of the run, which set its pace so the user can follow it.
inline constexpr unsigned kPauseBeforeRegistry = 200;
inline constexpr unsigned kPauseBeforeSetupFolder = 1000;
inline constexpr unsigned kPauseAfterFile = 10;

// Normal: questions, window and messages. Silent (/SILENT): the window only.
// VerySilent (/VERYSILENT): nothing shown. The outcome is the exit code either way.
enum class Mode { Normal, Silent, VerySilent };

// How a run ended. The exit codes are those of Setup where the meaning is shared.
enum class UninstallOutcome {
    Removed,         // 0: everything listed is gone, and so is the uninstall entry
    Cancelled,       // 2: the user said No or closed the window before the run
    ProductRunning,  // 6: Karvelo or another uninstaller is running; nothing touched
    LogInvalid,      // 7: Uninstall.txt missing, unreadable or not ours; nothing touched
    Leftovers,       // 8: removed what could be; something listed remains, the entry stays
};
int exitCode(UninstallOutcome outcome);
inline constexpr int kBadCommandLineExitCode = 1;

// The closing text for what remains: a handful of items, then "and N more".
std::string leftoversMessage(const std::vector<std::string>& remaining);

class Uninstaller {
public:
    explicit Uninstaller(UninstallPlatform& platform, Mode mode = Mode::Normal) : platform_(platform), mode_(mode) {}

    // The creation handler's checks: confirmation, the running product, the log.
    // True when the run may go ahead; lines() then holds the log. On false the
    // program is to end with nothing touched.
    bool startUp();

    // The log beside the program, checked; throws when missing, unreadable or not ours.
    std::vector<std::string> loadUninstallLog();

    // The removal run, once, driven by the timer. Does nothing after a refusal.
    void runRemoval(const std::vector<std::string>& lines, UninstallView& view);

    const std::vector<std::string>& lines() const { return lines_; }
    bool abortRequested() const { return abortRequested_; }
    void requestAbort() { abortRequested_ = true; }
    Mode mode() const { return mode_; }
    UninstallOutcome outcome() const { return outcome_; }
    // What the last run left of the log's entries, in log order.
    const std::vector<std::string>& remaining() const { return remaining_; }

private:
    void handleEntry(int index, const std::string& line, UninstallView& view);
    void removeSetupFolder(const std::string& path);
    void removeWorkFolder(const std::string& path);
    // Whether the entry lies where setup puts things: the install folder (the log's
    // own), the Start menu's Programs folder, the desktop link.
    bool isInSetupFolders(const LogEntry& entry);
    bool isOwnProgram(const std::string& path);
    bool isOwnLog(const std::string& path);
    std::vector<std::string> whatRemains(const std::vector<std::string>& lines);

    UninstallPlatform& platform_;
    Mode mode_;
    bool abortRequested_ = false;
    bool ownProgramListed_ = false;
    bool ownLogListed_ = false;
    bool installFolderListed_ = false;
    UninstallOutcome outcome_ = UninstallOutcome::Cancelled;
    // Where setup puts things, asked once per run.
    struct SetupFolders {
        std::string install;  // the log's folder, ending in a backslash
        std::string program;  // this program
        std::string programs;
        std::vector<std::string> desktops;
    } folders_;
    std::vector<std::string> lines_;
    std::vector<std::string> remaining_;
};

// Removes a setup folder and then every parent that is empty, deepest first, stopping
// below the first folder that isn't ours to remove.
void removeFolderClimb(UninstallPlatform& platform, const std::string& path);

}  // namespace uninstall
