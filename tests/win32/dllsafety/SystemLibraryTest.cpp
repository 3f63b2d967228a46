// ui/SystemLibrary in this process: names it refuses, what it loads and from where.
#include "ui/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the length the call returns as the size; a failure returns 0 and gives an empty string.
std::string systemFolder() {
    char folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, n);
}

std::string moduleFile(HMODULE module) {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, n);
}

TEST(SystemLibrary, PathIsTheSystemFolderAndTheName) {
    EXPECT_EQ(ui::SystemLibraryPath("netapi32.dll"), systemFolder() + "\\netapi32.dll");
}

TEST(SystemLibrary, RefusesAnythingButABareFileName) {
    // Each name is empty, goes up a folder, has a folder part with either separator, or has a
    // drive, so none is a bare file name.
    for (const char* name : {"", "..\\version.dll", "sub\\version.dll", "sub/version.dll", "c:version.dll",
                             "C:\\windows\\system32\\version.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ui::SystemLibraryPath(name), "");
        // Both loaders share one signature, so the same refusal checks run against each.
        for (auto load : {ui::LoadSystemLibrary, ui::LoadSystemLibraryByPath}) {
            ::SetLastError(0);
            EXPECT_FALSE(load(name));
            EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
    EXPECT_EQ(ui::SystemLibraryPath(nullptr), "");
}

TEST(SystemLibrary, LoadsFromTheSystemFolderOrNotAtAll) {
    for (auto load : {ui::LoadSystemLibrary, ui::LoadSystemLibraryByPath}) {
        for (const char* name : {"version.dll", "netapi32.dll", "shell32.dll"}) {
            SCOPED_TRACE(name);
            const ui::UniqueLibrary library = load(name);
            ASSERT_TRUE(library);
            // The loaded module's path must be the system folder plus the name; the comparison
            // ignores case because the file name may come back in different case.
            EXPECT_EQ(::lstrcmpiA(moduleFile(library.get()).c_str(), (systemFolder() + "\\" + name).c_str()), 0)
                << moduleFile(library.get());
        }
        // A bare name that is missing from the system folder gives no library.
        EXPECT_FALSE(load("karvelo-no-such-library.dll"));
    }
}

}  // namespace
