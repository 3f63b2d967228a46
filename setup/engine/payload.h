// The product files carried inside the setup program and their extraction.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace setup {

class SetupPlatform;
class SetupError;
class UninstallLog;
struct InstallState;

// Ordered payload file names. Entry i (from 1) is stored as resource type i + "A",
// name "A" + i, its bytes as they are.
using PayloadManifest = std::vector<std::string>;

std::string payloadResourceName(int index);  // "a1", "a2", ...
std::string payloadResourceType(int index);  // "1a", "2a", ...

// What extraction shows on the Installing page.
class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    virtual void setProgressPosition(int position) = 0;
    virtual void setCurrentFileLine(const std::string& text) = 0;
    // True once the user has confirmed leaving setup; read where the run pumps messages.
    virtual bool cancelRequested() const { return false; }
};

// Thrown where the run pumps messages and finds that the user has confirmed leaving.
class InstallCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Setup was cancelled"; }
};

// Writes every payload into state.installFolder (which ends in a backslash), logging
// each path right after its file is written and finally the "Uninstall.txt" line.
// Returns false at the first error: files written so far stay and stay logged,
// nothing after is attempted; the error goes to *failure when given. Throws
// InstallCancelled when the user has confirmed leaving before a file.
bool extractPayload(InstallState& state, const PayloadManifest& manifest, InstallProgress& progress,
                    SetupPlatform& platform, UninstallLog& log, std::optional<SetupError>* failure = nullptr);

// Whether every payload of the manifest still has the bytes the build packed, by the
// checksums stored beside them. A payload or checksum that can't be read counts as
// damage. Reads only; the install run asks before it writes anything.
bool payloadIntact(const PayloadManifest& manifest, SetupPlatform& platform);

// Pause after every file, so the progress stays visible.
inline constexpr int PayloadPauseMilliseconds = 18;

}  // namespace setup
