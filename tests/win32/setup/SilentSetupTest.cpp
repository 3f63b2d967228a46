// Setup.exe started with switches, as a deployment tool starts it: exit codes, what
// is written, what is shown.
#include "setup/engine/registry_entries.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/main/SilentProgress.h"
#include "tests/win32/support/ChildProcess.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace setup::testing {
namespace {

// Each test gets this fixture. It works out where the current user's desktop shortcut and
// Start-menu group would land and removes every install trace both before and after the test. A
// leftover from an earlier run therefore cannot make nothingInstalled() false, and a test that
// stops early on a failed ASSERT still leaves the machine as it found it.
class SilentSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // A real platform object is built only to ask for the desktop and Programs folders. The
        // paths must be known before clean() runs, since removeInstallTraces needs both.
        Win32SetupPlatform real("Setup");
        desktopLink = real.desktopFolder() + "\\Karvelo.lnk";
        menuGroup = real.specialFolderPath(CsidlPrograms) + "\\Karvelo";
        clean();
    }
    void TearDown() override { clean(); }
    void clean() { removeInstallTraces(menuGroup, desktopLink); }
    // Runs Setup.exe with the arguments and returns its exit code.
    long run(const std::string& arguments) {
        // The child process is started here and waited for. The returned code is what a deployment
        // tool would see.
        guitest::ChildProcess setup(SETUP_EXE, arguments);
        return setup.WaitForExit();
    }
    // True only when all four traces are absent: the Karvelo folder under the given folder, the
    // uninstall key under HKEY_CURRENT_USER, the desktop link and the menu group. A test that
    // wrote just one of them fails this check.
    bool nothingInstalled(const std::string& folder) {
        return !folderExists(folder + "\\Karvelo") && !registryKeyExists(HKEY_CURRENT_USER, UninstallKeyPath) &&
               !fileExists(desktopLink) && !folderExists(menuGroup);
    }

    // gtest builds a new fixture object for each test, so each test gets a temporary folder of its
    // own.
    TempFolder temp{"karvelo-silent"};
    std::string desktopLink, menuGroup;
};

// Each line is malformed in a different way: an unknown switch, an empty /DIR=, two modes at once,
// a task, /DIR given twice, and /GROUP with /NOICONS. /VERYSILENT keeps any help box from
// appearing, so run() returns without anyone answering a window.
TEST_F(SilentSetup, BadCommandLinesEndWithCodeOneAndWriteNothing) {
    // The quotes go around the whole switch, so a temporary path with spaces stays one argument.
    const std::string dir = "\"/DIR=" + temp.path() + "\"";
    // The second element is wrapped in std::string because it has no `+ dir` to make it one.
    // Without that, the braced list would mix const char* and std::string, and its type could not
    // be deduced.
    for (const std::string& line : {"/VERYSILENT /FOO " + dir, std::string("/VERYSILENT /DIR="),
                                    "/VERYSILENT /SILENT " + dir, "/VERYSILENT /TASKS=quicklaunch " + dir,
                                    "/verysilent " + dir + " " + dir, "/VERYSILENT /GROUP=Karvelo /NOICONS " + dir}) {
        // On a failure, gtest prints which command line was being tried.
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), 1);
        EXPECT_TRUE(nothingInstalled(temp.path()));
    }
}

// Without /VERYSILENT, a bad switch shows a message box. The test must answer it, because
// setup.WaitForExit() would otherwise wait for ever on a child that is waiting for the user.
TEST_F(SilentSetup, BadCommandLineShowsTheHelpUnlessVerySilent) {
    guitest::ChildProcess setup(SETUP_EXE, "/SILENT /BOGUS");
    const guitest::MessageBoxSeen box = guitest::WaitForMessageBoxOf(setup.Id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_NE(box.Text.find("Unknown switch /BOGUS"), std::string::npos) << box.Text;
    EXPECT_NE(box.Text.find("/VERYSILENT"), std::string::npos) << box.Text;
    // Dismissing the box does not turn the error into success; the child still ends with code 1.
    EXPECT_TRUE(guitest::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(setup.WaitForExit(), 1);

    // An explicit request for help shows the same kind of box, but it ends with code 0.
    guitest::ChildProcess help(SETUP_EXE, "/?");
    const guitest::MessageBoxSeen helpBox = guitest::WaitForMessageBoxOf(help.Id());
    ASSERT_TRUE(helpBox);
    EXPECT_NE(helpBox.Text.find("Exit codes"), std::string::npos) << helpBox.Text;
    EXPECT_TRUE(guitest::AnswerMessageBox(helpBox, IDOK));
    EXPECT_EQ(help.WaitForExit(), 0);
}

// Three destinations that cannot be used: a relative path, a path that is an existing file, and a
// path whose last part is a reserved device name. Each one must end with code 4, write nothing,
// and leave the outcome as the log's last line.
TEST_F(SilentSetup, UnusableDestinationEndsWithCodeFourAndWritesNothing) {
    const std::string file = temp.path() + "\\a file";
    {
        // CREATE_NEW fails if the file already exists. The handle is closed at once, because only
        // the file's existence matters to the test.
        HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ::CloseHandle(h);
    }
    const std::string log = temp.path() + "\\setup.log";
    for (const std::string& dir : {std::string("relative\\folder"), file, std::string("C:\\Apps\\con")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(run("/VERYSILENT \"/DIR=" + dir + "\" \"/LOG=" + log + "\" /NOLAUNCH"), 4);
        EXPECT_TRUE(nothingInstalled(temp.path()));
        // Setup must not have treated the file's path as a folder and created the product folder
        // under it.
        EXPECT_FALSE(folderExists(file + "\\Karvelo"));
        const std::vector<std::string> lines = crlfLines(readFile(log));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Outcome: the destination cannot be used (exit code 4)");
    }
}

TEST_F(SilentSetup, VerySilentInstallWritesFilesShortcutsRegistryAndLog) {
    const std::string log = temp.path() + "\\setup.log";
    // Two quoting styles are used: the whole /DIR switch quoted, and only the /LOG value quoted.
    // Both must be accepted for the exit code to be 0. The product folder Karvelo is appended
    // below the folder given to /DIR.
    ASSERT_EQ(run("/VERYSILENT /NOLAUNCH \"/DIR=" + temp.path() + "\\Halcyra Soft\" /LOG=\"" + log + "\""), 0);
    const std::string folder = temp.path() + "\\Halcyra Soft\\Karvelo\\";
    for (const char* f : {"Karvelo.exe", "unin00000.exe", "Help.CHM", "Fileoperation.DLL", "Uninstall.txt"})
        EXPECT_TRUE(fileExists(folder + f)) << f;
    EXPECT_TRUE(fileExists(desktopLink));
    EXPECT_TRUE(fileExists(menuGroup + "\\Uninstall.lnk"));
    // uninstallEntryWrites(folder) gives the values the engine means to write. Each one is read
    // back from HKEY_CURRENT_USER and compared as text.
    for (const RegistryWrite& w : uninstallEntryWrites(folder)) {
        const auto v = readRegistryValue(HKEY_CURRENT_USER, UninstallKeyPath, w.valueName);
        ASSERT_TRUE(v) << w.valueName;
        EXPECT_EQ(v->text, w.text) << w.valueName;
    }
    // The quiet uninstall command quotes the uninstaller's path, which here contains a space, and
    // adds /SILENT.
    EXPECT_EQ(readRegistryValue(HKEY_CURRENT_USER, UninstallKeyPath, "QuietUninstallString")->text,
              "\"" + folder + "unin00000.exe\" /SILENT");
    const std::vector<std::string> lines = crlfLines(readFile(log));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "Karvelo 1.2 Setup, without wizard pages");
    EXPECT_EQ(lines.back(), "Outcome: installed (exit code 0)");
    // The log must carry a line for Karvelo.exe whose byte count matches the size of the file
    // actually installed, measured here by reading it back.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "File written: " + folder + "Karvelo.exe (" +
                            std::to_string(readFile(folder + "Karvelo.exe").size()) + " bytes)"),
              lines.end());
}

// GetWindowTextA returns 0 or less when there is no text. The max clamps that before it is used as
// a length. A 64-byte buffer holds at most 63 characters, so longer captions come back cut short.
std::string Caption(HWND h) {
    char text[64];
    const int n = ::GetWindowTextA(h, text, sizeof text);  // the window manager's copy: no message
    return std::string(text, static_cast<size_t>(std::max(n, 0)));
}

// The progress window is owned by the application window, which alone has an entry
// on the taskbar, captioned "Setup" as the wizard's is.
TEST_F(SilentSetup, SilentShowsItsProgressWindowUnderTheSetupEntryAndEndsByItself) {
    // /NOICONS and an empty /TASKS= ask for no shortcuts. The checks at the end confirm that
    // neither the desktop link nor the menu group appears.
    guitest::ChildProcess setup(SETUP_EXE, "/SILENT /NOLAUNCH /NOICONS /TASKS= \"/DIR=" + temp.path() + "\"");
    // Held still once its window shows: the run would end while we look.
    HWND window = nullptr;
    // Each poll freezes the child first and only then looks for its window. It resumes the child
    // when the window is not there yet. Once the window is found, the child stays frozen, so the
    // window cannot vanish while its caption and owner are read.
    ASSERT_TRUE(guitest::WaitFor([&] {
        setup.Suspend();
        if ((window = guitest::FindTopWindowOf(setup.Id(), "UiForm", nullptr))) return true;
        setup.Suspend(false);
        return false;
    })) << "the progress window";
    EXPECT_EQ(Caption(window), "Setup-Karvelo");
    const HWND owner = ::GetWindow(window, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(Caption(owner), "Setup");
    // Only the owner window may have a taskbar entry, not the progress window itself.
    EXPECT_EQ(guitest::TaskbarEntries(setup.Id()), std::vector<HWND>{owner});
    // The child has to be resumed here, or WaitForExit would never return.
    setup.Suspend(false);
    EXPECT_EQ(setup.WaitForExit(), 0);
    EXPECT_TRUE(fileExists(temp.path() + "\\Karvelo\\Karvelo.exe"));
    EXPECT_FALSE(fileExists(desktopLink));
    EXPECT_FALSE(folderExists(menuGroup));
}

TEST_F(SilentSetup, SilentInstallThenSilentUninstallLeavesNoTrace) {
    const std::string folder = temp.path() + "\\Karvelo\\";
    // A policy of the user's own, which the install replaces and the uninstall gives back.
    const DWORD before = 4;
    ASSERT_EQ(
        ::RegSetKeyValueA(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives", REG_DWORD, &before, sizeof before),
        ERROR_SUCCESS);
    ASSERT_EQ(run("/VERYSILENT /NOLAUNCH \"/DIR=" + temp.path() + "\""), 0);
    EXPECT_EQ(readRegistryValue(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives")->number, NoDrivesValue);
    // The .docl key under HKEY_CLASSES_ROOT shows that the administrator writes took place. The
    // uninstall must remove it again.
    ASSERT_TRUE(registryKeyExists(HKEY_CLASSES_ROOT, ".docl"));
    ASSERT_TRUE(fileExists(desktopLink));

    // The uninstaller is run from the installed folder, where the install put it.
    guitest::ChildProcess uninstall(folder + "unin00000.exe", "/VERYSILENT");
    EXPECT_EQ(uninstall.WaitForExit(), 0);
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, UninstallKeyPath));
    const auto noDrives = readRegistryValue(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives");
    ASSERT_TRUE(noDrives);
    EXPECT_EQ(noDrives->number, before);
    // Only the administrator writes under the classes root are checked for removal. The policy
    // value was checked just above with its own rule.
    for (const RegistryWrite& w : administratorWrites(folder)) {
        if (w.root == RegistryRoot::ClassesRoot) {
            EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, w.keyPath)) << w.keyPath;
        }
    }
    EXPECT_FALSE(fileExists(desktopLink));
    EXPECT_FALSE(folderExists(menuGroup));
    // Data and Cache are tested both as files and as folders, so neither form may survive.
    for (const char* f : {"Karvelo.exe", "Help.CHM", "Fileoperation.DLL", "Uninstall.txt", "Data", "Cache"})
        EXPECT_FALSE(fileExists(folder + f) || folderExists(folder + f)) << f;
}

// Cancel and the close box of the /SILENT window ask the run to stop; it sees that
// where it pumps messages.
TEST(SilentProgressWindow, CancelAndCloseBoxAskTheRunToStop) {
    // The same window is driven twice: once through its Cancel button, once through its close box.
    // Each pass builds a fresh window.
    for (bool closeBox : {false, true}) {
        SilentProgress window;
        window.Show();
        // With a range of 1 to 4 and position 2, PBM_GETPOS must read back 2. This shows the
        // setters reach the real progress control.
        window.setProgressRange(1, 4);
        window.setProgressPosition(2);
        window.setCurrentFileLine("C:\\Apps\\Karvelo\\Help.CHM");
        EXPECT_EQ(window.Label2.Text(), "C:\\Apps\\Karvelo\\Help.CHM");
        EXPECT_EQ(::SendMessageA(window.ProgressBar1.Handle(), PBM_GETPOS, 0, 0), 2);
        EXPECT_FALSE(window.cancelRequested());
        if (closeBox)
            ::SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
        else
            ::SendMessageA(window.Button1.Handle(), BM_CLICK, 0, 0);
        // A cancel only sets the flag. The window stays on screen.
        EXPECT_TRUE(window.cancelRequested());
        EXPECT_TRUE(::IsWindowVisible(window.Handle())) << "stays until the run has taken back its writes";
    }
}

}  // namespace
}  // namespace setup::testing
