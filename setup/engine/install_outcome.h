// How an install run ended. The wizard turns it into a message or a page, the
// silent modes into the process exit code, the log option into a line; the exit
// codes are defined here and nowhere else.
#pragma once

namespace setup {

enum class InstallOutcome {
    Installed,            // everything written, the Finish page is next
    Cancelled,            // the user confirmed exit during the run; what it wrote is taken back
    DamagedSetup,         // a payload of this program is missing or damaged
    UnusableDestination,  // no destination, or its folder cannot be created
    Failed,               // a write failed (in use, disk full, no rights...); taken back
    ProductRunning,       // Karvelo runs and the user chose not to close it
};

// Exit code of a command line that cannot be understood.
inline constexpr int BadCommandLineExitCode = 1;

constexpr int exitCode(InstallOutcome outcome) {
    switch (outcome) {
    case InstallOutcome::Installed: return 0;
    case InstallOutcome::Cancelled: return 2;
    case InstallOutcome::DamagedSetup: return 3;
    case InstallOutcome::UnusableDestination: return 4;
    case InstallOutcome::Failed: return 5;
    case InstallOutcome::ProductRunning: return 6;
    }
    return 5;
}

}  // namespace setup
