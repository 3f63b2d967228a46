// Files and folders for tests that touch the disk: fresh folders removed again
// with everything in them, and reading back what a test left there.
#pragma once

#include <windows.h>

#include "ui/UniqueHandle.h"

#include <string>

namespace karvelo::testing {

// Removes the folder with everything in it, read-only and hidden entries too;
// true when the folder itself is gone.
bool removeTree(const std::string& path);
bool pathExists(const std::string& path);  // a file or a folder
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
std::string readFile(const std::string& path);  // throws when missing
// Creates or replaces the file with these bytes; throws when it cannot.
void writeFile(const std::string& path, const std::string& bytes);

// Files that resist being emptied or removed in each way a user's system can make them:
// read-only, hidden, held open without write sharing, held open without delete sharing.
// Each is made in the folder (given with its trailing backslash) holding the bytes; the
// two held stay held until their handles are let go.
struct StubbornFiles {
    StubbornFiles(const std::string& folder, const std::string& bytes);
    std::string readOnly, hidden, held, noDelete;
    ui::UniqueFile heldHandle, noDeleteHandle;
};

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem = "karvelo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // no trailing backslash
    // The full path of a name below the folder (the folder itself for "").
    std::string path(const std::string& relative) const;
    // Creates a folder below this one, those above it first, and gives it the attributes
    // (none: left as made); returns its full path.
    std::string dir(const std::string& relative, DWORD attributes = 0) const;
    // Creates an empty file below this one; returns its full path.
    std::string file(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace karvelo::testing
