// The uninstaller's only way to the operating system. The removal logic is written
// against this interface so that it can run against an in-memory fake in tests.
#pragma once

#include "common/registry_restore.h"

#include <string>
#include <vector>

namespace uninstall {

using RegistryRoot = karvelo::RegistryRoot;

// Answers of confirm(), the message box's own values.
enum class Answer { Yes = 6, No = 7 };

class UninstallPlatform {
public:
    virtual ~UninstallPlatform() = default;

    // Folder of the running program, ending in a backslash.
    virtual std::string exeFolder() = 0;
    // Full path of the running program.
    virtual std::string exePath() = 0;
    // The user's Start-menu Programs folder, and the desktop folders setup may have
    // used; without trailing backslash, empty when unknown.
    virtual std::string programsFolder() = 0;
    virtual std::vector<std::string> desktopFolders() = 0;
    // The file's 8-bit lines (CR, LF or CR LF end a line; a zero byte ends the text).
    // Throws when the file can't be opened or read.
    virtual std::vector<std::string> loadLines(const std::string& path) = 0;

    virtual Answer confirm(const std::string& text, const std::string& caption) = 0;
    virtual void inform(const std::string& text) = 0;
    virtual void alert(const std::string& text, const std::string& caption) = 0;

    // Creates the named mutex (kept until the process ends); true when it already existed.
    virtual bool claimMutex(const std::string& name) = 0;

    // Cuts the file to length 0, creating it when missing; throws on failure. Like the
    // two deletes below it tries again for a while when another program holds the file.
    virtual void emptyFile(const std::string& path) = 0;
    // Failures of the next three are not errors: what remains is asked for afterwards.
    virtual void deleteFile(const std::string& path) = 0;
    virtual void removeFolder(const std::string& path) = 0;
    virtual void deleteRegistryTree(RegistryRoot root, const std::string& keyPath) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool folderExists(const std::string& path) = 0;

    // The registry as restore records see it.
    virtual karvelo::RegistryAccess& registry() = 0;

    // The running program can't remove its own file: a helper that outlives it does,
    // then removes the program's folder and its empty parents. True when the helper is
    // running and holds the file, so that it will go.
    virtual bool handOverOwnRemoval() = 0;

    // True for folders the system or the user owns (drive roots, Program Files, the
    // Start menu, the desktop, the profile...) and for every folder above one of them.
    virtual bool isProtectedFolder(const std::string& path) = 0;

    virtual void pause(unsigned milliseconds) = 0;
    virtual void pumpEvents() = 0;
};

}  // namespace uninstall
