#include "setup/engine/install_run.h"

#include "setup/engine/install_state.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/setup_platform.h"
#include "setup/engine/shortcuts.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"

#include <exception>

namespace setup {

namespace {

void moveToFallback(InstallState& state, SetupPlatform& platform, InstallWizard& wizard) {
    state.destinationText = fallbackDestination(platform);
    wizard.setDestinationText(state.destinationText);
}

// One attempt; retryAllowed lets a non-administrator's failed extraction start one
// more attempt in the fallback folder.
void attempt(InstallState& state, SetupPlatform& platform, InstallWizard& wizard,
             const PayloadManifest& manifest, bool retryAllowed) {
    const std::string folder = deriveInstallFolder(state);
    if (!platform.directoryExists(folder) && !platform.forceDirectories(folder)) {
        platform.inform(CreateFolderFailedMessage);
        wizard.showPage(PageDestination);
        if (!platform.isUserAdmin()) moveToFallback(state, platform, wizard);
        return;
    }

    wizard.showPage(PageInstalling);
    wizard.setProgressRange(1, static_cast<int>(manifest.size()));
    wizard.setProgressPosition(1);

    state.installFolder = withTrailingBackslash(folder);
    for (const char* sub : {"Data", "Cache"}) {
        const std::string path = state.installFolder + sub;
        if (!platform.directoryExists(path)) platform.makeDirectory(path);
    }

    UninstallLog log;
    log.reset();
    if (!extractPayload(state, manifest, wizard, platform, log)) {
        if (retryAllowed && !platform.isUserAdmin()) {
            moveToFallback(state, platform, wizard);
            state.confirmedDestination = state.destinationText;
            wizard.setCurrentFileLine(state.destinationText);
            attempt(state, platform, wizard, manifest, false);
            return;
        }
        platform.inform(ExtractionFailedMessage);
        wizard.showPage(PageDestination);
        moveToFallback(state, platform, wizard);
        return;
    }

    if (state.createDesktopIcon)
        createDesktopShortcut(platform, ProductFolderName, state.installFolder + ProgramFileName, log);
    try {
        createStartMenuShortcuts(platform, state, log);
    } catch (const std::exception&) {
        // A missing Start-menu group does not stop the install.
    }
    platform.saveLines(state.installFolder + UninstallLogFileName, log.lines());
    writeRegistryEntries(platform, state.installFolder);
    wizard.showPage(PageFinish);
}

}  // namespace

void runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard,
                const PayloadManifest& manifest) {
    // "\Karvelo" would land in the root of the current drive.
    if (state.confirmedDestination.empty()) {
        platform.inform(EmptyDestinationMessage);
        return;
    }
    attempt(state, platform, wizard, manifest, true);
}

void runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard) {
    runInstall(state, platform, wizard, productManifest());
}

}  // namespace setup
