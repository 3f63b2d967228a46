// Installing through the window the way a user clicks: the files, shortcuts, log
// and registry values land, Finish starts the product, errors and Cancel during
// the run behave.
#include "WizardHarness.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"
#include "tests/win32/support/ProductProcess.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;
using namespace setup::testing;

const char* const kGroup = "Karvelo Wizard Test";

class WizardInstall : public ::testing::Test {
protected:
    void SetUp() override {
        programs = real.specialFolderPath(setup::CsidlPrograms);
        desktop = real.desktopFolder();
        if (desktop.empty()) desktop = real.specialFolderPath(setup::CsidlDesktopDirectory);
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(desktop.empty());
        removeInstallTraces(programs + "\\" + kGroup, desktop + "\\Karvelo.lnk");
    }
    void TearDown() override {
        if (ProductRunning()) CloseProduct();  // a started product would keep the test run waiting
        removeInstallTraces(programs + "\\" + kGroup, desktop + "\\Karvelo.lnk");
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

// Struck back to back on the keyboard: Enter installs, Enter on the Installing page
// does nothing, Esc there asks with "Tips"; on the last page Esc does nothing and
// Enter finishes.
TEST_F(WizardInstall, EnterInstallsEscAsksWhileInstallingAndEnterFinishes) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    ASSERT_TRUE(TypeKey(f.Memo2.Handle(), VK_RETURN));
    ASSERT_TRUE(StrikeKey(VK_RETURN));
    ASSERT_TRUE(StrikeKey(VK_ESCAPE));
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tips");
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    EXPECT_EQ(w.Page(), 6);
    // The Installing page offers only Cancel, and the focus stays off it: a held
    // Enter must not answer the question.
    EXPECT_EQ(f.ActiveControl(), f.PageControl1.Handle());
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    ASSERT_TRUE(w.WaitPage(7));
    EXPECT_TRUE(w.WaitFocused(f.Button20)) << "Finish has the focus";
    EXPECT_TRUE(fileExists(Folder() + "Karvelo.exe"));

    ASSERT_TRUE(CheckedOf(f.CheckBox3));
    ASSERT_TRUE(TypeKey(f.CheckBox3.Handle(), VK_ESCAPE));
    ASSERT_TRUE(StrikeKey(VK_SPACE));
    // Space unchecks "Launch Karvelo" only after Esc has been handled.
    ASSERT_TRUE(WaitFor([&] { return !CheckedOf(f.CheckBox3); }));
    EXPECT_FALSE(FindTopWindow("#32770", nullptr)) << "Esc asks nothing on the last page";
    EXPECT_EQ(w.Page(), 7);
    ASSERT_TRUE(TypeKey(f.CheckBox3.Handle(), VK_RETURN));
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
            EXPECT_TRUE(WaitFor(ProductRunning)) << "Karvelo.exe runs and holds its mutex";
            ASSERT_TRUE(CloseProduct());
        } else {
            EXPECT_TRUE(platform.opened.empty());
            EXPECT_FALSE(ProductRunning());
        }
    }
}

TEST_F(WizardInstall, AnErrorDuringTheRunIsTakenBackAndEndsOnTheReadyPage) {
    platform.failRegistry = true;
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    Click(f.Button17.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_TRUE(box.Text.starts_with("An installation error has occurred.\rFailed to set data for '")) << box.Text;
    EXPECT_TRUE(box.Text.ends_with(setup::TakenBackLine)) << box.Text;
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(w.WaitPage(5));
    EXPECT_FALSE(folderExists(Folder())) << "nothing of the attempt stays";
    EXPECT_FALSE(fileExists(desktop + "\\Karvelo.lnk"));
    EXPECT_FALSE(folderExists(programs + "\\" + kGroup));

    // The user can go back, or press Install again once the cause is gone.
    w.Press(f.Button16);
    EXPECT_EQ(w.Page(), 4);
    w.Press(f.Button14);
    ASSERT_EQ(w.Page(), 5);
    platform.failRegistry = false;
    Click(f.Button17.Handle());
    ASSERT_TRUE(w.WaitPage(7));
    EXPECT_TRUE(fileExists(Folder() + setup::UninstallLogFileName));
}

// Records what the Installing page shows while the run takes files back.
class RollbackWatch : public TestPlatform {
public:
    using TestPlatform::TestPlatform;
    std::atomic<setup::TForm1*> form{nullptr};
    std::vector<std::pair<std::string, int>> shown;  // status line, bar position
    void deleteFile(const std::string& path) override {
        see();
        TestPlatform::deleteFile(path);
    }
    void removeDirectory(const std::string& path) override {
        see();
        TestPlatform::removeDirectory(path);
    }
    std::atomic<bool> confirmed{false};  // exit confirmed: deletes from here on are the take-back
    void see() {
        if (setup::TForm1* f = form; f && confirmed) shown.emplace_back(TextOf(f->Label2), f->ProgressBar1.Position());
    }
    // Clicks Cancel once the log is written: handled where the run next pumps,
    // with every file and shortcut of the install already made.
    bool cancelAfterLog = false;
    void saveLines(const std::string& path, const std::vector<std::string>& lines) override {
        TestPlatform::saveLines(path, lines);
        if (setup::TForm1* f = form; f && cancelAfterLog) ::PostMessageA(f->Button19.Handle(), BM_CLICK, 0, 0);
    }
};

TEST_F(WizardInstall, InstallThenCancelAnsweredYesTakesEverythingBackAndEnds) {
    struct Case {
        const char* name;
        bool closeBox;
        bool afterLog;
        const char* caption;
    } cases[] = {{"Cancel button", false, false, "Tips"},
                 {"close box", true, false, "Tip"},
                 {"Cancel button once files, shortcuts and log are written", false, true, "Tips"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user's file in a folder that was there before the install.
        ASSERT_TRUE(real.forceDirectories(Folder()));
        const std::string notes = Folder() + "notes.txt";
        real.saveLines(notes, {"mine"});

        RollbackWatch watch(real);
        Wizard w(watch, real);
        setup::TForm1& f = w.Form();
        watch.form = &f;
        watch.cancelAfterLog = c.afterLog;
        ToReady(w);
        // Back to back: the Cancel is handled where the run first pumps messages.
        Click(f.Button17.Handle());
        if (c.closeBox)
            ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (!c.afterLog)
            Click(f.Button19.Handle());
        MessageBoxSeen box = WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Caption, c.caption);
        EXPECT_EQ(box.Text, setup::ExitQuestion);
        watch.confirmed = true;
        ASSERT_TRUE(AnswerMessageBox(box, IDYES));
        ASSERT_TRUE(w.WaitEnded()) << "no further question";

        EXPECT_EQ(readFile(notes), "mine\r\n");
        WIN32_FIND_DATAA found;
        std::vector<std::string> left;
        ui::UniqueFind find(::FindFirstFileA((Folder() + "*").c_str(), &found));
        if (find) do
                if (found.cFileName[0] != '.') left.push_back(found.cFileName);
            while (::FindNextFileA(find.get(), &found));
        EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
        EXPECT_FALSE(folderExists(programs + "\\" + kGroup));
        EXPECT_FALSE(fileExists(desktop + "\\Karvelo.lnk"));
        EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, setup::UninstallKeyPath));
        EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, ".pdfl"));
        EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Locked_PDF_File"));

        // "Data" and "Cache"; then also four payload files, the log, six shortcuts, the
        // desktop link's first name and the Start-menu folders.
        ASSERT_GE(watch.shown.size(), c.afterLog ? 16u : 2u);
        for (size_t i = 0; i < watch.shown.size(); ++i) {
            EXPECT_EQ(watch.shown[i].first, setup::RollingBackText);
            if (i > 0) {
                EXPECT_LT(watch.shown[i].second, watch.shown[i - 1].second) << "the bar runs backwards";
            }
        }
        removeTree(Folder());
    }
}

TEST_F(WizardInstall, InstallThenCancelAnsweredNoInstallsCompletely) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);
    Click(f.Button17.Handle());
    Click(f.Button19.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tips");
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    ASSERT_TRUE(w.WaitPage(7));
    EXPECT_FALSE(w.Ended());
    for (const std::string& name : setup::productManifest()) EXPECT_TRUE(fileExists(Folder() + name)) << name;
    EXPECT_EQ(crlfLines(readFile(Folder() + setup::UninstallLogFileName)).size(), 17u);
    EXPECT_TRUE(fileExists(desktop + "\\Karvelo.lnk"));
    EXPECT_TRUE(fileExists(programs + "\\" + kGroup + "\\Karvelo\\Uninstall.lnk"));
    EXPECT_TRUE(readRegistryValue(HKEY_CURRENT_USER, setup::UninstallKeyPath, "UninstallString"));
    EXPECT_TRUE(registryKeyExists(HKEY_CLASSES_ROOT, "Locked_PDF_File\\shell\\open\\command"));
}

TEST_F(WizardInstall, RunningProductIsAskedToCloseBeforeAnythingIsWritten) {
    ui::UniqueKernelHandle running(::CreateMutexA(nullptr, FALSE, "KarveloZQW"));
    ASSERT_TRUE(running);
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ToReady(w);

    // Cancel: back on the Ready page with nothing written.
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(f.Button17, "Setup", setup::ProductRunningMessage, IDCANCEL));
    EXPECT_EQ(w.Page(), 5);
    EXPECT_FALSE(folderExists(Folder()));

    // Retry while it still runs asks again; Retry after it was closed installs.
    Click(f.Button17.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(AnswerMessageBox(box, IDRETRY));
    box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Text, setup::ProductRunningMessage);
    EXPECT_FALSE(folderExists(Folder()));
    running.reset();
    ASSERT_TRUE(AnswerMessageBox(box, IDRETRY));
    ASSERT_TRUE(w.WaitPage(7));
    EXPECT_TRUE(fileExists(Folder() + "Karvelo.exe"));
}

}  // namespace
}  // namespace wizardtest
