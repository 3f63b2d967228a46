/*
 * Carries out one install when Install is clicked. runInstall refuses an empty destination, a
 * damaged payload or a running product, then hands over to an Attempt. The Attempt creates the
 * folders, extracts the payload, makes shortcuts, saves the uninstall log and writes registry
 * entries, all through its JournalingPlatform so its own journal holds every change. A cancel or
 * exception rolls the journal back first; then failed() picks the outcome and page, and may start
 * one fresh Attempt in the fallback folder. The inInstallFolder flag tracks which step is running,
 * so failures are sorted into install-folder writes and others.
 */
#include "setup/engine/install_run.h"

#include "setup/engine/install_journal.h"
#include "setup/engine/install_state.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/setup_platform.h"
#include "setup/engine/shortcuts.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"

#include <exception>

namespace setup {

namespace {

// Updates both the state and the wizard's field, so what the user sees matches what the next
// attempt will use.
void moveToFallback(InstallState& state, SetupPlatform& platform, InstallWizard& wizard) {
    state.destinationText = fallbackDestination(platform);
    wizard.setDestinationText(state.destinationText);
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Where the run pumps messages between its steps, so Cancel is seen there too.
void checkpoint(SetupPlatform& platform, const InstallWizard& wizard) {
    platform.pumpEvents();
    if (wizard.cancelRequested()) throw InstallCancelled();
}

// Takes back the attempt with the status line saying so and the bar running back.
void rollBack(InstallJournal& journal, SetupPlatform& platform, InstallWizard& wizard) {
    // With 12 entries the bar is set to range 0..12 at 12, then moves to 11, 10 … 0 as each entry
    // is undone.
    if (journal.size() == 0) return;
    wizard.setCurrentFileLine(RollingBackText);
    wizard.setProgressRange(0, static_cast<int>(journal.size()));
    wizard.setProgressPosition(static_cast<int>(journal.size()));
    journal.rollback(platform, 0,
                     [&](std::size_t remaining) { wizard.setProgressPosition(static_cast<int>(remaining)); });
}

class Attempt {
public:
    Attempt(InstallState& state, SetupPlatform& platform, InstallWizard& wizard, const PayloadManifest& manifest)
        : state_(state), platform_(platform), wizard_(wizard), manifest_(manifest), journaled_(platform, journal_) {}

    // retryAllowed lets a non-administrator's failed file writes start one more
    // attempt in the fallback folder.
    InstallOutcome run(bool retryAllowed);

private:
    InstallOutcome failed(const SetupError& error, bool inInstallFolder, bool retryAllowed);
    void install(bool& inInstallFolder);

    InstallState& state_;
    SetupPlatform& platform_;
    InstallWizard& wizard_;
    const PayloadManifest& manifest_;
    // journal_ must stay declared before journaled_: members are built in declaration order, and
    // journaled_ binds to journal_.
    InstallJournal journal_;
    JournalingPlatform journaled_;
};

InstallOutcome Attempt::run(bool retryAllowed) {
    const std::string folder = deriveInstallFolder(state_);
    // Creating through journaled_ records each level made. The rollback goes through platform_, so
    // undoing is not itself journaled.
    if (!platform_.directoryExists(folder) && !journaled_.forceDirectories(folder)) {
        journal_.rollback(platform_);  // the levels made before the failing one
        platform_.inform(CreateFolderFailedMessage);
        wizard_.showPage(WizardPage::Destination);
        // Only non-administrators get the fallback folder proposed; administrators keep the folder
        // they chose.
        if (!platform_.isUserAdmin()) moveToFallback(state_, platform_, wizard_);
        return InstallOutcome::UnusableDestination;
    }

    wizard_.showPage(WizardPage::Installing);
    wizard_.setProgressRange(1, static_cast<int>(manifest_.size()));
    wizard_.setProgressPosition(1);
    // Stored with a trailing backslash so that sub-names such as "Data" append directly.
    state_.installFolder = withTrailingBackslash(folder);

    // Starts true, so a failure making "Data", "Cache" or the payload counts as an install-folder
    // failure.
    bool inInstallFolder = true;
    try {
        install(inInstallFolder);
    } catch (const InstallCancelled&) {
        rollBack(journal_, platform_, wizard_);
        return InstallOutcome::Cancelled;
    } catch (const SetupError& e) {
        rollBack(journal_, platform_, wizard_);
        return failed(e, inInstallFolder, retryAllowed);
    } catch (const std::exception& e) {
        rollBack(journal_, platform_, wizard_);
        return failed(SetupError(e.what()), inInstallFolder, retryAllowed);
    }
    wizard_.showPage(WizardPage::Finish);
    return InstallOutcome::Installed;
}

void Attempt::install(bool& inInstallFolder) {
    for (const char* sub : {"Data", "Cache"}) {
        const std::string path = state_.installFolder + sub;
        if (!platform_.directoryExists(path)) journaled_.makeDirectory(path);
    }

    UninstallLog log;
    log.reset();
    std::optional<SetupError> failure;
    // extractPayload reports through the out-parameter; rethrowing sends it through run's rollback
    // and failed().
    if (!extractPayload(state_, manifest_, wizard_, journaled_, log, &failure)) throw *failure;

    // From here on, failures are outside the install folder and end on the Ready page.
    inInstallFolder = false;
    checkpoint(platform_, wizard_);
    if (state_.createDesktopIcon)
        createDesktopShortcut(journaled_, ProductFolderName, state_.installFolder + ProgramFileName, log);
    checkpoint(platform_, wizard_);
    // Snapshots taken so that only the Start-menu step's own entries can be rolled back below.
    const std::size_t beforeMenu = journal_.size();
    const std::size_t linesBefore = log.lines().size();
    try {
        createStartMenuShortcuts(journaled_, state_, log);
    } catch (const InstallCancelled&) {
        throw;
    } catch (const std::exception&) {
        // A Start-menu group that cannot be made does not stop the install.
    }
    // A step that stopped early logged no shortcut and no group: what it made on
    // the way (outer folders of the group, the shortcuts before a failing one)
    // would stay after an uninstall, so it goes now.
    if (log.lines().size() < linesBefore + StartMenuLogLines) journal_.rollback(platform_, beforeMenu);
    checkpoint(platform_, wizard_);
    // The log file lives in the install folder, so its failure is treated like the payload's.
    inInstallFolder = true;
    journaled_.saveLines(state_.installFolder + UninstallLogFileName, log.lines());
    inInstallFolder = false;
    checkpoint(platform_, wizard_);
    writeRegistryEntries(journaled_, state_.installFolder);
}

InstallOutcome Attempt::failed(const SetupError& error, bool inInstallFolder, bool retryAllowed) {
    // Checks run in order: damaged setup, then non-install-folder failures, then the single retry,
    // then the Destination page.
    if (error.cause() == FailureCause::DamagedSetup) {
        platform_.inform(DamagedSetupMessage);
        wizard_.showPage(WizardPage::Ready);
        return InstallOutcome::DamagedSetup;
    }
    if (!inInstallFolder) {
        platform_.inform(failureMessage(error, false));
        wizard_.showPage(WizardPage::Ready);
        return InstallOutcome::Failed;
    }
    if (retryAllowed && !platform_.isUserAdmin()) {
        moveToFallback(state_, platform_, wizard_);
        state_.confirmedDestination = state_.destinationText;
        wizard_.setCurrentFileLine(state_.destinationText);
        // The new Attempt has a fresh journal; this one was already rolled back. Passing false
        // bounds the retry to one.
        return Attempt(state_, platform_, wizard_, manifest_).run(false);
    }
    platform_.inform(failureMessage(error, true));
    wizard_.showPage(WizardPage::Destination);
    moveToFallback(state_, platform_, wizard_);
    return InstallOutcome::Failed;
}

}  // namespace

// Only InUse and DiskFull carry their own advice. Other causes get the administrator advice when a
// fallback follows. "\r" separates message lines.
std::string failureMessage(const SetupError& error, bool fallbackFollows) {
    std::string cause, advice;
    switch (error.cause()) {
    case FailureCause::InUse:
        cause = "The file " + quoted(error.path()) + " is in use by another program.";
        advice = "please close the program that uses it and click Install again.";
        break;
    case FailureCause::DiskFull:
        cause = "The disk is full: " + quoted(error.path()) + " could not be written.";
        advice = "please free some space on that disk and click Install again.";
        break;
    case FailureCause::NoRights: cause = "You have no rights to write " + quoted(error.path()) + "."; break;
    case FailureCause::DamagedSetup: cause = DamagedSetupMessage; break;
    case FailureCause::Other: cause = error.what(); break;
    }
    std::string text = "An installation error has occurred.\r" + cause + "\r";
    // Without a fallback the message ends by saying the changes were taken back.
    if (!fallbackFollows) return text + TakenBackLine;
    text +=
        "Software will auto choosing another installation directory\rto continue.\r\r"
        "If you still would like to install to original folder,\r";
    return text + (advice.empty() ? "please ensure you run the installer with administrator\r"
                                    "privileges (right click and select Run as administrator)."
                                  : advice);
}

InstallOutcome runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard,
                          const PayloadManifest& manifest) {
    // "\Karvelo" would land in the root of the current drive.
    if (state.confirmedDestination.empty()) {
        platform.inform(EmptyDestinationMessage);
        return InstallOutcome::UnusableDestination;
    }
    // A damaged setup file writes nothing; the user stays on the Ready page.
    if (!payloadIntact(manifest, platform)) {
        platform.inform(DamagedSetupMessage);
        wizard.showPage(WizardPage::Ready);
        return InstallOutcome::DamagedSetup;
    }
    // A running product holds its files: ask before anything is written.
    while (platform.productRunning())
        if (platform.retryOrCancel(ProductRunningMessage) != Answer::Retry) return InstallOutcome::ProductRunning;
    return Attempt(state, platform, wizard, manifest).run(true);
}

InstallOutcome runInstall(InstallState& state, SetupPlatform& platform, InstallWizard& wizard) {
    // Uses the manifest built into the program.
    return runInstall(state, platform, wizard, productManifest());
}

}  // namespace setup
