/*
 * Checks Win32SetupPlatform against the live Windows system: drive and folder queries, file and
 * folder writes with their error messages, shell links, registry values, payload resources, the
 * product mutex, message boxes and the message pump. Each test makes its own platform, mostly
 * working inside a TempFolder, and compares results with direct Win32 calls or helpers from
 * win32_test_support. StartSignal forwards to a real platform but first signals a helper thread,
 * so a file can be held open until a write or delete has already begun. answerNextBox runs on
 * another thread and presses a button in whatever message box the platform shows, since those
 * calls block until answered.
 */
#include "setup/engine/forwarding_setup_platform.h"
#include "setup/engine/payload.h"
#include "setup/engine/payload_checksum.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "ui/UniqueHandle.h"
#include "win32_test_support.h"

#include "ui/Application.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace setup::testing {
namespace {

// Copies the bytes into a string so a payload span can be compared with readFile's string result.
std::string asText(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The UTF-8 code page is what lets the narrow-string paths and lines below hold characters such as
// é as two bytes.
TEST(Win32SetupPlatform, ProgramRunsWithTheUtf8CodePage) { EXPECT_EQ(::GetACP(), 65001u); }

TEST(Win32SetupPlatform, SystemQueries) {
    Win32SetupPlatform p;
    EXPECT_EQ(p.isUserAdmin(), ::IsUserAnAdmin() != FALSE);

    // The Windows folder starts with a drive root, so its first three characters form the root
    // passed to driveType.
    const std::string windows = p.windowsFolder();
    ASSERT_GE(windows.size(), 3u);
    EXPECT_EQ(windows.substr(1, 2), ":\\");
    EXPECT_EQ(p.driveType(windows.substr(0, 3)), DriveFixed);

    // An upper-case letter minus 64 gives the drive number diskFree takes: A is 1, C is 3, Q is
    // 17.
    EXPECT_GT(p.diskFree(std::toupper(windows[0]) - 64), 0);
    // Drive letters nobody maps in the test prefix, and numbers outside A..Z.
    EXPECT_EQ(p.diskFree('Q' - 64), -1);
    // Zero and 27 fall just outside the 1 to 26 range of drive letters, so both report -1 like an
    // unmapped drive.
    EXPECT_EQ(p.diskFree(0), -1);
    EXPECT_EQ(p.diskFree(27), -1);
    EXPECT_EQ(p.driveType("Q:\\"), DriveNoRoot);
}

TEST(Win32SetupPlatform, SpecialFoldersHaveNoTrailingBackslash) {
    Win32SetupPlatform p;
    for (int csidl : {CsidlPrograms, CsidlPersonal, CsidlDesktopDirectory}) {
        SCOPED_TRACE(csidl);
        // Each id must give an existing folder without a trailing backslash, so callers can append
        // a backslash and a name.
        const std::string path = p.specialFolderPath(csidl);
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.back(), '\\');
        EXPECT_TRUE(p.directoryExists(path));
    }
    EXPECT_EQ(p.specialFolderPath(0x7F), "") << "an unknown folder id";

    // desktopFolder may be empty here, so the check only runs when it found a folder.
    const std::string desktop = p.desktopFolder();
    if (!desktop.empty()) {
        EXPECT_TRUE(p.directoryExists(desktop)) << desktop;
    }
}

TEST(Win32SetupPlatform, DesktopFolderReadsTheShellFoldersValue) {
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // The current value is kept so the user's setting can be written back after the test changes
    // and deletes it.
    const auto saved = readRegistryValue(HKEY_CURRENT_USER, key, "Desktop");
    Win32SetupPlatform p;
    p.registryWriteString(RegistryRoot::CurrentUser, key, "Desktop", "D:\\Somewhere\\Desktop");
    EXPECT_EQ(p.desktopFolder(), "D:\\Somewhere\\Desktop");
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "Desktop");
    // With the value deleted, desktopFolder returns empty rather than falling back to another
    // source.
    EXPECT_EQ(p.desktopFolder(), "") << "an absent value";
    if (saved) p.registryWriteString(RegistryRoot::CurrentUser, key, "Desktop", saved->text);
}

TEST(Win32SetupPlatform, Folders) {
    Win32SetupPlatform p;
    TempFolder temp;
    const std::string nested = temp.path() + "\\one\\two\\three";
    EXPECT_FALSE(p.directoryExists(nested));
    // The trailing backslash and all three missing levels are accepted; calling again on the
    // existing folder still returns true.
    EXPECT_TRUE(p.forceDirectories(nested + "\\"));
    EXPECT_TRUE(p.directoryExists(nested));
    EXPECT_TRUE(p.forceDirectories(nested)) << "an existing folder";

    p.writeFile(temp.path() + "\\file", {});
    // A path that runs through a file, a drive that is not mapped, or an empty string gives false
    // rather than throwing.
    EXPECT_FALSE(p.forceDirectories(temp.path() + "\\file\\below"));
    EXPECT_FALSE(p.directoryExists(temp.path() + "\\file"));
    EXPECT_FALSE(p.forceDirectories("Q:\\nowhere\\Karvelo"));
    EXPECT_FALSE(p.forceDirectories(""));

    p.makeDirectory(temp.path() + "\\single");
    EXPECT_TRUE(p.directoryExists(temp.path() + "\\single"));
    // Unlike forceDirectories, makeDirectory creates one level and throws a SetupError carrying
    // the system error number, both when the parent is missing and when the folder already exists.
    try {
        p.makeDirectory(temp.path() + "\\missing\\child");
        ADD_FAILURE() << "no error";
    } catch (const SetupError& e) {
        EXPECT_STREQ(e.what(), "I/O error 3");
    }
    try {
        p.makeDirectory(temp.path() + "\\single");
        ADD_FAILURE() << "no error";
    } catch (const SetupError& e) {
        EXPECT_STREQ(e.what(), "I/O error 183");
    }
}

TEST(Win32SetupPlatform, Files) {
    Win32SetupPlatform p;
    TempFolder temp;
    const std::string path = temp.path() + "\\data.bin";
    // The explicit length keeps the leading NUL; the mix of NUL, CR LF, control and high bytes
    // shows writeFile stores bytes unchanged.
    const std::string bytes("\0\x1a\r\nbinary\xff", 11);
    p.writeFile(path, std::as_bytes(std::span(bytes.data(), bytes.size())));
    EXPECT_EQ(readFile(path), bytes);
    // Writing fewer bytes over an existing file must leave only those bytes, not the tail of the
    // earlier content.
    p.writeFile(path, std::as_bytes(std::span(bytes.data(), 3)));
    EXPECT_EQ(readFile(path), bytes.substr(0, 3)) << "truncated on rewrite";

    p.renameFile(path, path + ".lnk");
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(readFile(path + ".lnk"), bytes.substr(0, 3));
    try {
        // The source was already renamed away, so this rename has nothing to move and throws.
        p.renameFile(path, path + ".x");
        ADD_FAILURE() << "no error";
    } catch (const SetupError& e) {
        EXPECT_STREQ(e.what(), "I/O error 2");
    }
    p.deleteFile(path + ".lnk");
    EXPECT_FALSE(fileExists(path + ".lnk"));
    EXPECT_NO_THROW(p.deleteFile(path + ".lnk")) << "a missing file is no error";

    const std::string badPath = temp.path() + "\\missing\\x.bin";
    try {
        p.writeFile(badPath, {});
        ADD_FAILURE() << "no error";
    } catch (const SetupError& e) {
        // The message names the quoted path and then appends the system's text, so only the prefix
        // is compared exactly.
        const std::string prefix = "Cannot create file \"" + badPath + "\". ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "with the system's reason";
    }

    // Every line, the last and empty ones included, ends in CR LF, and the UTF-8 é is written as
    // its two bytes; an empty list leaves an empty file.
    p.saveLines(temp.path() + "\\lines.txt", {"Karvelo Uninstall", "", "C:\\x y\\é"});
    EXPECT_EQ(readFile(temp.path() + "\\lines.txt"), "Karvelo Uninstall\r\n\r\nC:\\x y\\\xc3\xa9\r\n");
    p.saveLines(temp.path() + "\\lines.txt", {});
    EXPECT_EQ(readFile(temp.path() + "\\lines.txt"), "");
}

TEST(Win32SetupPlatform, FileQueriesAndFolderRemoval) {
    Win32SetupPlatform p;
    TempFolder temp;
    const std::string file = temp.path() + "\\a.txt", folder = temp.path() + "\\sub";
    p.saveLines(file, {"x"});
    EXPECT_TRUE(p.fileExists(file));
    EXPECT_FALSE(p.fileExists(temp.path())) << "a folder is no file";
    EXPECT_FALSE(p.fileExists(temp.path() + "\\missing"));
    p.makeDirectory(folder);
    p.saveLines(folder + "\\inside.txt", {"y"});
    // removeDirectory takes a trailing backslash and leaves a non-empty folder in place without
    // throwing.
    p.removeDirectory(folder + "\\");
    EXPECT_TRUE(folderExists(folder)) << "a folder that holds something stays";
    p.deleteFile(folder + "\\inside.txt");
    p.removeDirectory(folder + "\\");
    EXPECT_FALSE(folderExists(folder));
    EXPECT_NO_THROW(p.removeDirectory(folder)) << "a missing folder is no error";
}

TEST(Win32SetupPlatform, WriteFailuresCarryTheirCauseAndPath) {
    Win32SetupPlatform p;
    TempFolder temp;
    const std::string held = temp.path() + "\\held.exe";
    // Opened with no sharing, so any other open of this file fails while the handle lives.
    ui::UniqueFile holder(
        ::CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(holder);
    // A folder where the file should go is refused (a read-only file is not, for
    // root under Wine).
    const std::string folder = temp.path() + "\\a folder";
    p.makeDirectory(folder);

    struct Case {
        std::string path;
        FailureCause cause;
    } cases[] = {{held, FailureCause::InUse}, {folder, FailureCause::NoRights}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (int how = 0; how < 3; ++how) {
            try {
                if (how == 0) p.writeFile(c.path, std::as_bytes(std::span("new", 3)));
                if (how == 1) p.saveLines(c.path, {"new"});
                if (how == 2) p.saveShellLink({c.path, "C:\\x.exe", {}, "C:\\", {}, true, false});
                ADD_FAILURE() << "no error";
            } catch (const SetupError& e) {
                EXPECT_EQ(e.cause(), c.cause) << e.what();
                EXPECT_EQ(e.path(), c.path);
            }
        }
    }
    // The failed writes must not have removed the folder that blocked them.
    EXPECT_TRUE(folderExists(folder));
}

// Tells a holder thread that a write is about to start, so it lets go only after.
class StartSignal : public ForwardingSetupPlatform {
public:
    using ForwardingSetupPlatform::ForwardingSetupPlatform;
    // A manual-reset event that starts unset: once any override sets it, it stays set, so each
    // test case makes its own StartSignal.
    ui::UniqueKernelHandle started{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override {
        ::SetEvent(started.get());
        ForwardingSetupPlatform::writeFile(path, bytes);
    }
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override {
        ::SetEvent(started.get());
        ForwardingSetupPlatform::saveLines(path, lines);
    }
    void saveShellLink(const ShellLinkRequest& link) override {
        ::SetEvent(started.get());
        ForwardingSetupPlatform::saveShellLink(link);
    }
    void deleteFile(const std::string& path) override {
        ::SetEvent(started.get());
        ForwardingSetupPlatform::deleteFile(path);
    }
};

TEST(Win32SetupPlatform, WritesWaitForAFileHeldForAMoment) {
    // Keeps COM initialised on this thread while the cases run, one of which saves a shell link.
    ui::ComInit com;
    Win32SetupPlatform real;
    TempFolder temp;
    struct Case {
        const char* name;
        std::function<void(SetupPlatform&, const std::string&)> write;
    } cases[] = {
        {"payload file",
         [](SetupPlatform& p, const std::string& path) { p.writeFile(path, std::as_bytes(std::span("new", 3))); }},
        {"log", [](SetupPlatform& p, const std::string& path) { p.saveLines(path, {"Karvelo Uninstall"}); }},
        {"shortcut",
         [](SetupPlatform& p, const std::string& path) {
             p.saveShellLink({path, "C:\\x.exe", {}, "C:\\", {}, true, false});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.path() + "\\" + c.name + ".lnk";
        // Opened with no sharing, as a scanner would, so the write's first attempts fail and it
        // must retry until the handle closes.
        ui::UniqueFile held(
            ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(held);
        StartSignal p(real);
        // Like a virus scanner looking at the file: lets go 300 ms after the write begins.
        std::thread scanner([&] {
            ::WaitForSingleObject(p.started.get(), INFINITE);
            ::Sleep(300);
            // The scanner closes the test's handle through the reference capture, about 300 ms
            // after the write signalled its start; the write must still be retrying then.
            held.reset();
        });
        EXPECT_NO_THROW(c.write(p, path));
        scanner.join();
        // The held file was created empty, so a non-empty file shows the write went through after
        // the hold ended.
        EXPECT_GT(readFile(path).size(), 0u);
    }
}

// Taking a run back meets the same brief holders (Wine's menu builder reads every new
// Start-menu link): the file still goes, so its folder can go too.
TEST(Win32SetupPlatform, DeleteWaitsForAFileHeldForAMoment) {
    Win32SetupPlatform real;
    TempFolder temp;
    const std::string path = temp.path() + "\\Karvelo.lnk";
    // Shared for reading only, so the delete cannot go ahead until this handle is closed by the
    // reader thread.
    ui::UniqueFile held(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(held);
    StartSignal p(real);
    std::thread reader([&] {
        ::WaitForSingleObject(p.started.get(), INFINITE);
        ::Sleep(300);
        held.reset();
    });
    p.deleteFile(path);
    reader.join();
    EXPECT_FALSE(fileExists(path));
}

TEST(Win32SetupPlatform, ProductRunningWhileItsMutexExists) {
    Win32SetupPlatform p;
    EXPECT_FALSE(p.productRunning());
    {
        // The platform reports the product running while a mutex of this name exists; closing the
        // only handle at the end of the block removes it again.
        ui::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, "KarveloZQW"));
        ASSERT_TRUE(mutex);
        EXPECT_TRUE(p.productRunning());
    }
    EXPECT_FALSE(p.productRunning());
}

TEST(Win32SetupPlatform, PayloadResourcesOfTheRunningProgram) {
    Win32SetupPlatform p;
    // readPayload takes the name first and the type second, and the mixed letter case in these
    // pairs is found all the same.
    EXPECT_EQ(asText(p.readPayload("a1", "1a")), readFile(KARVELO_FIXTURES "\\Help.CHM"));
    EXPECT_EQ(asText(p.readPayload("A3", "3A")), readFile(KARVELO_FIXTURES "\\unin00000.exe"));
    EXPECT_EQ(asText(p.readPayload("a2", "2A")), readFile(KARVELO_BINARY_FIXTURE));
    // The second pair names an existing resource under another type, and both must fail with the
    // same message naming the resource.
    for (auto [name, type] : {std::pair{"a5", "5a"}, {"a1", "2a"}}) {
        try {
            p.readPayload(name, type);
            ADD_FAILURE() << "no error";
        } catch (const SetupError& e) {
            EXPECT_EQ(e.what(), std::string("Resource ") + name + " not found");
        }
    }
}

// A payload of 64 MB or more is read by the caller while another thread walks its pages; the
// platform stops that thread when it goes, before its program is let go.
TEST(Win32SetupPlatform, LargePayloadOfAnotherProgramIsCheckedAndReadWhole) {
    TempFolder temp;
    char self[MAX_PATH];
    ASSERT_NE(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    const std::string program = temp.path() + "\\Large.exe";
    // The test program is copied so a resource can be added without touching the running file.
    ASSERT_TRUE(::CopyFileA(self, program.c_str(), FALSE));
    // Just over 64 MB (67108864 plus 123 bytes), so the large-payload path is used and the size is
    // not a multiple of a page.
    std::vector<std::byte> payload((64u << 20) + 123);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::byte>((i * 2654435761u) >> 24);
    std::vector<std::byte> sums = payloadChecksumTable({payload});
    // With TRUE, the copy's earlier resources are discarded, leaving only the payload and its
    // checksum table.
    HANDLE update = ::BeginUpdateResourceA(program.c_str(), TRUE);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(::UpdateResourceA(update, "1A", "A1", 0, payload.data(), static_cast<DWORD>(payload.size())));
    ASSERT_TRUE(::UpdateResourceA(update, PayloadChecksumsType, PayloadChecksumsName, 0, sums.data(),
                                  static_cast<DWORD>(sums.size())));
    ASSERT_TRUE(::EndUpdateResourceA(update, FALSE));

    // The copy is loaded only to reach its resources; its imports are not resolved and its code
    // does not run.
    ui::UniqueLibrary module(::LoadLibraryExA(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(module);
    for (int round = 0; round < 3; ++round) {
        // A platform built over another module reads that module's resources; three rounds create
        // and destroy it repeatedly while the module stays loaded.
        Win32SetupPlatform p("Setup", module.get());
        EXPECT_TRUE(payloadIntact({"Large.bin"}, p));
        const std::span<const std::byte> read = p.readPayload("a1", "1a");
        EXPECT_TRUE(std::ranges::equal(read, payload));
        p.readPayload("a1", "1a");  // gone at once, its pages still being walked
    }
}

TEST(Win32SetupPlatform, ShellLinksReadBack) {
    Win32SetupPlatform p;
    TempFolder temp;
    const std::string link = temp.path() + "\\Tool.lnk";
    // Target, arguments, working folder and description must all read back unchanged, quotes and
    // trailing backslash included.
    p.saveShellLink({link, "C:\\windows\\notepad.exe", "-x \"doc\"", "C:\\windows\\", "A tool", true, false});
    LinkInfo info = readShellLink(link);
    EXPECT_EQ(info.target, "C:\\windows\\notepad.exe");
    EXPECT_EQ(info.arguments, "-x \"doc\"");
    EXPECT_EQ(info.workingFolder, "C:\\windows\\");
    EXPECT_EQ(info.description, "A tool");

    // Saved under a name without extension, as the desktop shortcut does first.
    const std::string bare = temp.path() + "\\Bare";
    // With the two flags reversed, the saved arguments and description read back empty.
    p.saveShellLink({bare, "C:\\windows\\notepad.exe", "ignored", "C:\\windows\\", "ignored", false, true});
    info = readShellLink(bare);
    EXPECT_EQ(info.arguments, "");
    EXPECT_EQ(info.description, "");

    EXPECT_THROW(p.saveShellLink({temp.path() + "\\missing\\x.lnk", "C:\\x.exe", "", "C:\\", "", true, false}),
                 SetupError);

    // OLE stays balanced whatever the initialisation answered.
    p.oleInitialize();
    p.oleInitialize();
    p.oleUninitialize();
    p.oleUninitialize();
    p.oleUninitialize();
    EXPECT_NO_THROW(p.saveShellLink({link, "C:\\y.exe", "", "C:\\", "", true, false})) << "COM still initialised";
}

TEST(Win32SetupPlatform, RegistryValuesWithTheirTypes) {
    const std::string key = "Software\\KarveloEngineTest\\Deep\\Er";
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KarveloEngineTest");
    Win32SetupPlatform p;
    p.registryWriteString(RegistryRoot::CurrentUser, key, "Name", "C:\\Program Files\\x\\");
    p.registryWriteString(RegistryRoot::CurrentUser, key, "", "default value");
    // 0x03C00000 equals 62914560, the number read back below as a DWORD value.
    p.registryWriteInteger(RegistryRoot::CurrentUser, key, "Number", 0x03C00000);
    p.registryWriteString(RegistryRoot::ClassesRoot, ".karveloenginetest", "", "KarveloEngineTest_File");

    auto v = readRegistryValue(HKEY_CURRENT_USER, key, "Name");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v->text, "C:\\Program Files\\x\\");
    v = readRegistryValue(HKEY_CURRENT_USER, key, "");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v->text, "default value");
    v = readRegistryValue(HKEY_CURRENT_USER, key, "Number");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v->number, 62914560u);
    v = readRegistryValue(HKEY_CLASSES_ROOT, ".karveloenginetest", "");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "KarveloEngineTest_File");

    // A key name longer than the registry allows can't be created.
    const std::string tooLong = "Software\\KarveloEngineTest\\" + std::string(300, 'k');
    for (bool integer : {false, true}) {
        try {
            if (integer)
                p.registryWriteInteger(RegistryRoot::CurrentUser, tooLong, "NoDrives", 1);
            else
                p.registryWriteString(RegistryRoot::CurrentUser, tooLong, "DisplayName", "x");
            ADD_FAILURE() << "no error";
        } catch (const SetupError& e) {
            EXPECT_STREQ(e.what(),
                         integer ? "Failed to set data for 'NoDrives'" : "Failed to set data for 'DisplayName'");
        }
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KarveloEngineTest");
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".karveloenginetest");
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, ".karveloenginetest"));
}

TEST(Win32SetupPlatform, ProgramsEntriesFolderFirstThenShellOrder) {
    Win32SetupPlatform p;
    const std::string programs = p.specialFolderPath(CsidlPrograms);
    ASSERT_FALSE(programs.empty());
    const std::string folderA = programs + "\\Karvelo Test Zeta", folderB = programs + "\\Karvelo Test Alpha";
    const std::string file = programs + "\\Karvelo Test Beta.txt";
    ASSERT_TRUE(p.forceDirectories(folderA));
    ASSERT_TRUE(p.forceDirectories(folderB));
    p.writeFile(file, {});

    // The entries are listed before cleanup, and the cleanup runs before any ASSERT so a failure
    // leaves nothing in the Programs folder.
    const auto entries = p.listProgramsEntries();
    removeTree(folderA);
    removeTree(folderB);
    p.deleteFile(file);

    // Matches by prefix, so the file is found whether or not its display name keeps the .txt
    // extension.
    auto at = [&](const std::string& name) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].displayName.rfind(name, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    const int zeta = at("Karvelo Test Zeta"), alpha = at("Karvelo Test Alpha"), beta = at("Karvelo Test Beta");
    ASSERT_GE(zeta, 0);
    ASSERT_GE(alpha, 0);
    ASSERT_GE(beta, 0);
    EXPECT_TRUE(entries[alpha].isFolder);
    EXPECT_TRUE(entries[zeta].isFolder);
    EXPECT_FALSE(entries[beta].isFolder);
    EXPECT_LT(alpha, zeta);
    EXPECT_LT(zeta, beta) << "folders before other entries";
    // No folder may follow a non-folder anywhere in the list, which covers entries the test did
    // not create.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_FALSE(!entries[i - 1].isFolder && entries[i].isFolder) << "folders first: " << entries[i].displayName;
}

struct AnsweredBox {
    std::string caption, text;
};

// Waits for the next visible message box, reads its caption and text and presses button.
std::future<AnsweredBox> answerNextBox(int button) {
    // The box appears only once the platform call blocks in it, so the search runs on its own
    // thread and polls every 50 ms for up to 30 seconds.
    return std::async(std::launch::async, [button] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            HWND box = ::FindWindowA("#32770", nullptr);
            // A box counts only once it is visible and has the wanted button, so a box still being
            // built or of another kind is skipped.
            HWND control = box && ::IsWindowVisible(box) ? ::GetDlgItem(box, button) : nullptr;
            if (control) {
                char buffer[512];
                AnsweredBox seen;
                ::GetWindowTextA(box, buffer, sizeof buffer);
                seen.caption = buffer;
                ::GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);  // the message text
                seen.text = buffer;
                ::PostMessageA(control, BM_CLICK, 0, 0);
                return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // On timeout this caption makes the test's caption checks fail instead of hanging on
        // get().
        return AnsweredBox{"(no message box)", ""};
    });
}

TEST(Win32SetupPlatform, MessageBoxes) {
    Win32SetupPlatform p;
    auto answer = answerNextBox(IDOK);
    // The carriage return inside the text must reach the box unchanged; the default caption is
    // Setup.
    p.inform("Create folder failed ! \rsecond line");
    AnsweredBox seen = answer.get();
    EXPECT_EQ(seen.caption, "Setup");
    EXPECT_EQ(seen.text, "Create folder failed ! \rsecond line");

    for (auto [button, expected] : {std::pair{IDYES, Answer::Yes}, {IDNO, Answer::No}}) {
        answer = answerNextBox(button);
        EXPECT_EQ(p.confirm("Are you sure?", "Tip"), expected);
        seen = answer.get();
        EXPECT_EQ(seen.caption, "Tip");
        EXPECT_EQ(seen.text, "Are you sure?");
    }

    for (auto [button, expected] : {std::pair{IDRETRY, Answer::Retry}, {IDCANCEL, Answer::Cancel}}) {
        answer = answerNextBox(button);
        EXPECT_EQ(p.retryOrCancel("Karvelo is running."), expected);
        seen = answer.get();
        EXPECT_EQ(seen.caption, "Setup");
        EXPECT_EQ(seen.text, "Karvelo is running.");
    }

    // The caption given to the constructor replaces the default one on every box.
    Win32SetupPlatform uninstall("Karvelo Uninstall");
    answer = answerNextBox(IDOK);
    uninstall.inform("Done");
    EXPECT_EQ(answer.get().caption, "Karvelo Uninstall");
}

TEST(Win32SetupPlatform, PumpEventsHandsQuitToTheApplicationAndLeavesNoneForLaterBoxes) {
    Win32SetupPlatform p;
    // Reset clears any earlier termination state, and is called again at the end so later tests
    // start clean.
    ui::Application().Reset();
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_USER + 7, 0, 0);
    ::PostQuitMessage(3);
    p.pumpEvents();
    EXPECT_TRUE(ui::Application().Terminated()) << "the main loop ends when it gets control back";
    MSG msg;
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE))
        << "the earlier message was pumped";
    // If the quit were posted again, the next message box would end at once instead of waiting for
    // its answer.
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit is posted again";

    // So a question asked afterwards waits for its answer instead of closing at once.
    auto answer = answerNextBox(IDYES);
    EXPECT_EQ(p.confirm("Still there?", "Tip"), Answer::Yes);
    EXPECT_EQ(answer.get().text, "Still there?");
    ui::Application().Reset();
}

}  // namespace
}  // namespace setup::testing
