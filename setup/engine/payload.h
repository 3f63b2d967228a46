// The product files carried inside the setup program and their extraction.
#pragma once

#include <string>
#include <vector>

namespace setup {

class SetupPlatform;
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
};

// Writes every payload into state.installFolder (which ends in a backslash), logging
// each path right after its file is written and finally the "Uninstall.txt" line.
// Returns false at the first error: files written so far stay and stay logged,
// nothing after is attempted. The error's message goes to *failure when given.
bool extractPayload(InstallState& state, const PayloadManifest& manifest, InstallProgress& progress,
                    SetupPlatform& platform, UninstallLog& log, std::string* failure = nullptr);

// Pause after every file, so the progress stays visible.
inline constexpr int PayloadPauseMilliseconds = 18;

}  // namespace setup
