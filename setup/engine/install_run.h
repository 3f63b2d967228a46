// What the Ready page's "Install" button runs.
#pragma once

#include "setup/engine/payload.h"

#include <string>

namespace setup {

class SetupPlatform;
struct InstallState;

// Wizard page numbers the install run moves to.
inline constexpr int PageReady = 5;
inline constexpr int PageDestination = 2;
inline constexpr int PageInstalling = 6;
inline constexpr int PageFinish = 7;

// The wizard as the install run sees it.
class InstallWizard : public InstallProgress {
public:
    virtual void showPage(int page) = 0;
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
inline constexpr const char* ExtractionFailedMessage =
    "An installation error has occurred. This may be caused by\r"
    "corrupted/damaged setup file, or insufficient privileges.\r"
    "Software will auto choosing another installation directory\r"
    "to continue.\r"
    "\r"
    "If you still would like to install to original folder,\r"
    "please ensure you run the installer with administrator\r"
    "privileges (right click and select Run as administrator).";

// Installs the compiled-in payload (productManifest()). Runs synchronously on the
// window's thread. Failures it recovers from end on page 2 (destination) after a
// message; an empty confirmedDestination only shows EmptyDestinationMessage and
// leaves the wizard where it is. Any other failure (a folder under the install
// folder, the desktop shortcut, writing "Uninstall.txt", a registry value) is thrown
// as SetupError with the message to show: the caller hands it to the top-level
// handler and the wizard stays on page 6.
void runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard);
// Installs the given manifest (tests and tools).
void runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard,
                const PayloadManifest& manifest);

}  // namespace setup
