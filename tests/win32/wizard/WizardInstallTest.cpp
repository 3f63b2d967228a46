// Installing through the window the way a user clicks: the files, shortcuts, log
// and registry values land, Finish starts the product, errors and Cancel during
// the run behave.
#include "WizardHarness.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;
using namespace setup::testing;

const char* const kGroup = "Karvelo Wizard Test";

bool MutexExists() {
    ui::UniqueKernelHandle m(::OpenMutexA(SYNCHRONIZE, FALSE, "KarveloZQW"));
    return bool(m);
}

BOOL CALLBACK CloseIfKarvelo(HWND h, LPARAM) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    ui::UniqueKernelHandle p(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    char name[MAX_PATH];
    DWORD n = sizeof name;
    if (p && ::QueryFullProcessImageNameA(p.get(), 0, name, &n) && std::string(name).ends_with("\\Karvelo.exe"))
        ::PostMessageA(h, WM_CLOSE, 0, 0);
    return TRUE;
}

// Ends the product program that Finish started, as a user closing its window
// would (its window may come a moment after its mutex).
bool CloseKarvelo() {
    return WaitFor([] {
        ::EnumWindows(CloseIfKarvelo, 0);
        return !MutexExists();
    });
}

class WizardInstall : public ::testing::Test {
protected:
    void SetUp() override {
        removeInstallRegistry();
        programs = real.specialFolderPath(setup::CsidlPrograms);
        desktop = real.desktopFolder();
        if (desktop.empty()) desktop = real.specialFolderPath(setup::CsidlDesktopDirectory);
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(desktop.empty());
        removeTree(programs + "\\" + kGroup);
        ::DeleteFileA((desktop + "\\Karvelo.lnk").c_str());
    }
    void TearDown() override {
        if (MutexExists()) CloseKarvelo();  // a started product would keep the test run waiting
        removeInstallRegistry();
        removeTree(programs + "\\" + kGroup);
        ::DeleteFileA((desktop + "\\Karvelo.lnk").c_str());
    }
    // Walks to the Ready page with the test's destination and Start-menu group.
    void ToReady(Wizard& w) {
        w.Destination = temp.path();
        w.ToPage(3);
        SetEditText(w.Form().Edit2.Handle(), std::string(kGroup) + "\\Karvelo");
        w.ToPage(5);
        ASSERT_EQ(w.Page(), 5);
    }
    std::string Folder() const { return temp.path() + "\\Karvelo\\"; }

    ui::ComInit com;  // reading shell links back
    setup::Win32SetupPlatform real{"Setup"};
    TestPlatform platform{real};
    TempFolder temp{"karvelo-wizard-install"};
    std::string programs, desktop;
};

TEST_F(WizardInstall, InstallClickedThroughEndsOnFinishWithEverythingInPlace) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    Click(f.Button17.Handle());
    ASSERT_TRUE(w.WaitPage(7));
    EXPECT_FALSE(w.Ended());

    const std::string folder = Folder();
    EXPECT_EQ(f.ProgressBar1.Min(), 1);
    EXPECT_EQ(f.ProgressBar1.Max(), 4);
    EXPECT_EQ(f.ProgressBar1.Position(), 4);
    EXPECT_EQ(TextOf(f.Label2), folder + "Fileoperation.DLL");

    for (const std::string& name : setup::productManifest()) EXPECT_TRUE(fileExists(folder + name)) << name;
    EXPECT_EQ(readFile(folder + "Karvelo.exe"), readFile(KARVELO_PRODUCT_EXE_PATH));
    EXPECT_TRUE(folderExists(folder + "Data"));
    EXPECT_TRUE(folderExists(folder + "Cache"));
    const std::vector<std::string> log = crlfLines(readFile(folder + setup::UninstallLogFileName));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), setup::UninstallLogTitle);
    const std::string menu = programs + "\\" + kGroup + "\\Karvelo\\";
    for (const std::string& link : {desktop + "\\Karvelo.lnk", menu + "Karvelo.lnk", menu + "Uninstall.lnk"}) {
        EXPECT_TRUE(fileExists(link)) << link;
        EXPECT_NE(std::find(log.begin(), log.end(), link), log.end()) << link << " logged";
    }
    EXPECT_EQ(readShellLink(desktop + "\\Karvelo.lnk").target, folder + "Karvelo.exe");
    const auto uninstall = readRegistryValue(HKEY_CURRENT_USER, setup::UninstallKeyPath, "UninstallString");
    ASSERT_TRUE(uninstall);
    EXPECT_EQ(uninstall->text, "\"" + folder + "unin00000.exe\"");
    const auto location = readRegistryValue(HKEY_CURRENT_USER, setup::UninstallKeyPath, "InstallLocation");
    ASSERT_TRUE(location);
    EXPECT_EQ(location->text, folder);

    // Closing the window on the last page asks nothing and starts nothing.
    ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(w.WaitEnded());
    EXPECT_TRUE(platform.opened.empty());
}

TEST_F(WizardInstall, FinishStartsTheInstalledProgramWhenAsked) {
    struct Case {
        bool launch;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launch ? "Launch Karvelo checked" : "unchecked");
        platform.opened.clear();
        Wizard w(platform, real);
        ToReady(w);
        Click(w.Form().Button17.Handle());
        ASSERT_TRUE(w.WaitPage(7));
        if (!c.launch) w.Press(w.Form().CheckBox3);
        EXPECT_EQ(CheckedOf(w.Form().CheckBox3), c.launch);
        Click(w.Form().Button20.Handle());
        EXPECT_TRUE(w.WaitEnded());
        if (c.launch) {
            EXPECT_EQ(platform.opened, std::vector<std::string>{Folder() + "Karvelo.exe"});
            EXPECT_TRUE(WaitFor(MutexExists)) << "Karvelo.exe runs and holds its mutex";
            ASSERT_TRUE(CloseKarvelo());
        } else {
            EXPECT_TRUE(platform.opened.empty());
            EXPECT_FALSE(MutexExists());
        }
    }
}

TEST_F(WizardInstall, AnErrorDuringTheRunIsShownAndTheWizardStaysOnInstallingWithCancel) {
    platform.failRegistry = true;
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    Click(f.Button17.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_TRUE(box.Text.starts_with("Failed to set data for '")) << box.Text;
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_EQ(w.Page(), 6);
    EXPECT_TRUE(::IsWindowVisible(f.Button19.Handle()));
    EXPECT_TRUE(EnabledOf(f.Button19));
    EXPECT_TRUE(fileExists(Folder() + "Uninstall.txt")) << "work done before the error stays";

    // The close box asks with "Tip", the Cancel button with "Tips".
    ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tip");
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    EXPECT_EQ(w.Page(), 6);
    Click(f.Button19.Handle());
    box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tips");
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    EXPECT_FALSE(w.Ended());
    Click(f.Button19.Handle());
    box = WaitForMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_TRUE(w.WaitEnded());
}

// A platform whose first progress pause waits until the test has clicked Cancel.
class HeldPlatform : public TestPlatform {
public:
    using TestPlatform::TestPlatform;
    ui::UniqueKernelHandle release{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> held{false};
    void pause(int) override {
        if (!held.exchange(true)) ::WaitForSingleObject(release.get(), 30000);
    }
};

TEST_F(WizardInstall, CancelConfirmedDuringExtractionLetsTheRunFinishThenEnds) {
    HeldPlatform held(real);
    Wizard w(held, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    Click(f.Button17.Handle());
    ASSERT_TRUE(w.WaitPage(6));
    ASSERT_TRUE(WaitFor([&] { return held.held.load(); }));
    Click(f.Button19.Handle());  // handled when the run pumps messages before the next file
    ::SetEvent(held.release.get());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tips");
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_TRUE(w.WaitEnded());
    // The run went on to its end before setup ended.
    EXPECT_TRUE(fileExists(Folder() + "Fileoperation.DLL"));
    EXPECT_TRUE(fileExists(Folder() + "Uninstall.txt"));
    EXPECT_TRUE(readRegistryValue(HKEY_CURRENT_USER, setup::UninstallKeyPath, "UninstallString"));
}

}  // namespace
}  // namespace wizardtest
