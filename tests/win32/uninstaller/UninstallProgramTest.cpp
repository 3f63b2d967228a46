// unin00000.exe as a user meets it: installed by the setup engine, started as its own
// process, answered through its real message boxes, checked on disk and in the registry.
#include "setup/engine/install_state.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "tests/win32/engine/win32_test_support.h"
#include "tests/win32/support/GuiDriver.h"
#include "tests/win32/support/ProductProcess.h"
#include "platform/Win32RegistryAccess.h"
#include "uninstaller/Uninstaller.h"
#include "uninstaller/win32/UninstallWindow.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace setup::testing;
using guitest::MessageBoxSeen;

namespace {

// Copies of the uninstaller's title and registry key as std::string, so they compare directly with
// window text and pass to the helpers.
const std::string kTitle(uninstall::kAppTitle);
const std::string kUninstallKey(uninstall::kUninstallKey);

std::string builtUninstaller() {
    char module[MAX_PATH];
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path = module;
    // Keeps everything up to and including the last backslash of this module's path and appends
    // the uninstaller's file name.
    return path.substr(0, path.rfind('\\') + 1) + "unin00000.exe";  // built beside this test
}

// Every file and folder under a folder with the file sizes: to tell that nothing changed.
void snapshot(const std::string& folder, std::map<std::string, long>& out) {
    WIN32_FIND_DATAA data;
    ui::UniqueFind find(::FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        // Folders are stored as -1, so a folder turning into a file or any size change alters the
        // map; only the low 32 bits of a size are recorded.
        out[path] = isFolder ? -1 : static_cast<long>(data.nFileSizeLow);
        if (isFolder) snapshot(path, out);
    } while (::FindNextFileA(find.get(), &data));
}

// A program we started; ended by its handle if a test leaves it running.
class Process {
public:
    // Starts exe in folder, or in this process's current folder when folder is empty, and throws
    // if it cannot start.
    explicit Process(const std::string& exe, const std::string& folder = "", const std::string& arguments = "") {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        // The exe path is quoted so spaces in temporary paths survive.
        std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
        PROCESS_INFORMATION pi{};
        // CreateProcessA may write into the command-line buffer, which is why a mutable string's
        // data() is passed.
        if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.empty() ? nullptr : folder.c_str(), &si, &pi))
            throw std::runtime_error("cannot start " + exe);
        // Only the process handle is kept; the thread handle is closed at once.
        process_.reset(pi.hProcess);
        ::CloseHandle(pi.hThread);
        id_ = pi.dwProcessId;
    }
    // A process still running when this object goes out of scope is ended with exit code 99 and
    // waited for, so a failed test leaves no uninstaller holding files that TearDown must remove.
    ~Process() {
        if (::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.get(), 99);
            ::WaitForSingleObject(process_.get(), 30000);
        }
    }
    DWORD id() const { return id_; }
    // The exit code, or -1 when it hasn't ended within the time-out.
    long waitForExit() {
        // Waits up to 30 s; a time-out returns -1, which matches none of the exit codes the tests
        // expect.
        if (::WaitForSingleObject(process_.get(), 30000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return static_cast<long>(code);
    }
    bool running() { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

private:
    ui::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

DWORD ownerProcess(HWND h) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    return pid;
}

// State passed to EnumWindows through its LPARAM: the process and window class to match, and the
// first match found.
struct TopOfProcess {
    DWORD pid;
    const char* cls;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first visible top-level window of that process with
// that class; TRUE moves on.
BOOL CALLBACK matchTopOf(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<TopOfProcess*>(l);
    if (!::IsWindowVisible(h) || ownerProcess(h) != s->pid || guitest::ClassName(h) != s->cls) return TRUE;
    s->found = h;
    return FALSE;
}

// Only top-level windows are enumerated, so message boxes (class #32770) and the uninstaller's
// main window are found, but not their child controls.
HWND findTopOf(DWORD pid, const char* cls) {
    TopOfProcess s{pid, cls};
    ::EnumWindows(matchTopOf, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The visible message box of one process.
MessageBoxSeen waitForBoxOf(const Process& p) {
    MessageBoxSeen box;
    // Polls until a dialog of that process appears; if WaitFor gives up, the handle stays null and
    // the caption and text stay empty.
    guitest::WaitFor([&] { return (box.Handle = findTopOf(p.id(), "#32770")) != nullptr; });
    if (box.Handle) {
        box.Caption = guitest::Text(box.Handle);
        // The message text is read from the box's static child, when it has one.
        if (HWND text = ::GetDlgItem(box.Handle, 0xFFFF)) box.Text = guitest::Text(text);
    }
    return box;
}

HWND waitForWindowOf(const Process& p) {
    HWND h = nullptr;
    guitest::WaitFor([&] { return (h = findTopOf(p.id(), uninstall::kUninstallWindowClass)) != nullptr; });
    return h;
}

// Whether the box shows an icon (Windows' icon control is 20, Wine's 1088).
bool showsIcon(HWND box) {
    // Returns at the first of the two ids the box has, so that control alone decides; a hidden
    // icon control, or one holding no icon, counts as no icon.
    for (int id : {20, 1088})
        if (HWND icon = ::GetDlgItem(box, id))
            return ::IsWindowVisible(icon) && ::SendMessageA(icon, STM_GETICON, 0, 0) != 0;
    return false;
}

// The confirmation: the fixed caption, Yes and No buttons and an icon.
void expectConfirmation(const MessageBoxSeen& box) {
    ASSERT_TRUE(box) << "no confirmation";
    EXPECT_EQ(box.Caption, "Tip");
    EXPECT_EQ(box.Text, uninstall::kConfirmText);
    EXPECT_NE(::GetDlgItem(box.Handle, IDYES), nullptr);
    EXPECT_NE(::GetDlgItem(box.Handle, IDNO), nullptr);
    EXPECT_TRUE(showsIcon(box.Handle));
}

// A refusal carries the program title as caption, only an OK button and no icon, which tells it
// apart from the confirmation and closing boxes.
void expectInform(const MessageBoxSeen& box, std::string_view text) {
    ASSERT_TRUE(box) << "no message " << text;
    EXPECT_EQ(box.Caption, kTitle);
    EXPECT_EQ(box.Text, text);
    EXPECT_NE(::GetDlgItem(box.Handle, IDOK), nullptr);
    EXPECT_EQ(::GetDlgItem(box.Handle, IDNO), nullptr);
    EXPECT_FALSE(showsIcon(box.Handle));
}

// The closing box when everything went: the fixed caption, the done text, OK and an icon.
void expectClosing(const MessageBoxSeen& box) {
    ASSERT_TRUE(box) << "no closing message";
    EXPECT_EQ(box.Caption, "Tip");
    EXPECT_EQ(box.Text, uninstall::kDoneText);
    EXPECT_NE(::GetDlgItem(box.Handle, IDOK), nullptr);
    EXPECT_TRUE(showsIcon(box.Handle));
}

// The closing message when something remains: the lead line, then the items.
void expectLeftovers(const MessageBoxSeen& box, const std::vector<std::string>& items) {
    ASSERT_TRUE(box) << "no closing message";
    EXPECT_EQ(box.Caption, "Tip");
    // The lead line and each item are joined by a bare CR, e.g. lead + "\rC:\a.txt\rC:\f\".
    std::string text(uninstall::kLeftoversText);
    for (const auto& item : items) text += "\r" + item;
    // Wine's static control may show the single CRs as they are or as line breaks.
    std::string shown = box.Text;
    // Removing every LF makes both renderings compare equal to the CR-only form.
    std::erase(shown, '\n');
    EXPECT_EQ(shown, text);
    EXPECT_TRUE(showsIcon(box.Handle));
}

// Temp copies of the uninstaller that are still on disk.
std::vector<std::string> helperCopies() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    // An empty result means every temporary copy matching kvu*.tmp has gone from the temporary
    // folder.
    ui::UniqueFind find(::FindFirstFileA((std::string(temp) + "kvu*.tmp").c_str(), &data));
    if (find) {
        do found.push_back(data.cFileName);
        while (::FindNextFileA(find.get(), &data));
    }
    return found;
}

// Waits for the process to end while checking that it never shows a window.
long waitForExitShowingNothing(Process& p) {
    bool shown = false;
    guitest::WaitFor([&] {
        // shown stays true once either the main window or a dialog of that process has been seen
        // on any poll.
        shown = shown || findTopOf(p.id(), uninstall::kUninstallWindowClass) || findTopOf(p.id(), "#32770");
        return !p.running();
    });
    EXPECT_FALSE(shown) << "a very silent run showed a window";
    // Called after the polling ends, so it returns at once when the process has exited.
    return p.waitForExit();
}

std::string specialFolder(int csidl) {
    char path[MAX_PATH] = "";
    ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    // An empty string when the folder cannot be resolved, since path starts empty.
    return path;
}

// Makes a folder of the test's own the user's desktop for its lifetime, so no other
// program of the run can create or remove the same link. Both the "Shell Folders" value
// that setup reads and the "User Shell Folders" value the shell resolves (and copies
// over the first whenever a program asks for the desktop) point there.
class PrivateDesktop {
public:
    // Saves each value before overwriting it, in the same order as the destructor's keys array, so
    // saved_[i] always belongs to keys[i].
    explicit PrivateDesktop(const std::string& folder) {
        ::CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* key : {kShellFolders, kUserShellFolders}) {
            saved_.push_back(registry_.readValue(karvelo::RegistryRoot::CurrentUser, key, "Desktop"));
            registry_.writeValue(karvelo::RegistryRoot::CurrentUser, key, "Desktop",
                                 karvelo::RegistryValue::text(folder));
        }
    }
    // A value that did not exist before (an empty optional) is deleted rather than written back.
    ~PrivateDesktop() {
        const char* keys[] = {kShellFolders, kUserShellFolders};
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                registry_.writeValue(karvelo::RegistryRoot::CurrentUser, keys[i], "Desktop", *saved_[i]);
            } else {
                registry_.deleteValue(karvelo::RegistryRoot::CurrentUser, keys[i], "Desktop");
            }
        }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

private:
    static constexpr const char* kShellFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    static constexpr const char* kUserShellFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    karvelo::Win32RegistryAccess registry_;
    std::vector<std::optional<karvelo::RegistryValue>> saved_;
};

// An install made by the setup engine into a fresh folder, with a Start-menu group
// under a publisher folder of its own and a desktop of its own.
class InstalledProduct : public ::testing::Test {
protected:
    void SetUp() override {
        // Order matters: stale registry from an earlier run goes first; members, PrivateDesktop
        // included, are built before SetUp, so desktopFolder already returns the private desktop;
        // beforeInstall runs after state is filled, so subclasses can override the paths.
        removeInstallRegistry();
        programs = specialFolder(CSIDL_PROGRAMS);
        desktopLink = platform.desktopFolder() + "\\Karvelo.lnk";
        // The process id in the publisher folder gives parallel test processes separate Start-menu
        // groups.
        publisher = programs + "\\Halcyra Uninstall Test " + std::to_string(::GetCurrentProcessId());
        state.destinationText = state.confirmedDestination = temp.path() + "\\Halcyra Soft";
        // The group is stored relative to the Programs folder; the +1 skips the backslash that
        // follows it.
        state.startMenuGroup = publisher.substr(programs.size() + 1) + "\\Karvelo";
        beforeInstall();
        setup::runInstall(state, platform, wizard);
        folder = state.installFolder;
        group = publisher + "\\Karvelo\\";
        // Setup appends the product folder to the destination; these asserts confirm the log, the
        // uninstall link and the registry entry exist before any test removes them.
        ASSERT_EQ(folder, temp.path() + "\\Halcyra Soft\\Karvelo\\");
        ASSERT_TRUE(fileExists(folder + "Uninstall.txt"));
        ASSERT_TRUE(fileExists(group + "Uninstall.lnk"));
        ASSERT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
    }
    void TearDown() override { removeInstallTraces(publisher, desktopLink); }
    // Hook for subclasses to change the install state or the registry before setup runs; empty by
    // default.
    virtual void beforeInstall() {}
    // The user uninstalls and answers every box: nothing of Karvelo stays.
    void uninstallLeavesNothingOfKarvelo() {
        // Started in the temporary folder, so its current directory is not inside the folder it
        // must delete.
        Process uninstaller(folder + "unin00000.exe", temp.path());
        ASSERT_TRUE(guitest::AnswerMessageBox(waitForBoxOf(uninstaller), IDYES));
        MessageBoxSeen done = waitForBoxOf(uninstaller);
        expectClosing(done);
        ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
        EXPECT_EQ(uninstaller.waitForExit(), 0);

        const std::string publisherFolder = temp.path() + "\\Halcyra Soft";
        // Polls, because the install folder and the helper copies go only after the uninstaller
        // process has exited.
        EXPECT_TRUE(guitest::WaitFor([&] { return !folderExists(publisherFolder) && helperCopies().empty(); }))
            << "left: " << (folderExists(folder) ? folder : publisherFolder);
        EXPECT_FALSE(fileExists(desktopLink));
        EXPECT_FALSE(folderExists(publisher));
        EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
        EXPECT_TRUE(folderExists(temp.path())) << "the climb stops at folders that hold something";
        // The file types were made by setup (none were there before): they are gone.
        for (const karvelo::FileType& t : karvelo::fileTypes()) {
            EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, t.extension)) << t.extension;
            EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, t.typeKey)) << t.typeKey;
        }
    }
    // The snapshot refusal tests compare: the temporary tree, the publisher's Start-menu tree,
    // whether the desktop link exists and whether the uninstall key exists.
    std::map<std::string, long> state_of_disk() {
        std::map<std::string, long> files;
        snapshot(temp.path(), files);
        snapshot(publisher, files);
        files[desktopLink] = fileExists(desktopLink) ? 1 : 0;
        // The bool is stored as 0 or 1 under a relative name, which no absolute path from snapshot
        // can equal.
        files["registry"] = registryKeyExists(HKEY_CURRENT_USER, kUninstallKey);
        return files;
    }

    // Members are built top-down: the private desktop lives inside temp, and is restored before
    // temp removes the tree.
    TempFolder temp{"kvunin"};
    PrivateDesktop desktop{temp.path() + "\\Desktop"};
    setup::Win32SetupPlatform platform;
    HeadlessWizard wizard;
    setup::InstallState state;
    std::string programs, desktopLink, publisher, folder, group;
};

TEST_F(InstalledProduct, RoundTripRemovesWhatSetupLoggedAndKeepsWhatItMust) {
    // A user file in a logged folder: only logged files are removed, so this file and its folders
    // must remain.
    writeFile(folder + "Data\\letter.doc", "mine");
    Process uninstaller(folder + "unin00000.exe", temp.path());
    MessageBoxSeen ask = waitForBoxOf(uninstaller);
    expectConfirmation(ask);
    ASSERT_TRUE(guitest::AnswerMessageBox(ask, IDYES));
    // The progress window appears between the confirmation and the closing box.
    ASSERT_NE(waitForWindowOf(uninstaller), nullptr);
    MessageBoxSeen done = waitForBoxOf(uninstaller);
    expectClosing(done);
    ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
    EXPECT_EQ(uninstaller.waitForExit(), 0);

    // Each installed file named in the log must be gone.
    for (const char* name : {"Karvelo.exe", "Help.CHM", "Fileoperation.DLL", "Uninstall.txt"})
        EXPECT_FALSE(fileExists(folder + name)) << name;
    EXPECT_FALSE(fileExists(desktopLink));
    EXPECT_FALSE(folderExists(publisher)) << "the empty publisher folder of the Start menu stays";
    EXPECT_TRUE(folderExists(programs));
    // The helper removes the program once it has ended; the user's file keeps its folders.
    EXPECT_TRUE(guitest::WaitFor([&] { return !fileExists(folder + "unin00000.exe") && helperCopies().empty(); }))
        << "the uninstaller or its temp copy stays";
    EXPECT_EQ(readFile(folder + "Data\\letter.doc"), "mine");
    EXPECT_FALSE(folderExists(folder + "Cache"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(InstalledProduct, CleanRoundTripLeavesNothingOfKarvelo) { uninstallLeavesNothingOfKarvelo(); }

// The folders as a user types them: forward slashes, doubled separators, a trailing
// blank, a nested group with a slash. Setup takes them in their clean form.
class InstalledFromTypedPaths : public InstalledProduct {
protected:
    // Turns the fixture's path into typed form: doubled separators, forward slashes throughout and
    // a trailing blank; a temporary path "C:\T\k\" gives "C:/T/k///" followed by the publisher
    // name and a blank.
    void beforeInstall() override {
        std::string typed = temp.path() + "//Halcyra Soft ";
        std::replace(typed.begin(), typed.end(), '\\', '/');
        // The cleaned result must be usable, and only its cleaned form is stored, as setup would
        // store it.
        const karvelo::CleanPath destination = setup::checkDestination(typed, platform);
        ASSERT_TRUE(destination.usable()) << typed;
        const std::string typedGroup = publisher.substr(programs.size() + 1) + "/Karvelo";
        const karvelo::CleanPath clean = setup::checkStartMenuGroup(typedGroup, platform);
        ASSERT_TRUE(clean.usable()) << typedGroup;
        // Both destination fields take the cleaned path, as SetUp does with the untyped one.
        state.destinationText = state.confirmedDestination = destination.path;
        state.startMenuGroup = clean.path;
    }
};

TEST_F(InstalledFromTypedPaths, RoundTripLeavesNothingOfKarvelo) { uninstallLeavesNothingOfKarvelo(); }

// Another program had ".pdfl" before the install.
class InstalledOverAnotherProgram : public InstalledProduct {
protected:
    void beforeInstall() override {
        // The earlier association that setup records before overwriting, so the uninstaller can
        // put it back.
        reg.writeValue(karvelo::RegistryRoot::ClassesRoot, ".pdfl", "",
                       karvelo::RegistryValue::text("OtherApp.Document"));
    }
    // The restored association stays after the uninstall, so it is removed here.
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".pdfl");
        InstalledProduct::TearDown();
    }
    karvelo::Win32RegistryAccess reg;
};

TEST_F(InstalledOverAnotherProgram, ItsAssociationComesBackAndAValueChangedSinceStays) {
    const auto cr = karvelo::RegistryRoot::ClassesRoot;
    // Setup has replaced the association with its own type.
    ASSERT_EQ(reg.readValue(cr, ".pdfl", ""), karvelo::RegistryValue::text("Locked_PDF_File"));
    // The icon value now differs from the one setup wrote, so the uninstaller must leave it.
    reg.writeValue(cr, "Encrypted_PDF_File\\DefaultIcon", "", karvelo::RegistryValue::text("C:\\icons\\pdf.ico"));

    // /VERYSILENT runs the whole uninstall with no window or box.
    Process uninstaller(folder + "unin00000.exe", temp.path(), "/VERYSILENT");
    EXPECT_EQ(waitForExitShowingNothing(uninstaller), 0);

    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), karvelo::RegistryValue::text("OtherApp.Document"));
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Locked_PDF_File"));
    EXPECT_EQ(reg.readValue(cr, "Encrypted_PDF_File\\DefaultIcon", ""),
              karvelo::RegistryValue::text("C:\\icons\\pdf.ico"));
    EXPECT_EQ(reg.readValue(cr, "Encrypted_PDF_File", ""), std::nullopt) << "setup's description still went";
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, ".pdfe"));
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "Encrypted_PDF_File");
}

TEST_F(InstalledProduct, AHeldFileIsNamedTheEntryStaysAndASecondRunFinishes) {
    const std::string help = folder + "Help.CHM";
    {
        // Share mode 0 on the help file keeps the uninstaller from deleting it while this scope
        // lasts.
        ui::UniqueFile held(::CreateFileA(help.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        Process first(folder + "unin00000.exe", temp.path());
        ASSERT_TRUE(guitest::AnswerMessageBox(waitForBoxOf(first), IDYES));
        MessageBoxSeen done = waitForBoxOf(first);
        // The leftovers name the held file and its folder, which cannot go while the file is in
        // it; exit code 8 marks a partial run.
        expectLeftovers(done, {help, folder});
        ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
        EXPECT_EQ(first.waitForExit(), 8);
    }
    EXPECT_TRUE(fileExists(help));
    EXPECT_TRUE(fileExists(folder + "Uninstall.txt"));
    EXPECT_TRUE(fileExists(folder + "unin00000.exe"));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey)) << "the entry must stay for another run";
    EXPECT_FALSE(fileExists(folder + "Karvelo.exe"));

    // The second run finds the kept log, uninstaller and entry, and with nothing held it finishes
    // silently with 0.
    Process second(folder + "unin00000.exe", temp.path(), "/VERYSILENT");
    EXPECT_EQ(waitForExitShowingNothing(second), 0);
    EXPECT_TRUE(guitest::WaitFor([&] { return !folderExists(folder) && helperCopies().empty(); }));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(InstalledProduct, SilentModesAskNothingAndAnswerWithExitCodes) {
    // Product running: refused with 6 and no message in either mode.
    for (const char* mode : {"/SILENT", "/verysilent"}) {
        SCOPED_TRACE(mode);
        // The product is started before each run; the uninstaller must refuse with 6 in both
        // modes.
        Process product(KARVELO_PRODUCT_EXE);
        ASSERT_TRUE(guitest::WaitFor(guitest::ProductRunning));
        const auto before = state_of_disk();
        Process uninstaller(folder + "unin00000.exe", temp.path(), mode);
        EXPECT_EQ(waitForExitShowingNothing(uninstaller), 6);
        EXPECT_EQ(state_of_disk(), before);
    }
    // A switch we don't know: 1, nothing touched.
    {
        const auto before = state_of_disk();
        // /NORESTART is a switch the uninstaller does not know, so the whole command line is
        // rejected with 1, though /VERYSILENT alone is accepted.
        Process uninstaller(folder + "unin00000.exe", temp.path(), "/VERYSILENT /NORESTART");
        EXPECT_EQ(waitForExitShowingNothing(uninstaller), 1);
        EXPECT_EQ(state_of_disk(), before);
    }
    // /SILENT: the window and no question or closing message.
    Process uninstaller(folder + "unin00000.exe", temp.path(), "/Silent");
    // /SILENT still shows the progress window, unlike /VERYSILENT.
    EXPECT_NE(waitForWindowOf(uninstaller), nullptr);
    bool boxShown = false;
    guitest::WaitFor([&] {
        boxShown = boxShown || findTopOf(uninstaller.id(), "#32770");
        return !uninstaller.running();
    });
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(uninstaller.waitForExit(), 0);
    EXPECT_TRUE(guitest::WaitFor([&] { return !folderExists(folder) && helperCopies().empty(); }));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(InstalledProduct, RefusalsEndTheProgramWithNothingTouched) {
    struct Case {
        const char* name;
        bool removeLog;
        bool productRunning;
        int answer;
        std::string_view message;  // empty: none after the confirmation
        long exitCode;
    };
    // Each row: whether the log is deleted first, whether the product runs, the answer to the
    // confirmation, the message expected after it (none after No) and the exit code: 2, 7 or 6.
    const Case cases[] = {
        {"answer No", false, false, IDNO, {}, 2},
        {"no Uninstall.txt", true, false, IDYES, uninstall::kLogErrorText, 7},
        {"Karvelo.exe running", false, true, IDYES, uninstall::kRunningText, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before any change, so the deleted log can be written back at the end of its row and
        // the next rows find the install intact.
        const std::string log = readFile(folder + "Uninstall.txt");
        if (c.removeLog) {
            ASSERT_TRUE(::DeleteFileA((folder + "Uninstall.txt").c_str()));
        }
        std::unique_ptr<Process> product;
        if (c.productRunning) {
            product = std::make_unique<Process>(KARVELO_PRODUCT_EXE);
            ASSERT_TRUE(guitest::WaitFor(guitest::ProductRunning));
        }
        // Taken after the log is deleted and the product started, so the comparison covers only
        // what the uninstaller does.
        const auto before = state_of_disk();
        Process uninstaller(folder + "unin00000.exe", temp.path());
        MessageBoxSeen ask = waitForBoxOf(uninstaller);
        expectConfirmation(ask);
        ASSERT_TRUE(guitest::AnswerMessageBox(ask, c.answer));
        if (!c.message.empty()) {
            MessageBoxSeen refusal = waitForBoxOf(uninstaller);
            expectInform(refusal, c.message);
            ASSERT_TRUE(guitest::AnswerMessageBox(refusal, IDOK));
        }
        EXPECT_EQ(uninstaller.waitForExit(), c.exitCode);
        EXPECT_EQ(state_of_disk(), before);
        // The log written back is the one read at the start of the row.
        if (c.removeLog) writeFile(folder + "Uninstall.txt", log);
    }
}

TEST_F(InstalledProduct, SecondUninstallerIsRefusedWhileTheFirstCarriesOn) {
    // The first run is past its confirmation and showing its window when the second starts.
    Process first(folder + "unin00000.exe", temp.path());
    MessageBoxSeen ask = waitForBoxOf(first);
    ASSERT_TRUE(guitest::AnswerMessageBox(ask, IDYES));
    ASSERT_NE(waitForWindowOf(first), nullptr);

    Process second(folder + "unin00000.exe", temp.path());
    MessageBoxSeen ask2 = waitForBoxOf(second);
    // The second run still asks first, and is refused with the running message and 6 only after
    // Yes.
    expectConfirmation(ask2);
    ASSERT_TRUE(guitest::AnswerMessageBox(ask2, IDYES));
    MessageBoxSeen refusal = waitForBoxOf(second);
    expectInform(refusal, uninstall::kRunningText);
    ASSERT_TRUE(guitest::AnswerMessageBox(refusal, IDOK));
    EXPECT_EQ(second.waitForExit(), 6);

    // The first run carries on to its closing message and exit code 0.
    MessageBoxSeen done = waitForBoxOf(first);
    expectClosing(done);
    ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_FALSE(fileExists(folder + "Karvelo.exe"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(InstalledProduct, ClosingBeforeTheRunStartsRemovesNothing) {
    struct Case {
        const char* name;
        void (*close)(HWND window);
    };
    // The two ways to close the window right after Yes: a posted WM_CLOSE and a click on the
    // Cancel button inside the panel.
    const Case cases[] = {
        {"close box", [](HWND w) { ::PostMessageA(w, WM_CLOSE, 0, 0); }},
        {"Cancel",
         [](HWND w) { guitest::Click(::GetDlgItem(::GetDlgItem(w, uninstall::kPanel5), uninstall::kButton14)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = state_of_disk();
        Process uninstaller(folder + "unin00000.exe", temp.path());
        ASSERT_TRUE(guitest::AnswerMessageBox(waitForBoxOf(uninstaller), IDYES));
        HWND window = waitForWindowOf(uninstaller);
        ASSERT_NE(window, nullptr);
        c.close(window);
        // Exit code 2, as for answering No, and the snapshot is unchanged.
        EXPECT_EQ(uninstaller.waitForExit(), 2);
        EXPECT_EQ(state_of_disk(), before);
    }
}

// A folder with the uninstaller and a log of our own making.
class UninstallerFolder : public ::testing::Test {
protected:
    // No setup run: the built uninstaller is copied into a fresh folder, and each test writes its
    // own log.
    void SetUp() override {
        folder = temp.path() + "\\Karvelo\\";
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(::CopyFileA(builtUninstaller().c_str(), (folder + "unin00000.exe").c_str(), FALSE));
    }
    void writeLog(const std::vector<std::string>& lines) {
        std::string text;
        // Each line ends in CRLF; callers pass the title as the first line.
        for (const auto& line : lines) text += line + "\r\n";
        writeFile(folder + "Uninstall.txt", text);
    }
    // Starts the uninstaller, says Yes, waits for its closing message and returns its
    // window, which stays until the message is answered.
    HWND runUntilClosingMessage(Process& p, MessageBoxSeen& done) {
        MessageBoxSeen ask = waitForBoxOf(p);
        // Returns null when the confirmation never shows or cannot be answered; done is then left
        // unchanged.
        if (!guitest::AnswerMessageBox(ask, IDYES)) return nullptr;
        // The window is looked up before the closing box, since it stays until that box is
        // answered.
        HWND window = waitForWindowOf(p);
        done = waitForBoxOf(p);
        return window;
    }
    TempFolder temp{"kvunin"};
    std::string folder;
};

TEST_F(UninstallerFolder, ProtectedAndHeldFilesStayIntact) {
    StubbornFiles stubborn(folder, "content");
    const std::string &readOnly = stubborn.readOnly, &hidden = stubborn.hidden, &held = stubborn.held,
                      &noDelete = stubborn.noDelete, plain = folder + "plain.dat";
    writeFile(plain, "content");
    // The log mixes the four protected files, a plain file, a file in a folder that does not
    // exist, the log itself and the setup folder marker.
    writeLog({"Karvelo Uninstall", readOnly, hidden, held, noDelete, plain, folder + "gone\\x.dat",
              folder + "Uninstall.txt", "<SDIR>" + folder});

    Process p(folder + "unin00000.exe", temp.path());
    MessageBoxSeen done;
    ASSERT_NE(runUntilClosingMessage(p, done), nullptr);
    // Each of them is named, and the folder that still holds them.
    expectLeftovers(done, {readOnly, hidden, held, noDelete, folder});
    ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
    // Exit code 8: files were left.
    EXPECT_EQ(p.waitForExit(), 8);
    // The handles are released only after the exit, so the checks below can open the files.
    stubborn.noDeleteHandle.reset();
    stubborn.heldHandle.reset();

    for (const auto& f : {readOnly, hidden, held}) EXPECT_EQ(readFile(f), "content") << f;
    EXPECT_EQ(readFile(noDelete), "");  // emptied, but another program kept it from going
    // The plain file and the missing folder's path are gone; the log and the uninstaller stay for
    // another run.
    EXPECT_FALSE(fileExists(plain));
    EXPECT_TRUE(fileExists(folder + "Uninstall.txt")) << "kept for another run";
    EXPECT_FALSE(folderExists(folder + "gone"));
    EXPECT_TRUE(fileExists(folder + "unin00000.exe"));
}

TEST_F(UninstallerFolder, LinesOutsideSetupsFoldersAndGarbageAreRefusedAndNamed) {
    const std::string documents = temp.path() + "\\Documents";
    ASSERT_TRUE(::CreateDirectoryA(documents.c_str(), nullptr));
    const std::string thesis = documents + "\\thesis.doc";
    writeFile(thesis, "years of work");
    writeFile(folder + "Karvelo.exe", "MZ");
    // Of these, only the program file lies in the folder the closing <SDIR> names; the thesis
    // outside it, an <SDIR> for another folder and a line with a control byte are all refused.
    writeLog({"Karvelo Uninstall", folder + "Karvelo.exe", thesis, "<SDIR>" + documents + "\\", "garbage \x01 line",
              folder + "Uninstall.txt", "<SDIR>" + folder});
    Process p(folder + "unin00000.exe", temp.path());
    MessageBoxSeen done;
    ASSERT_NE(runUntilClosingMessage(p, done), nullptr);
    // Refused lines are named as written, except that the control byte is shown as '?'.
    expectLeftovers(done, {thesis, "<SDIR>" + documents + "\\", "garbage ? line"});
    ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
    EXPECT_EQ(p.waitForExit(), 8);
    EXPECT_EQ(readFile(thesis), "years of work");
    EXPECT_FALSE(fileExists(folder + "Karvelo.exe"));
}

TEST_F(UninstallerFolder, AHelperCommandLineMadeUpByHandRemovesNothing) {
    const std::string victim = temp.path() + "\\Documents\\thesis.doc";
    ASSERT_TRUE(::CreateDirectoryA((temp.path() + "\\Documents").c_str(), nullptr));
    writeFile(victim, "years of work");
    // Each handle pair is put after the cleanup switch with the file's quoted path; every run must
    // exit with 1 and leave the file as it was.
    for (const char* handles : {"4,8", "12,16", "0,0", "999999,999999"}) {
        SCOPED_TRACE(handles);
        Process p(folder + "unin00000.exe", temp.path(),
                  std::string(uninstall::kCleanupSwitch) + handles + " \"" + victim + "\"");
        EXPECT_EQ(waitForExitShowingNothing(p), 1);
        EXPECT_EQ(readFile(victim), "years of work");
    }
}

TEST_F(UninstallerFolder, RegistryValuesAreGivenBackUnlessChangedSince) {
    using karvelo::RegistryValue;
    karvelo::Win32RegistryAccess reg;
    const auto cr = karvelo::RegistryRoot::ClassesRoot;
    const auto cu = karvelo::RegistryRoot::CurrentUser;
    // Starts with no uninstall entry, so the only restore records are those written below.
    removeInstallRegistry();
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "OtherApp.Document");
    // Another program's association for .pdfl, and a NoDrives of the user's own.
    reg.writeValue(cr, ".pdfl", "", RegistryValue::text("OtherApp.Document"));
    reg.writeValue(cr, "OtherApp.Document\\shell\\open\\command", "", RegistryValue::text("other.exe \"%1\""));
    reg.writeValue(cu, std::string(karvelo::kExplorerPolicyKeyPath), "NoDrives", RegistryValue::dword(4));
    // What setup does: keep a record of each value, then write it.
    auto setupWrite = [&](karvelo::RegistryRoot root, const std::string& key, const std::string& name,
                          const RegistryValue& value) {
        // Records the prior state, or its absence, first, then writes, as setup does; the
        // uninstaller plays these records back.
        karvelo::appendRestoreRecord(reg, karvelo::recordBeforeWrite(reg, root, key, name, value));
        reg.writeValue(root, key, name, value);
    };
    // The user's NoDrives of 4 is recorded before setup's own value replaces it.
    setupWrite(cu, std::string(karvelo::kExplorerPolicyKeyPath), "NoDrives", RegistryValue::dword(0x03C00000));
    for (const karvelo::FileType& t : karvelo::fileTypes()) {
        // Only the two pdf types are written here.
        if (std::string(t.extension) != ".pdfl" && std::string(t.extension) != ".pdfe") continue;
        const std::string type = t.typeKey;
        setupWrite(cr, t.extension, "", RegistryValue::text(type));
        setupWrite(cr, type + "\\shell\\open\\command", "",
                   RegistryValue::text("\"" + folder + "Karvelo.exe\" \"%1\""));
        setupWrite(cr, type, "", RegistryValue::text(t.description));
        setupWrite(cr, type + "\\DefaultIcon", "", RegistryValue::text(folder + "Fileoperation.DLL,5"));
    }
    // After the install the user points .pdfe elsewhere.
    reg.writeValue(cr, ".pdfe", "", RegistryValue::text("Mine.pdfe"));
    // A log naming only itself: the test is about the registry records, which are stored with the
    // uninstall entry.
    writeLog({"Karvelo Uninstall", folder + "Uninstall.txt"});

    Process p(folder + "unin00000.exe", temp.path(), "/VERYSILENT");
    EXPECT_EQ(waitForExitShowingNothing(p), 0);

    // The earlier association is back and setup's own type key for it is gone.
    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("OtherApp.Document"));
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Locked_PDF_File"));
    // The value changed by the user stays, while setup's second type key goes.
    EXPECT_EQ(reg.readValue(cr, ".pdfe", ""), RegistryValue::text("Mine.pdfe"));
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Encrypted_PDF_File"));
    // NoDrives holds the user's 4 again.
    EXPECT_EQ(reg.readValue(cu, std::string(karvelo::kExplorerPolicyKeyPath), "NoDrives"), RegistryValue::dword(4));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallKey)) << "the records go with the entry";
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".pdfl");
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".pdfe");
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "OtherApp.Document");
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, std::string(karvelo::kExplorerPolicyKeyPath).c_str(), "NoDrives");
}

TEST_F(UninstallerFolder, WindowMatchesItsLayout) {
    // A title-only log gives a run with nothing to remove, so the window stays up beside the
    // closing box while its layout is measured.
    writeLog({"Karvelo Uninstall"});
    Process p(folder + "unin00000.exe", temp.path());
    MessageBoxSeen done;
    HWND window = runUntilClosingMessage(p, done);
    ASSERT_NE(window, nullptr);
    expectClosing(done);

    EXPECT_EQ(guitest::Text(window), "Karvelo Uninstall");
    RECT frame, client;
    ::GetWindowRect(window, &frame);
    ::GetClientRect(window, &client);
    // Exact frame position and client size, in pixels.
    EXPECT_EQ(frame.left, 383);
    EXPECT_EQ(frame.top, 296);
    EXPECT_EQ(client.right, 496);
    EXPECT_EQ(client.bottom, 360);
    LONG style = ::GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_NE(
        ::SendMessageA(::GetDlgItem(::GetDlgItem(window, uninstall::kPanel5), uninstall::kImage6), STM_GETICON, 0, 0),
        0);

    HWND panel = ::GetDlgItem(window, uninstall::kPanel5);
    ASSERT_NE(panel, nullptr);
    RECT r = guitest::BoundsIn(panel, window);
    // The panel sits 3 pixels left of the client edge and has the client area's exact size.
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 496);
    EXPECT_EQ(r.bottom - r.top, 360);

    struct Control {
        int id;
        const char* cls;
        int x, y, w, h;  // w, h 0: fits its text
        const char* text;
        int fontHeight;  // measured here: the label fits its text in this font
        bool bold;
    };
    // Listed back to front; a width and height of 0 mean the size is measured from the text below.
    const Control controls[] = {
        {uninstall::kShape3, "Static", -3, 61, 502, 302, "", 0, false},
        {uninstall::kBevel10, "Static", -1, 312, 497, 2, "", 0, false},
        {uninstall::kLabel29, "Static", 27, 10, 0, 0, "Uninstall Status", 12, true},
        {uninstall::kLabel28, "Static", 43, 32, 0, 0, "Please wait while Karvelo is removed from your computer.", 12,
         false},
        {uninstall::kImage6, "Static", 438, 13, 32, 32, "", 0, false},
        {uninstall::kLabel27, "Static", 43, 80, 0, 0, "Uninstall Karvelo...", 12, false},
        {uninstall::kLabel30, "Static", 43, 100, 0, 0, "C:\\Program Files\\Karvelo", 12, false},
        {uninstall::kProgressBar1, "msctls_progress32", 44, 120, 410, 17, "", 0, false},
        {uninstall::kButton14, "Button", 408, 328, 75, 21, "Cancel", 12, false},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        HWND h = ::GetDlgItem(panel, c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(::IsWindowVisible(h));
        EXPECT_EQ(guitest::ClassName(h), c.cls);
        EXPECT_EQ(guitest::Text(h), c.text);
        RECT b = guitest::BoundsIn(h, panel);
        EXPECT_EQ(b.left, c.x);
        EXPECT_EQ(b.top, c.y);
        int w = c.w, height = c.h;
        // For a label sized to its text, the expected size is the single-line extent DrawTextA
        // computes on the screen DC with a freshly made font of that height and weight; the
        // previous font is selected back before the DC is released.
        if (c.fontHeight) {
            // The font the control should carry, measured here.
            ui::UniqueGdiObject font(::CreateFontA(-c.fontHeight, 0, 0, 0, c.bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                                                   DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif"));
            if (!w) {
                HDC dc = ::GetDC(nullptr);
                HGDIOBJ old = ::SelectObject(dc, font.get());
                RECT t{0, 0, 0, 0};
                ::DrawTextA(dc, c.text, -1, &t, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                ::SelectObject(dc, old);
                ::ReleaseDC(nullptr, dc);
                w = t.right, height = t.bottom;
            }
        }
        EXPECT_EQ(b.right - b.left, w);
        EXPECT_EQ(b.bottom - b.top, height);
    }
    // Back to front as listed: from the top of the z-order down they come in reverse.
    std::vector<int> topDown, expected;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks downward, so the last control listed
    // should come first.
    for (HWND h = ::GetWindow(panel, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::IsWindowVisible(h)) topDown.push_back(::GetDlgCtrlID(h));
    for (auto it = std::rbegin(controls); it != std::rend(controls); ++it) expected.push_back(it->id);
    EXPECT_EQ(topDown, expected);
    HWND list = ::GetDlgItem(panel, uninstall::kListBox1);
    ASSERT_NE(list, nullptr);
    // The list box is hidden, so the z-order walk above skips it; it still holds one item.
    EXPECT_FALSE(::IsWindowVisible(list));
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1);

    // A title-only log: an empty bar, not a broken one.
    HWND bar = ::GetDlgItem(panel, uninstall::kProgressBar1);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    // With wParam TRUE PBM_GETRANGE returns the low bound and with FALSE the high one; low below
    // high means a valid range even with nothing to remove.
    EXPECT_LT(::SendMessageA(bar, PBM_GETRANGE, TRUE, 0), ::SendMessageA(bar, PBM_GETRANGE, FALSE, 0));

    // Colours: the white header band and the grey body.
    auto pixel = [panel](int x, int y) {
        // Reads from the screen, so it needs the window visible and uncovered at that point.
        POINT pt{x, y};
        ::ClientToScreen(panel, &pt);
        HDC screen = ::GetDC(nullptr);
        COLORREF colour = ::GetPixel(screen, pt.x, pt.y);
        ::ReleaseDC(nullptr, screen);
        return colour;
    };
    EXPECT_EQ(pixel(200, 40), RGB(255, 255, 255));
    EXPECT_EQ(pixel(20, 290), RGB(235, 235, 235));
    // Row 61 is the top edge of the shape control listed first.
    EXPECT_EQ(pixel(20, 61), RGB(192, 192, 192));

    ASSERT_TRUE(guitest::AnswerMessageBox(done, IDOK));
    EXPECT_EQ(p.waitForExit(), 0);
}

// Fonts and icons are handles of the window's own process: read them in ours.
TEST(UninstallWindowInProcess, ControlsCarryTheirFontsAndTheWindowItsIcon) {
    struct Seen {
        std::map<int, LOGFONTA> fonts;
        LOGFONTA windowFont{}, panelFont{};
        bool bigIcon = false, smallIcon = false, created = true;
    } seen;
    // create() shows the confirmation and blocks this thread until it is answered; the main thread
    // answers No, create() returns false, and the lambda then reads the hidden window's fonts and
    // icons.
    guitest::UiThread ui([&] {
        uninstall::Win32UninstallPlatform platform;
        uninstall::UninstallWindow window(::GetModuleHandleA(nullptr), platform);
        seen.created = window.create();  // answered No below: the window stays hidden
        HWND panel = ::GetDlgItem(window.handle(), uninstall::kPanel5);
        auto fontOf = [](HWND h) {
            LOGFONTA lf{};
            ::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
            return lf;
        };
        seen.windowFont = fontOf(window.handle());
        seen.panelFont = fontOf(panel);
        for (int id :
             {uninstall::kLabel29, uninstall::kLabel28, uninstall::kLabel27, uninstall::kLabel30, uninstall::kButton14})
            seen.fonts[id] = fontOf(::GetDlgItem(panel, id));
        seen.bigIcon = ::SendMessageA(window.handle(), WM_GETICON, ICON_BIG, 0) != 0;
        seen.smallIcon = ::SendMessageA(window.handle(), WM_GETICON, ICON_SMALL, 0) != 0;
    });
    MessageBoxSeen ask;
    // The box is found among this process's own top-level windows.
    ASSERT_TRUE(
        guitest::WaitFor([&] { return (ask.Handle = findTopOf(::GetCurrentProcessId(), "#32770")) != nullptr; }));
    ASSERT_TRUE(guitest::AnswerMessageBox(ask, IDNO));
    ASSERT_TRUE(ui.Join());
    EXPECT_EQ(ui.Failure(), "");
    EXPECT_FALSE(seen.created);
    EXPECT_STREQ(seen.windowFont.lfFaceName, "MS Sans Serif");
    // The window and the panel carry height -11; the labels and the button carry -12, bold only
    // for the heading label.
    EXPECT_EQ(seen.windowFont.lfHeight, -11);
    EXPECT_STREQ(seen.panelFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(seen.panelFont.lfHeight, -11);
    for (const auto& [id, lf] : seen.fonts) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(lf.lfHeight, -12);
        EXPECT_EQ(lf.lfWeight, id == uninstall::kLabel29 ? FW_BOLD : FW_NORMAL);
    }
    // Both the big and the small window icon must be set.
    EXPECT_TRUE(seen.bigIcon);
    EXPECT_TRUE(seen.smallIcon);
}

}  // namespace
