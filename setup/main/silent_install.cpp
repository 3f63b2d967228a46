/*
 * Runs an install without wizard pages. The real platform is wrapped in SilentSetupPlatform, which
 * writes every change, message and question to the shared RunLog and answers questions itself.
 * runSilentInstall fills an InstallState from the options the way the pages would and checks the
 * destination and Start-menu group with the pages' rules. It then hands the state to runInstall
 * and turns the outcome into the exit code through finish. The wrapper and the run add to the same
 * log, so its lines follow the order of the steps.
 */
#include "setup/main/silent_install.h"

#include "karvelo_version.h"
#include "setup/engine/install_state.h"
#include "setup/engine/shortcuts.h"
#include "setup/payload/payload_manifest.h"

#include <exception>

namespace setup {

namespace {

// Messages are joined with carriage returns for their box; a log line takes one line.
std::string oneLine(std::string text) {
    // Each CR and LF becomes a space, so "A\r\rB" is logged as "A  B" on one line.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// Only ClassesRoot is told apart; every other root is named HKEY_CURRENT_USER.
const char* rootName(RegistryRoot root) {
    return root == RegistryRoot::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

// Key "Software\X" with an empty name gives HKEY_CURRENT_USER\Software\X (default); with name
// "Path" it gives HKEY_CURRENT_USER\Software\X "Path".
std::string valuePath(RegistryRoot root, const std::string& key, const std::string& name) {
    return std::string(rootName(root)) + "\\" + key + (name.empty() ? " (default)" : " \"" + name + "\"");
}

}  // namespace

template <typename F>
void SilentSetupPlatform::step(const std::string& what, F&& change) {
    // The success line is added only after change returns. On a throw, only the failure line is
    // added and the exception is rethrown, so the caller still sees the failure.
    try {
        change();
    } catch (const std::exception& e) {
        log_.add(what + ": failed: " + oneLine(e.what()));
        throw;
    }
    log_.add(what);
}

bool SilentSetupPlatform::forceDirectories(const std::string& path) {
    // forceDirectories reports by its return value rather than by throwing, so it is logged here
    // instead of through step.
    const bool made = ForwardingSetupPlatform::forceDirectories(path);
    log_.add((made ? "Folder created: " : "Folder could not be created: ") + path);
    return made;
}
void SilentSetupPlatform::makeDirectory(const std::string& path) {
    step("Folder created: " + path, [&] { ForwardingSetupPlatform::makeDirectory(path); });
}
void SilentSetupPlatform::writeFile(const std::string& path, std::span<const std::byte> bytes) {
    step("File written: " + path + " (" + std::to_string(bytes.size()) + " bytes)",
         [&] { ForwardingSetupPlatform::writeFile(path, bytes); });
}
void SilentSetupPlatform::deleteFile(const std::string& path) {
    step("Taken back: file " + path, [&] { ForwardingSetupPlatform::deleteFile(path); });
}
void SilentSetupPlatform::removeDirectory(const std::string& path) {
    step("Taken back: folder " + path, [&] { ForwardingSetupPlatform::removeDirectory(path); });
}
void SilentSetupPlatform::renameFile(const std::string& from, const std::string& to) {
    step("Renamed: " + from + " to " + to, [&] { ForwardingSetupPlatform::renameFile(from, to); });
}
void SilentSetupPlatform::saveLines(const std::string& path, const std::vector<std::string>& lines) {
    step("File written: " + path + " (" + std::to_string(lines.size()) + " lines)",
         [&] { ForwardingSetupPlatform::saveLines(path, lines); });
}
void SilentSetupPlatform::saveShellLink(const ShellLinkRequest& link) {
    step("Shortcut written: " + link.linkPath + " -> " + link.target,
         [&] { ForwardingSetupPlatform::saveShellLink(link); });
}
void SilentSetupPlatform::registryWriteString(RegistryRoot root, const std::string& keyPath,
                                              const std::string& valueName, const std::string& text) {
    step("Registry: " + valuePath(root, keyPath, valueName) + " = \"" + text + "\"",
         [&] { ForwardingSetupPlatform::registryWriteString(root, keyPath, valueName, text); });
}
void SilentSetupPlatform::registryWriteInteger(RegistryRoot root, const std::string& keyPath,
                                               const std::string& valueName, std::uint32_t number) {
    step("Registry: " + valuePath(root, keyPath, valueName) + " = " + std::to_string(number),
         [&] { ForwardingSetupPlatform::registryWriteInteger(root, keyPath, valueName, number); });
}
void SilentSetupPlatform::writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                                     const RegistryValue& value) {
    step("Registry: " + valuePath(root, keyPath, name) + " written",
         [&] { ForwardingSetupPlatform::writeValue(root, keyPath, name, value); });
}
void SilentSetupPlatform::deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) {
    step("Registry: " + valuePath(root, keyPath, name) + " deleted",
         [&] { ForwardingSetupPlatform::deleteValue(root, keyPath, name); });
}
void SilentSetupPlatform::shellOpen(const std::string& path) {
    // Logged before forwarding, so the line stays even if starting the program throws.
    log_.add("Started: " + path);
    ForwardingSetupPlatform::shellOpen(path);
}
Answer SilentSetupPlatform::confirm(const std::string& text, const std::string&) {
    // Every confirmation is answered Yes without showing anything; the caption is not used.
    log_.add("Question answered Yes: " + oneLine(text));
    return Answer::Yes;
}
void SilentSetupPlatform::inform(const std::string& text) { log_.add("Message: " + oneLine(text)); }
Answer SilentSetupPlatform::retryOrCancel(const std::string& text) {
    // Every retry offer is answered Cancel, so a failing step is never tried again.
    log_.add("Question answered Cancel: " + oneLine(text));
    return Answer::Cancel;
}

const char* outcomeText(InstallOutcome outcome) {
    switch (outcome) {
    case InstallOutcome::Installed: return "installed";
    case InstallOutcome::Cancelled: return "cancelled by the user, changes taken back";
    case InstallOutcome::DamagedSetup: return "the setup file is damaged";
    case InstallOutcome::UnusableDestination: return "the destination cannot be used";
    case InstallOutcome::Failed: return "the install failed, changes taken back";
    case InstallOutcome::ProductRunning: return "Karvelo is running";
    }
    // Reached only for a value outside the cases listed in the switch.
    return "the install failed";
}

int runSilentInstall(const SetupOptions& options, SetupPlatform& realPlatform, InstallWizard& view, RunLog& log) {
    // The run wraps the platform it is given, so callers pass the real, unwrapped one.
    SilentSetupPlatform platform(realPlatform, log);
    log.add("Karvelo " KARVELO_VERSION " Setup, without wizard pages");
    // finish logs the outcome together with its exit code and returns that code, so every path
    // through an InstallOutcome ends with an Outcome line.
    auto finish = [&](InstallOutcome outcome) {
        log.add(std::string("Outcome: ") + outcomeText(outcome) + " (exit code " + std::to_string(exitCode(outcome)) +
                ")");
        return exitCode(outcome);
    };

    InstallState state;
    // Destination: the wizard's proposal on leaving the licence page, or /DIR; then
    // the destination page's check.
    if (options.dir)
        state.destinationText = *options.dir;
    else
        proposeDestination(state, platform);
    // The destination is checked as the destination page checks it; when usable, its cleaned path
    // replaces the text typed or proposed.
    const karvelo::CleanPath destination = checkDestination(state.destinationText, platform);
    if (!destination.usable()) {
        log.add("Destination \"" + state.destinationText + "\": " + oneLine(destinationFaultText(destination)));
        return finish(InstallOutcome::UnusableDestination);
    }
    state.destinationText = destination.path;
    log.add("Destination: " + state.destinationText);

    state.noShortcuts = options.noIcons;
    if (options.group) state.startMenuGroup = *options.group;
    // With /NOICONS the group is neither checked nor rewritten.
    if (!state.noShortcuts) {
        const karvelo::CleanPath group = checkStartMenuGroup(state.startMenuGroup, platform);
        if (!group.usable()) {
            log.add("Start Menu folder \"" + state.startMenuGroup + "\": " + oneLine(startMenuGroupFaultText(group)));
            // A refused group counts as a bad command line: no InstallOutcome is used, and the
            // outcome line matches the one main writes for a switch error.
            log.add("Outcome: bad command line (exit code 1)");
            return BadCommandLineExitCode;
        }
        state.startMenuGroup = group.path;
        log.add("Start Menu folder: " + state.startMenuGroup);
    } else {
        log.add("Start Menu folder: none");
    }
    // Without /TASKS the desktop icon is made, as the wizard's default is.
    state.createDesktopIcon = options.desktopIcon.value_or(true);
    log.add(std::string("Desktop icon: ") + (state.createDesktopIcon ? "yes" : "no"));
    state.launchOnFinish = !options.noLaunch;

    // confirmedDestination holds the checked path before the run, so comparing it with
    // destinationText afterwards shows whether the run moved to another folder.
    state.confirmedDestination = state.destinationText;
    InstallOutcome outcome = runInstall(state, platform, view);
    // After a failure the wizard offers the Documents folder; accepting the defaults
    // installs there. A folder named by /DIR is not replaced by another one.
    if ((outcome == InstallOutcome::Failed || outcome == InstallOutcome::UnusableDestination) && !options.dir &&
        state.destinationText != state.confirmedDestination) {
        // There is only one second attempt: its outcome is final, whatever it is.
        log.add("Destination: " + state.destinationText + " (the fallback)");
        state.confirmedDestination = state.destinationText;
        outcome = runInstall(state, platform, view);
    }
    // The program is started through the wrapper so the start is logged, and only after a
    // successful install without /NOLAUNCH.
    if (outcome == InstallOutcome::Installed && state.launchOnFinish)
        platform.shellOpen(state.installFolder + ProgramFileName);
    return finish(outcome);
}

}  // namespace setup
