// An install without wizard pages (/SILENT, /VERYSILENT). It makes the decisions of a
// wizard install that accepts every default, with the choices of the command line in
// place of the pages: the proposed destination (or /DIR), the folder created when
// missing, the Start-menu group, the desktop icon, the Documents fallback after a
// failure, the launch at the end. Questions are answered Yes; messages only go to the
// log; a running Karvelo is not waited for.
#pragma once

#include "setup/engine/forwarding_setup_platform.h"
#include "setup/engine/install_outcome.h"
#include "setup/engine/install_run.h"
#include "setup/main/command_line.h"

#include <string>
#include <vector>

namespace setup {

// The lines of the /LOG file, kept as the run goes.
class RunLog {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The platform as a run without a person sees it: no message box, every change and
// every message in the log.
class SilentSetupPlatform : public ForwardingSetupPlatform {
public:
    SilentSetupPlatform(SetupPlatform& inner, RunLog& log) : ForwardingSetupPlatform(inner), log_(log) {}

    bool forceDirectories(const std::string& path) override;
    void makeDirectory(const std::string& path) override;
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override;
    void deleteFile(const std::string& path) override;
    void removeDirectory(const std::string& path) override;
    void renameFile(const std::string& from, const std::string& to) override;
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override;
    void saveShellLink(const ShellLinkRequest& link) override;
    void registryWriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                             const std::string& text) override;
    void registryWriteInteger(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                              std::uint32_t number) override;
    void writeValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    const RegistryValue& value) override;
    void deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name) override;
    void shellOpen(const std::string& path) override;
    Answer confirm(const std::string& text, const std::string& caption) override;
    void inform(const std::string& text) override;
    Answer retryOrCancel(const std::string& text) override;

private:
    // Runs a change, logging it and, when it throws, its error.
    template <typename F>
    void step(const std::string& what, F&& change);

    RunLog& log_;
};

// What a run without pages shows: nothing (/VERYSILENT).
class NoView : public InstallWizard {
public:
    void showPage(WizardPage) override {}
    void setProgressRange(int, int) override {}
    void setProgressPosition(int) override {}
    void setCurrentFileLine(const std::string&) override {}
    void setDestinationText(const std::string&) override {}
};

// Runs the install the options describe and returns the process exit code
// (exitCode of the outcome; 1 for a Start-menu group the path rule refuses). platform
// is the real one: the run wraps it in SilentSetupPlatform. Every step and the outcome
// go to log.
int runSilentInstall(const SetupOptions& options, SetupPlatform& platform, InstallWizard& view, RunLog& log);

// "installed", "cancelled by the user", ...
const char* outcomeText(InstallOutcome outcome);

}  // namespace setup
