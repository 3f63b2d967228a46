// What the Ready page's "Install" button runs.
#pragma once

#include "setup/engine/install_outcome.h"
#include "setup/engine/payload.h"

#include <string>

namespace setup {

class SetupError;
class SetupPlatform;
struct InstallState;

// The wizard's pages, in the order of its page container. Tips is shown between
// Welcome and License to users who are not administrators.
enum class WizardPage { Welcome, License, Destination, StartMenu, Tasks, Ready, Installing, Finish, Tips };

// The wizard as the install run sees it.
class InstallWizard : public InstallProgress {
public:
    virtual void showPage(WizardPage page) = 0;
    virtual void setProgressRange(int minimum, int maximum) = 0;
    // The run has just set state.destinationText to text (the fallback folder):
    // show it in the destination field.
    virtual void setDestinationText(const std::string& text) = 0;
};

inline constexpr const char* EmptyDestinationMessage =
    "No destination folder has been chosen.\rPlease go back and choose the folder to install Karvelo into.";
inline constexpr const char* CreateFolderFailedMessage =
    "Create folder failed ! \rPlease check your system privileges,if you don't convinced that,"
    "you can setup to recommended directory.";
inline constexpr const char* ProductRunningMessage =
    "Karvelo is running.\rPlease close Karvelo, then click Retry to continue the installation,\r"
    "or click Cancel to return to Setup.";
inline constexpr const char* DamagedSetupMessage = "The setup file is damaged.\rPlease download it again.";
inline constexpr const char* TakenBackLine = "The changes Setup made have been taken back.";
// The Installing page's status line while the run takes back what it wrote.
inline constexpr const char* RollingBackText = "Rolling back changes...";

// The message for a failed write, naming its cause. fallbackFollows: the message
// goes on to say that another folder is proposed (the failures of the files in the
// install folder).
std::string failureMessage(const SetupError& error, bool fallbackFollows);

// Installs the compiled-in payload (productManifest()). Runs synchronously on the
// window's thread. Before anything is written a running Karvelo is asked about
// (Retry / Cancel). Every folder, file, shortcut and registry value the attempt
// makes goes into its journal; an attempt that fails or that the user cancels is
// taken back from it, newest first, before anything else happens. A failed write
// of the files in the install folder ("Data", "Cache", the payload, the log) ends
// on page 2 with the Documents folder proposed (a non-administrator's first such
// failure silently retries there); any other failure ends on page 5 after a message
// naming its cause. An empty confirmedDestination only shows
// EmptyDestinationMessage. A cancelled run shows nothing more: the caller ends.
InstallOutcome runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard);
// Installs the given manifest (tests and tools).
InstallOutcome runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard,
                          const PayloadManifest& manifest);

}  // namespace setup
