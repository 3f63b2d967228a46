// The uninstaller's operations against the real system under Wine.
#include "common/error.h"
#include "uninstaller/win32/Win32UninstallPlatform.h"

#include "tests/win32/engine/win32_test_support.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace uninstall;
using setup::testing::fileExists;
using setup::testing::readFile;
using setup::testing::StubbornFiles;
using setup::testing::TempFolder;
using setup::testing::writeFile;

namespace {

// Our temporary folder, with a trailing backslash.
std::string folderOf(const TempFolder& t) { return t.path() + "\\"; }

std::string specialFolder(int csidl) {
    // The buffer starts as an empty string and is returned as the shell left it, so a failed
    // lookup yields an empty path rather than an error.
    char path[MAX_PATH] = "";
    ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Opening the key read-only under HKEY_CURRENT_USER is the probe, so any open failure, not only a
// missing key, reports the key as absent.
bool keyExists(const std::string& path) {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// RegCreateKeyExA also opens a key that already exists, and each key gets a string value named
// "Value"; the size passed includes the terminating null as REG_SZ expects. ASSERT_EQ here only
// returns from this helper, not from the calling test.
void createKey(const std::string& path, const char* value) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
    ::RegCloseKey(key);
}

// Each WM_APP adds one to the window's user-data slot, which starts at zero for a new window, so
// the slot counts dispatched messages. Every message still reaches the default procedure.
LRESULT CALLBACK countingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP) ::SetWindowLongPtrA(h, GWLP_USERDATA, ::GetWindowLongPtrA(h, GWLP_USERDATA) + 1);
    return ::DefWindowProcA(h, m, w, l);
}

}  // namespace

TEST(Win32UninstallPlatform, ExeFolderIsTheProgramsFolderWithBackslash) {
    Win32UninstallPlatform p;
    char module[MAX_PATH];
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string folder = p.exeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // rfind with start position 0 returns 0 only when folder is a prefix of the module path; the
    // next check then finds no backslash after it, so exeFolder is exactly the folder holding the
    // running program.
    EXPECT_EQ(std::string(module).rfind(folder, 0), 0u);
    EXPECT_EQ(std::string(module).find('\\', folder.size()), std::string::npos);
}

TEST(Win32UninstallPlatform, LoadLinesSplitsEightBitTextAndFailsOnMissingFile) {
    TempFolder dir("kvplines");
    Win32UninstallPlatform p;
    writeFile(folderOf(dir) + "log.txt",
              std::string("Karvelo Uninstall\r\nC:\\a\rC:\\b\nC:\\caf\xE9\r\n\0C:\\after", 43));
    EXPECT_EQ(p.loadLines(folderOf(dir) + "log.txt"),
              (std::vector<std::string>{"Karvelo Uninstall", "C:\\a", "C:\\b", "C:\\caf\xE9"}));
    writeFile(folderOf(dir) + "empty.txt", "");
    EXPECT_TRUE(p.loadLines(folderOf(dir) + "empty.txt").empty());
    // A missing file throws, while an existing empty file just gives no lines.
    EXPECT_THROW(p.loadLines(folderOf(dir) + "none.txt"), karvelo::Error);
    // Big text spanning several reads.
    std::string big;
    // Each line is 21 to 25 bytes, so the file is roughly half a megabyte; the count and the last
    // line show no line is lost or split where one read ends and the next begins.
    for (int i = 0; i < 20000; ++i) big += "C:\\folder\\file" + std::to_string(i) + ".txt\r\n";
    writeFile(folderOf(dir) + "big.txt", big);
    auto lines = p.loadLines(folderOf(dir) + "big.txt");
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.back(), "C:\\folder\\file19999.txt");
}

TEST(Win32UninstallPlatform, EmptyFileCutsCreatesOrFailsLeavingTheFileAsItWas) {
    TempFolder dir("kvpempty");
    Win32UninstallPlatform p;
    const std::string plain = folderOf(dir) + "plain.dat", fresh = folderOf(dir) + "fresh.dat";
    writeFile(plain, "content");
    StubbornFiles stubborn(folderOf(dir), "content");
    const std::string &readOnly = stubborn.readOnly, &hidden = stubborn.hidden, &held = stubborn.held,
                      &noDelete = stubborn.noDelete;

    p.emptyFile(plain);
    EXPECT_EQ(readFile(plain), "");
    // emptyFile on a path that does not exist creates the file with no content.
    p.emptyFile(fresh);
    EXPECT_EQ(readFile(fresh), "");
    // The read-only, hidden and held files from StubbornFiles must each make emptyFile throw, and
    // each must keep its original content.
    for (const auto& f : {readOnly, hidden, held}) {
        EXPECT_THROW(p.emptyFile(f), karvelo::Error) << f;
        EXPECT_EQ(readFile(f), "content") << f;
    }
    try {
        p.emptyFile(folderOf(dir) + "missing\\x.dat");
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const karvelo::Error& e) {
        // The error text carries the Win32 code; 3 is ERROR_PATH_NOT_FOUND, because the folder
        // "missing" was never created.
        EXPECT_EQ(std::string(e.what()), "I/O error 3");
    }
    // This file can be emptied, and deleteFile on it returns without throwing; once the test drops
    // its handle, the file still exists, with no content.
    p.emptyFile(noDelete);
    p.deleteFile(noDelete);
    stubborn.noDeleteHandle.reset();
    EXPECT_EQ(readFile(noDelete), "");  // emptied, but it stays

    p.deleteFile(plain);
    EXPECT_FALSE(fileExists(plain));
    p.deleteFile(folderOf(dir) + "never-there.dat");  // not an error
}

TEST(Win32UninstallPlatform, RemoveFolderRemovesOnlyEmptyFolders) {
    TempFolder dir("kvpfolder");
    Win32UninstallPlatform p;
    ::CreateDirectoryA((folderOf(dir) + "empty").c_str(), nullptr);
    ::CreateDirectoryA((folderOf(dir) + "full").c_str(), nullptr);
    writeFile(folderOf(dir) + "full\\mine.doc", "mine");
    // removeFolder accepts a path with or without a trailing backslash. It leaves a folder holding
    // a file in place along with its content, and raises nothing for a folder that does not exist.
    p.removeFolder(folderOf(dir) + "empty\\");
    p.removeFolder(folderOf(dir) + "full");
    p.removeFolder(folderOf(dir) + "never-there");
    EXPECT_FALSE(setup::testing::folderExists(folderOf(dir) + "empty"));
    EXPECT_TRUE(setup::testing::folderExists(folderOf(dir) + "full"));
    EXPECT_EQ(readFile(folderOf(dir) + "full\\mine.doc"), "mine");
}

TEST(Win32UninstallPlatform, DeleteRegistryTreeRemovesKeyWithSubkeysOnly) {
    // The process id in the key name keeps concurrent runs apart. Karvelo2 starts with the same
    // letters as the target, which shows the delete goes by exact key and not by name prefix.
    const std::string base = "Software\\KarveloUninstallTest" + std::to_string(::GetCurrentProcessId());
    createKey(base + "\\Karvelo", "top");
    for (const char* sub : {"\\Karvelo\\A", "\\Karvelo\\A\\Deep", "\\Karvelo\\B", "\\Karvelo\\C\\D\\E"})
        createKey(base + sub, "x");
    createKey(base + "\\Karvelo2", "sibling");
    Win32UninstallPlatform p;
    p.deleteRegistryTree(RegistryRoot::CurrentUser, base + "\\Karvelo");
    EXPECT_FALSE(keyExists(base + "\\Karvelo"));
    EXPECT_TRUE(keyExists(base + "\\Karvelo2"));
    p.deleteRegistryTree(RegistryRoot::CurrentUser, base + "\\Karvelo");  // gone already: no error
    // Deleting the base also removes the remaining Karvelo2, which cleans up; "Software" surviving
    // shows that only the named subtree goes.
    p.deleteRegistryTree(RegistryRoot::CurrentUser, base);
    EXPECT_FALSE(keyExists(base));
    EXPECT_TRUE(keyExists("Software"));
}

TEST(Win32UninstallPlatform, ClaimMutexTellsWhetherItAlreadyExisted) {
    const std::string name = "KarveloUninstallTest" + std::to_string(::GetCurrentProcessId());
    Win32UninstallPlatform first;
    // The first claim creates the named mutex and reports false; a second platform claiming the
    // same name reports true. Destroying the second platform must not release the first platform's
    // mutex.
    EXPECT_FALSE(first.claimMutex(name));
    {
        Win32UninstallPlatform second;
        EXPECT_TRUE(second.claimMutex(name));
    }
    // The first platform still holds its handle.
    HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(h, nullptr);
    if (h) ::CloseHandle(h);
}

TEST(Win32UninstallPlatform, SystemAndUserFoldersAndTheirParentsAreProtected) {
    Win32UninstallPlatform p;
    TempFolder dir("kvpprot");
    const std::string programFiles = specialFolder(CSIDL_PROGRAM_FILES);
    const std::string programs = specialFolder(CSIDL_PROGRAMS);
    const std::string desktop = specialFolder(CSIDL_DESKTOPDIRECTORY);
    const std::string profile = specialFolder(CSIDL_PROFILE);
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The protected set covers the special folders with and without a trailing backslash, the
    // profile's parent, the temp path, the drive root with and without a backslash, the Windows
    // folder and a relative path.
    for (const std::string& f :
         {programFiles, programFiles + "\\", programs, desktop, profile, profile.substr(0, profile.rfind('\\')),
          std::string(temp), std::string("C:\\"), std::string("C:"), std::string("C:\\windows"),
          std::string("relative"), specialFolder(CSIDL_STARTMENU), specialFolder(CSIDL_PERSONAL)})
        EXPECT_TRUE(p.isProtectedFolder(f)) << f;
    // Upper-casing Program Files must still match, so the comparison ignores case.
    std::string upper = programFiles;
    ::CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    EXPECT_TRUE(p.isProtectedFolder(upper));
    char shortName[MAX_PATH];
    // The 8.3 form is checked only when GetShortPathNameA succeeds, since it may return nothing on
    // this file system.
    if (::GetShortPathNameA(programFiles.c_str(), shortName, MAX_PATH)) {
        EXPECT_TRUE(p.isProtectedFolder(shortName)) << shortName;
    }

    // Folders below a protected folder, and this test's own temp folder, are not protected.
    for (const std::string& f : {folderOf(dir), folderOf(dir) + "Halcyra Soft\\Karvelo\\",
                                 programFiles + "\\Halcyra Soft", programs + "\\Karvelo", desktop + "\\Stuff"})
        EXPECT_FALSE(p.isProtectedFolder(f)) << f;
}

TEST(Win32UninstallPlatform, PumpEventsDispatchesPendingMessages) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KarveloPumpTest";
    ::RegisterClassA(&wc);
    // A message-only window receives posted messages without being shown. All three WM_APP posts
    // must be dispatched by a single pumpEvents call on this thread, which leaves the counter at
    // 3.
    HWND w = ::CreateWindowA("KarveloPumpTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 3; ++i) ::PostMessageA(w, WM_APP, 0, 0);
    Win32UninstallPlatform p;
    p.pumpEvents();
    EXPECT_EQ(::GetWindowLongPtrA(w, GWLP_USERDATA), 3);
    ::DestroyWindow(w);
}

namespace {

// Holds a file open without sharing from another thread until released or until the
// hold time has passed; the hold starts before the constructor returns.
class FileHolder {
public:
    FileHolder(const std::string& path, DWORD holdMs) {
        // Share mode 0 makes every other open of the file fail until the worker resets the handle.
        handle_.reset(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        release_.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        // The worker waits on a manual-reset event for at most holdMs, so with INFINITE the hold
        // lasts until the destructor signals.
        thread_ = std::thread([this, holdMs] {
            ::WaitForSingleObject(release_.get(), holdMs);
            handle_.reset();
        });
    }
    ~FileHolder() {
        ::SetEvent(release_.get());
        thread_.join();
    }
    bool holding() const { return static_cast<bool>(handle_); }

private:
    // Written by the constructor and reset by the worker thread.
    ui::UniqueFile handle_;
    ui::UniqueKernelHandle release_;
    std::thread thread_;
};

}  // namespace

TEST(Win32UninstallPlatform, DeletesWaitForAFileHeldBrieflyAndGiveUpOnOneHeldForGood) {
    TempFolder dir("kvpretry");
    Win32UninstallPlatform p;
    struct Case {
        const char* name;
        DWORD holdMs;
        bool goes;
    };
    // A 300 ms hold must not defeat emptyFile or deleteFile, so both have to wait it out. A
    // permanent hold makes emptyFile throw, while deleteFile returns and leaves the file in place.
    const Case cases[] = {{"held 300 ms", 300, true}, {"held for good", INFINITE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string emptied = folderOf(dir) + "emptied.dat", deleted = folderOf(dir) + "deleted.dat";
        writeFile(emptied, "content");
        writeFile(deleted, "content");
        {
            FileHolder holdEmptied(emptied, c.holdMs);
            ASSERT_TRUE(holdEmptied.holding());
            if (c.goes) {
                EXPECT_NO_THROW(p.emptyFile(emptied));
                EXPECT_EQ(readFile(emptied), "");
            } else {
                EXPECT_THROW(p.emptyFile(emptied), karvelo::Error);
            }
        }
        {
            FileHolder holdDeleted(deleted, c.holdMs);
            ASSERT_TRUE(holdDeleted.holding());
            p.deleteFile(deleted);
            // The file is gone after a brief hold and still present after a permanent one.
            EXPECT_EQ(p.fileExists(deleted), !c.goes);
        }
        // After the holder is destroyed, the file's content shows whether emptyFile changed it.
        EXPECT_EQ(readFile(emptied), c.goes ? "" : "content");
        ::DeleteFileA(emptied.c_str());
        ::DeleteFileA(deleted.c_str());
    }
}

TEST(Win32UninstallPlatform, TellsFilesFromFoldersAndKnowsSetupsFolders) {
    TempFolder dir("kvpexist");
    Win32UninstallPlatform p;
    writeFile(folderOf(dir) + "a.txt", "x");
    EXPECT_TRUE(p.fileExists(folderOf(dir) + "a.txt"));
    EXPECT_FALSE(p.folderExists(folderOf(dir) + "a.txt"));
    // folderExists accepts a path with or without a trailing backslash, and fileExists is false
    // for a folder.
    EXPECT_TRUE(p.folderExists(dir.path()));
    EXPECT_TRUE(p.folderExists(folderOf(dir)));
    EXPECT_FALSE(p.fileExists(dir.path()));
    EXPECT_FALSE(p.fileExists(folderOf(dir) + "b.txt"));

    std::string programs = specialFolder(CSIDL_PROGRAMS);
    // The result must equal the shell's CSIDL_PROGRAMS path exactly, trailing characters included.
    EXPECT_EQ(p.programsFolder(), programs);
    auto desktops = p.desktopFolders();
    EXPECT_NE(std::find(desktops.begin(), desktops.end(), specialFolder(CSIDL_DESKTOPDIRECTORY)), desktops.end());
    // Setup's desktop is the "Shell Folders" value: the uninstaller takes it too.
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    char saved[MAX_PATH] = "";
    DWORD size = sizeof saved;
    // The user's Desktop value is saved, pointed at a folder inside the temp folder, read through
    // a newly built platform, and then restored or deleted before any check, so a failing
    // expectation leaves the registry as it was.
    bool had = ::RegGetValueA(HKEY_CURRENT_USER, key, "Desktop", RRF_RT_REG_SZ, nullptr, saved, &size) == ERROR_SUCCESS;
    const std::string own = dir.path() + "\\Desk";
    ::RegSetKeyValueA(HKEY_CURRENT_USER, key, "Desktop", REG_SZ, own.c_str(), static_cast<DWORD>(own.size() + 1));
    desktops = Win32UninstallPlatform().desktopFolders();
    if (had) {
        ::RegSetKeyValueA(HKEY_CURRENT_USER, key, "Desktop", REG_SZ, saved, static_cast<DWORD>(strlen(saved) + 1));
    } else {
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "Desktop");
    }
    EXPECT_NE(std::find(desktops.begin(), desktops.end(), own), desktops.end()) << desktops.front();
    char module[MAX_PATH];
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    EXPECT_EQ(p.exePath(), module);
    // exeFolder followed by the file name after the last backslash must rebuild exePath.
    EXPECT_EQ(p.exeFolder() + std::string(module).substr(std::string(module).rfind('\\') + 1), p.exePath());
}
