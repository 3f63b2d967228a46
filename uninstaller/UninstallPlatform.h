// The uninstaller's only way to the operating system. The removal logic is written
// against this interface so that it can run against an in-memory fake in tests.
#pragma once

#include <string>
#include <vector>

namespace uninstall {

enum class RegistryRoot { CurrentUser };

// Answers of confirm(), the message box's own values.
enum class Answer { Yes = 6, No = 7 };

class UninstallPlatform {
public:
    virtual ~UninstallPlatform() = default;

    // Folder of the running program, ending in a backslash.
    virtual std::string exeFolder() = 0;
    // The file's 8-bit lines (CR, LF or CR LF end a line; a zero byte ends the text).
    // Throws when the file can't be opened or read.
    virtual std::vector<std::string> loadLines(const std::string& path) = 0;

    virtual Answer confirm(const std::string& text, const std::string& caption) = 0;
    virtual void inform(const std::string& text) = 0;
    virtual void alert(const std::string& text, const std::string& caption) = 0;

    // Creates the named mutex (kept until the process ends); true when it already existed.
    virtual bool claimMutex(const std::string& name) = 0;

    // Cuts the file to length 0, creating it when missing; throws on failure.
    virtual void emptyFile(const std::string& path) = 0;
    // Failures of the next three are not errors.
    virtual void deleteFile(const std::string& path) = 0;
    virtual void removeFolder(const std::string& path) = 0;
    virtual void deleteRegistryTree(RegistryRoot root, const std::string& keyPath) = 0;

    // True for folders the system or the user owns (drive roots, Program Files, the
    // Start menu, the desktop, the profile...) and for every folder above one of them.
    virtual bool isProtectedFolder(const std::string& path) = 0;

    virtual void pause(unsigned milliseconds) = 0;
    virtual void pumpEvents() = 0;
};

}  // namespace uninstall
