// The uninstall program's logic: the start-up checks and the log-driven removal run.
#pragma once

#include "uninstaller/UninstallPlatform.h"
#include "uninstaller/UninstallView.h"

#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

inline constexpr std::string_view kAppTitle = "Karvelo Uninstall";
inline constexpr std::string_view kMutexName = "KarveloZQW";
inline constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo";
inline constexpr std::string_view kConfirmText =
    "Are you sure you want to completely remove Karvelo and all of it's components?";
inline constexpr std::string_view kRunningText =
    "Halcyra Karvelo is already running.Can't Uninstall.";
inline constexpr std::string_view kLogErrorText = "Uninstall error!";
inline constexpr std::string_view kDoneText =
    "Karvelo was successfully removed from your computer.";
inline constexpr std::string_view kTipCaption = "Tip";

// Pauses of the run, which set its pace so the user can follow it.
inline constexpr unsigned kPauseBeforeRegistry = 200;
inline constexpr unsigned kPauseBeforeSetupFolder = 1000;
inline constexpr unsigned kPauseAfterFile = 10;

class Uninstaller {
public:
    explicit Uninstaller(UninstallPlatform& platform) : platform_(platform) {}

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

private:
    void handleEntry(int index, const std::string& line, UninstallView& view);
    void removeSetupFolder(const std::string& path);
    void removeWorkFolder(const std::string& path);

    UninstallPlatform& platform_;
    bool abortRequested_ = false;
    std::vector<std::string> lines_;
};

}  // namespace uninstall
