// Moving through the wizard with its buttons, the Start-menu folder page, and the
// questions it asks before it lets the user go.
#include "WizardHarness.h"
#include "setup/engine/install_state.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace wizardtest {
namespace {

using namespace guitest;
using setup::testing::TempFolder;

class WizardNavigation : public WizardTest {
protected:
    TempFolder temp{"karvelo-wizard"};
};

// The colour on screen at a point of the window's client area.
COLORREF PixelAt(HWND form, int x, int y) {
    // GetPixel on the screen DC needs screen coordinates, so the client point is converted first.
    // The colour read is whatever is on screen there, so a window lying over the wizard would
    // change the result.
    POINT p{x, y};
    ::ClientToScreen(form, &p);
    // A null window gives the DC of the whole screen; it is released right after the single read.
    HDC dc = ::GetDC(nullptr);
    COLORREF c = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

// The free-space line for the path, made from the very figure the wizard got for
// its drive (other programs may have written to the disk since).
::testing::AssertionResult FreeSpaceLineOf(const std::string& line, const std::string& path, TestPlatform& platform) {
    const std::string expected = platform.LineFrom(path);
    // The comparison is on the exact text, and the failure message shows both lines so a mismatch
    // can be read off directly.
    if (line == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << line << "\" is not the free-space line of " << path << " (\""
                                         << expected << "\")";
}

// The pages after the welcome page are made one by one in the background; "Next >"
// pressed before that is done makes the rest at once. The background series then
// stops: each page keeps the controls it has, and the wizard stays on its page.
TEST_F(WizardNavigation, NextBeforeThePagesAreMadeMakesTheRestOnce) {
    // Starts true, so a run where the UI thread never reaches the read cannot pass the check below
    // by accident.
    bool madeBeforeNext = true;
    std::vector<std::size_t> controls, controlsLater;
    int pageLater = -1;
    // The form lives wholly on this thread: it is made, shown, clicked and pumped here, and the
    // results leave only through the captured variables before the thread ends.
    UiThread ui([&] {
        ui::ComInit com;
        ui::Application().Initialize();
        setup::TForm1 form(platform);
        form.Show();
        // Read straight after Show, before any message has been pumped on this thread.
        madeBeforeNext = form.PagesCreated();
        ::SendMessageA(form.Button1.Handle(), BM_CLICK, 0, 0);
        // Counts descendant windows per page; the check below wants every page after the welcome
        // page to have at least one.
        auto count = [&] {
            std::vector<std::size_t> n;
            for (int i = 0; i < form.PageControl1.PageCount(); ++i)
                n.push_back(Descendants(form.PageControl1.Page(i).Handle()).size());
            return n;
        };
        controls = count();
        // Messages until a timer of ours, ten times slower than the form's, has come.
        const UINT_PTR ours = ::SetTimer(nullptr, 0, 100, nullptr);
        MSG msg;
        // The loop also ends when GetMessage returns 0 (WM_QUIT) or -1 (error); the test's own
        // timer message is never dispatched.
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0 && !(msg.message == WM_TIMER && msg.wParam == ours))
            ::DispatchMessageA(&msg);
        ::KillTimer(nullptr, ours);
        // The same count after the wait: a page that gained controls in the meantime would make
        // the two vectors differ.
        controlsLater = count();
        pageLater = static_cast<int>(form.ActivePage());
    });
    ASSERT_TRUE(ui.Join()) << ui.Failure();
    EXPECT_FALSE(madeBeforeNext) << "the first frame comes before the other pages";
    // Nine pages, indices 0 to 8; page 8 is the tips page that a non-administrator sees.
    ASSERT_EQ(controls.size(), 9u);
    for (std::size_t page = 1; page < 9; ++page) EXPECT_GT(controls[page], 0u) << page;
    EXPECT_EQ(controlsLater, controls);
    // Page 1 is the licence page, where Next from the welcome page leads.
    EXPECT_EQ(pageLater, 1);
}

TEST_F(WizardNavigation, AdministratorGoesForwardAndBackThroughEveryPage) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    const COLORREF white = RGB(255, 255, 255), face = ::GetSysColor(COLOR_BTNFACE);
    // On the welcome page the point (300,200) is white and (300,340), lower down, has the
    // button-face colour; waiting for the white makes sure the page has been painted before
    // anything else is read.
    ASSERT_TRUE(WaitFor([&] { return PixelAt(w.Handle(), 300, 200) == white; }));
    EXPECT_EQ(PixelAt(w.Handle(), 300, 340), face);

    w.Press(f.Button1);
    ASSERT_EQ(w.Page(), 1);
    // On the licence page the white band is at the top (y 30) and the face colour starts below it
    // (y 62).
    EXPECT_EQ(PixelAt(w.Handle(), 300, 30), white);
    EXPECT_EQ(PixelAt(w.Handle(), 300, 62), face);
    // The licence radios gate "Next >".
    EXPECT_FALSE(EnabledOf(f.Button4));
    w.Press(f.RadioButton1);
    EXPECT_TRUE(EnabledOf(f.Button4));
    // The radios clear each other: RadioButton1 enables Next and RadioButton2 disables it again.
    EXPECT_FALSE(CheckedOf(f.RadioButton2));
    w.Press(f.RadioButton2);
    EXPECT_FALSE(EnabledOf(f.Button4));
    EXPECT_FALSE(CheckedOf(f.RadioButton1));
    // The licence is left accepted so that the rest of the walk can go forward.
    w.Press(f.RadioButton1);

    w.Press(f.Button4);
    ASSERT_EQ(w.Page(), 2);
    EXPECT_EQ(TextOf(f.Edit1), "C:\\Program Files\\Halcyra Soft") << "an administrator keeps the default";
    EXPECT_TRUE(FreeSpaceLineOf(TextOf(f.Label1), "C:\\Program Files\\Halcyra Soft", platform));
    EXPECT_TRUE(TextOf(f.Label1).starts_with("Space available: "));
    // Button6 is Back on the destination page; the licence choice must survive the round trip.
    w.Press(f.Button6);
    ASSERT_EQ(w.Page(), 1);
    EXPECT_TRUE(CheckedOf(f.RadioButton1)) << "the choice is kept";
    EXPECT_TRUE(EnabledOf(f.Button4));
    w.Press(f.Button4);
    ASSERT_EQ(w.Page(), 2);
    // An existing folder, so Next on this page goes on without the missing-folder question.
    SetEditText(f.Edit1.Handle(), temp.path());

    // Each step names a button and the page it must lead to. Forward and Back are mixed so that
    // every Back on pages 3 to 5 is pressed once and every Next after it is pressed twice.
    struct Step {
        ui::Window* button;
        int page;
    } steps[] = {
        {&f.Button7, 3},  {&f.Button10, 2}, {&f.Button7, 3},  {&f.Button11, 4}, {&f.Button13, 3},
        {&f.Button11, 4}, {&f.Button14, 5}, {&f.Button16, 4}, {&f.Button14, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(TextOf(*s.button) + " to page " + std::to_string(s.page));
        w.Press(*s.button);
        EXPECT_EQ(w.Page(), s.page);
    }
    // The summary holds the typed destination, the default Start Menu folder and the desktop icon,
    // which starts out checked.
    EXPECT_EQ(TextOf(f.Memo2), "Destination location:\r\n      " + temp.path() +
                                   "\r\n\r\nStart Menu folder:\r\n      Karvelo\r\n\r\nAdditional tasks:\r\n"
                                   "      Additional icons:\r\n            Create a desktop icon");
    EXPECT_EQ(TextOf(f.Label2), temp.path()) << "the Installing page's current-file line";

    // Without the desktop icon the summary leaves its line out.
    w.Press(f.Button16);
    w.Press(f.CheckBox2);
    EXPECT_FALSE(CheckedOf(f.CheckBox2));
    w.Press(f.Button14);
    ASSERT_EQ(w.Page(), 5);
    // Only the "Create a desktop icon" line goes; the "Additional icons:" heading stays and now
    // ends the memo.
    EXPECT_TRUE(TextOf(f.Memo2).ends_with("Additional tasks:\r\n      Additional icons:"));

    // Back from page 5 down to the welcome page, one page per press.
    for (auto [button, page] :
         {std::pair{&f.Button16, 4}, {&f.Button13, 3}, {&f.Button10, 2}, {&f.Button6, 1}, {&f.Button3, 0}}) {
        w.Press(*button);
        EXPECT_EQ(w.Page(), page);
    }
    // The destination typed earlier survives the way back to the welcome page.
    EXPECT_EQ(TextOf(f.Edit1), temp.path());
}

TEST_F(WizardNavigation, NonAdministratorSeesTheTipsPageAndAProposedDestination) {
    // The test platform answers as a non-administrator, which changes where Next on the welcome
    // page leads.
    platform.notAdmin = true;
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    w.Press(f.Button1);
    ASSERT_EQ(w.Page(), 8);
    EXPECT_EQ(PixelAt(w.Handle(), 200, 100), ::GetSysColor(COLOR_BTNFACE)) << "the tips box has the panel colour";
    // Button21 leaves the tips page for the licence page, and Back from the licence page skips the
    // tips page.
    w.Press(f.Button21);
    ASSERT_EQ(w.Page(), 1);
    w.Press(f.Button3);
    EXPECT_EQ(w.Page(), 0) << "back from the licence goes to the welcome page";
    w.Press(f.Button1);
    ASSERT_EQ(w.Page(), 8);
    w.Press(f.Button21);
    w.Press(f.RadioButton1);
    w.Press(f.Button4);
    ASSERT_EQ(w.Page(), 2);

    // A fresh state run through proposeDestination with the same platform gives the text the
    // wizard should show.
    setup::InstallState fresh;
    setup::proposeDestination(fresh, platform);
    const std::string proposed = TextOf(f.Edit1);
    EXPECT_EQ(proposed, fresh.destinationText);
    // The drive of the proposal can vary, so only its tail is fixed.
    EXPECT_TRUE(proposed.ends_with(":\\Halcyra Soft")) << proposed;
    EXPECT_TRUE(FreeSpaceLineOf(TextOf(f.Label1), proposed, platform));

    // Leaving the licence page forward proposes again, over what was typed.
    SetEditText(f.Edit1.Handle(), temp.path());
    w.Press(f.Button6);
    w.Press(f.Button4);
    EXPECT_EQ(TextOf(f.Edit1), proposed);
}

TEST_F(WizardNavigation, FreeSpaceLineFollowsTheDestinationField) {
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    // A drive root and a folder on C: get a line. B:, a UNC share and a bare "C:" with no
    // backslash get none.
    struct Case {
        const char* path;
        bool shown;
    } cases[] = {
        {"C:\\", true}, {"c:\\windows", true}, {"B:\\Apps", false}, {"\\\\server\\share", false}, {"C:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform.Forget();
        SetEditText(f.Edit1.Handle(), c.path);
        std::string line = TextOf(f.Label1);
        // A non-empty label counts as the line being shown.
        EXPECT_EQ(!line.empty(), c.shown) << line;
        EXPECT_TRUE(FreeSpaceLineOf(line, c.path, platform));
    }
}

TEST_F(WizardNavigation, StartMenuPageListsProgramsFoldersAndTakesAClickedOne) {
    // Three folders (one of them with an empty name) and a shortcut file, whose flag marks it as
    // no folder. Only the folders are listed, in the given order, the empty name included.
    platform.programs = {{"Accessories", true}, {"Read me.lnk", false}, {"", true}, {"Games", true}};
    Wizard w(platform, real);
    w.Destination = temp.path();
    w.ToPage(3);
    setup::TForm1& f = w.Form();
    ASSERT_EQ(f.ListBox3.Count(), 3);
    EXPECT_EQ(f.ListBox3.Item(0), "Accessories");
    EXPECT_EQ(f.ListBox3.Item(1), "");
    EXPECT_EQ(f.ListBox3.Item(2), "Games");
    EXPECT_EQ(TextOf(f.Edit2), "Karvelo");

    // Clicks by position, taking lines as 13 pixels high and aiming 6 pixels into the line. Index
    // 2 gives y 32; index 9 gives y 123, below the three lines.
    auto clickLine = [&](int index) {
        HWND list = f.ListBox3.Handle();
        LPARAM at = MAKELPARAM(20, index * 13 + 6);
        ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(list, WM_LBUTTONUP, 0, at);
    };
    // A clicked folder becomes the parent of the default name: "Games" + "\Karvelo".
    clickLine(2);
    EXPECT_EQ(TextOf(f.Edit2), "Games\\Karvelo");
    clickLine(1);  // an empty line changes nothing
    EXPECT_EQ(TextOf(f.Edit2), "Games\\Karvelo");
    clickLine(0);
    EXPECT_EQ(TextOf(f.Edit2), "Accessories\\Karvelo");
    clickLine(9);  // below the last line
    EXPECT_EQ(TextOf(f.Edit2), "Accessories\\Karvelo");
    SetEditText(f.Edit2.Handle(), "Tools\\Karvelo");

    // "Do not create shortcuts" disables list and field and keeps the text.
    w.Press(f.CheckBox1);
    EXPECT_FALSE(EnabledOf(f.ListBox3));
    EXPECT_FALSE(EnabledOf(f.Edit2));
    EXPECT_EQ(TextOf(f.Edit2), "Tools\\Karvelo");
    w.Press(f.Button11);
    w.Press(f.Button14);
    ASSERT_EQ(w.Page(), 5);
    // The text of the disabled field still reaches the summary.
    EXPECT_NE(TextOf(f.Memo2).find("Start Menu folder:\r\n      Tools\\Karvelo\r\n"), std::string::npos);
    w.Press(f.Button16);
    w.Press(f.Button13);
    w.Press(f.CheckBox1);
    EXPECT_TRUE(EnabledOf(f.ListBox3));
    EXPECT_TRUE(EnabledOf(f.Edit2));

    // Back to the destination and forward again rebuilds the list.
    platform.programs = std::vector<setup::ProgramsEntry>{};
    w.Press(f.Button10);
    w.Press(f.Button7);
    ASSERT_EQ(w.Page(), 3);
    EXPECT_EQ(f.ListBox3.Count(), 0);
    // The typed group outlives the rebuild of the list.
    EXPECT_EQ(TextOf(f.Edit2), "Tools\\Karvelo");
    EXPECT_EQ(platform.programsListed, 2);
}

TEST_F(WizardNavigation, TheRealProgramsFolderFillsTheList) {
    const std::string programs = real.specialFolderPath(setup::CsidlPrograms);
    ASSERT_FALSE(programs.empty());
    // Made in the real Programs folder and removed before the result is checked, so a failing
    // check does not leave it behind.
    const std::string mine = programs + "\\Karvelo Wizard List Test";
    ::CreateDirectoryA(mine.c_str(), nullptr);
    Wizard w(platform, real);
    w.Destination = temp.path();
    w.ToPage(3);
    setup::TForm1& f = w.Form();
    bool found = false;
    for (int i = 0; i < f.ListBox3.Count(); ++i) found |= f.ListBox3.Item(i) == "Karvelo Wizard List Test";
    ::RemoveDirectoryA(mine.c_str());
    EXPECT_TRUE(found);
}

// --- questions ---------------------------------------------------------------------------

ui::Window& CancelButton(setup::TForm1& f, int page) {
    // Cancel buttons by page index. Index 7 has no entry, so page must be 0 to 6 or 8.
    ui::Window* buttons[] = {&f.Button2,  &f.Button5,  &f.Button8, &f.Button12, &f.Button15,
                             &f.Button18, &f.Button19, nullptr,    &f.Button22};
    return *buttons[page];
}

TEST_F(WizardNavigation, CancelAsksAndNoKeepsEverything) {
    Wizard w(platform, real);
    w.Destination = temp.path();
    setup::TForm1& f = w.Form();
    // Pages 0 to 5, each reached afresh. Answering No must leave the page and the wizard as they
    // were.
    for (int page : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("page " + std::to_string(page));
        w.ToPage(page);
        ASSERT_EQ(w.Page(), page);
        // A fatal failure inside the helper stops the loop instead of going on to the next page.
        ASSERT_NO_FATAL_FAILURE(ExpectMessage(CancelButton(f, page), "Tip", setup::ExitQuestion, IDNO));
        EXPECT_EQ(w.Page(), page);
        EXPECT_FALSE(w.Ended());
    }
    // After six refusals the destination and the licence choice are untouched.
    EXPECT_EQ(TextOf(f.Edit1), temp.path());
    EXPECT_TRUE(CheckedOf(f.RadioButton1));
}

TEST_F(WizardNavigation, CancelOrCloseBoxWithYesEndsSetup) {
    struct Case {
        int page;
        bool closeBox;
    } cases[] = {{0, false}, {3, false}, {8, false}, {2, true}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + (c.closeBox ? " close box" : " Cancel"));
        // Only the tips-page case runs as a non-administrator, because only then does Next on the
        // welcome page lead to page 8.
        platform.notAdmin = c.page == 8;
        Wizard w(platform, real);
        w.Destination = temp.path();
        if (c.page == 8)
            w.Press(w.Form().Button1);
        else
            w.ToPage(c.page);
        ASSERT_EQ(w.Page(), c.page);
        // PostMessage returns at once, so this thread is free to find and answer the question box
        // the close box brings up.
        if (c.closeBox)
            ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            Click(CancelButton(w.Form(), c.page).Handle());
        MessageBoxSeen box = WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Caption, "Tip");
        EXPECT_EQ(box.Text, setup::ExitQuestion);
        // The close box is asked twice: No first, then Yes.
        if (c.closeBox) {
            // No first: the window stays.
            ASSERT_TRUE(AnswerMessageBox(box, IDNO));
            EXPECT_EQ(w.Page(), c.page);
            ASSERT_FALSE(w.Ended());
            ::PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            box = WaitForMessageBox();
            ASSERT_TRUE(box);
        }
        ASSERT_TRUE(AnswerMessageBox(box, IDYES));
        EXPECT_TRUE(w.WaitEnded());
    }
}

TEST_F(WizardNavigation, MissingFolderQuestionNoStaysYesGoesOnWithoutCreatingIt) {
    // An empty Programs listing, so that any listing made can be counted.
    platform.programs = std::vector<setup::ProgramsEntry>{};
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    const std::string missing = temp.path() + "\\not\\there";
    SetEditText(f.Edit1.Handle(), missing);
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(f.Button7, "Tip", setup::MissingFolderQuestion, IDNO));
    EXPECT_EQ(w.Page(), 2);
    EXPECT_EQ(TextOf(f.Edit1), missing);
    // After No, no listing has been made: the Start Menu list is only built once the page is left.
    EXPECT_EQ(platform.programsListed, 0);

    Click(f.Button7.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_TRUE(w.WaitPage(3));
    // Yes leads on to page 3 but creates no folder.
    EXPECT_FALSE(setup::testing::folderExists(temp.path() + "\\not"));
}

}  // namespace
}  // namespace wizardtest
