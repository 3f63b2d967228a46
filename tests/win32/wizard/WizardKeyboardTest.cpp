// Enter and Esc on every page, struck on the keyboard: Enter presses the page's
// forward button (or the focused push button), Esc its Cancel.
#include "WizardHarness.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;
using setup::testing::TempFolder;

class WizardKeyboard : public ::testing::Test {
protected:
    setup::Win32SetupPlatform real{"Setup"};
    TestPlatform platform{real};
    TempFolder temp{"karvelo-wizard-keys"};
};

bool DrawnAsDefault(const ui::Window& button) {
    return (::GetWindowLongA(button.Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Esc asks the exit question; No keeps the page.
void EscAsksAndNoStays(Wizard& w, ui::Window& focus, int page) {
    ASSERT_TRUE(TypeKey(focus.Handle(), VK_ESCAPE));
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Caption, "Tip");
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    EXPECT_EQ(w.Page(), page);
    EXPECT_FALSE(w.Ended());
    // Pressed as the dialog manager presses it: the focus did not go to Cancel.
    EXPECT_TRUE(w.WaitFocused(focus));
}

TEST_F(WizardKeyboard, EnterGoesForwardAndEscAsksOnEveryPageBeforeTheInstall) {
    platform.notAdmin = true;  // the tips page comes on the way
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    struct Step {
        int page;
        ui::Window* focus;    // where the keys are struck
        ui::Button* forward;  // drawn as the default button
        int next;             // the page Enter leads to
    } steps[] = {
        {0, &f.Button1, &f.Button1, 8}, {8, &f.Memo3, &f.Button21, 1},    {1, &f.Memo1, &f.Button4, 2},
        {2, &f.Edit1, &f.Button7, 3},   {3, &f.ListBox3, &f.Button11, 4}, {4, &f.CheckBox2, &f.Button14, 5},
        {5, &f.Memo2, &f.Button17, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("page " + std::to_string(s.page));
        ASSERT_EQ(w.Page(), s.page);
        EXPECT_TRUE(DrawnAsDefault(*s.forward));
        EscAsksAndNoStays(w, *s.focus, s.page);
        if (s.page == 1) {
            // Next is disabled until the licence is accepted: Enter does nothing,
            // as the question of the Esc struck after it shows.
            ASSERT_TRUE(TypeKey(s.focus->Handle(), VK_RETURN));
            EscAsksAndNoStays(w, *s.focus, 1);
            w.Press(f.RadioButton1);
        }
        if (s.page == 2) SetEditText(f.Edit1.Handle(), temp.path());
        if (s.next < 0) break;
        ASSERT_TRUE(TypeKey(s.focus->Handle(), VK_RETURN));
        ASSERT_TRUE(w.WaitPage(s.next));
    }
    EXPECT_EQ(TextOf(f.Edit1), temp.path());
}

// Keys alone, struck where the focus is: after each page change the focus is on
// the new page's forward button, or on the first control in its tab order while
// that button is disabled, so the next key acts on the page on screen.
TEST_F(WizardKeyboard, KeysAloneWalkThePagesAndTheFocusFollows) {
    platform.notAdmin = true;
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    ASSERT_TRUE(Focus(f.Button1.Handle()));
    struct Step {
        const char* what;
        WORD key;
        WORD modifier;
        int page;             // the page on screen after the key
        ui::Window* focused;  // and the control with the focus
    } steps[] = {
        {"Space on Next", VK_SPACE, 0, 8, &f.Button21},
        {"Enter on Continue", VK_RETURN, 0, 1, &f.Memo1},  // Next is disabled
        {"Tab into the choice: its checked button", VK_TAB, 0, 1, &f.RadioButton2},
        {"Up to accept", VK_UP, 0, 1, &f.RadioButton1},
        {"Space", VK_SPACE, 0, 1, &f.RadioButton1},
        {"Enter", VK_RETURN, 0, 2, &f.Button7},
        {"Enter", VK_RETURN, 0, 3, &f.Button11},
        {"Shift+Tab to Back", VK_TAB, VK_SHIFT, 3, &f.Button10},
        {"Space on Back", VK_SPACE, 0, 2, &f.Button7},
        {"Shift+Tab to Back", VK_TAB, VK_SHIFT, 2, &f.Button6},
        {"Enter on Back", VK_RETURN, 0, 1, &f.Button4},  // enabled now
        {"Enter", VK_RETURN, 0, 2, &f.Button7},
        {"Enter", VK_RETURN, 0, 3, &f.Button11},
        {"Enter", VK_RETURN, 0, 4, &f.Button14},
        {"Enter", VK_RETURN, 0, 5, &f.Button17},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " to page " + std::to_string(s.page));
        ASSERT_TRUE(StrikeKey(s.key, s.modifier));
        ASSERT_TRUE(w.WaitPage(s.page));
        ASSERT_TRUE(w.WaitFocused(*s.focused))
            << "focus on " << ClassName(w.Focused()) << " \"" << Text(w.Focused()) << "\"";
        if (s.page == 2) SetEditText(f.Edit1.Handle(), temp.path());  // an existing folder: no question
    }
    EXPECT_TRUE(CheckedOf(f.RadioButton1));
    EXPECT_EQ(TextOf(f.Edit1), temp.path());
    // Esc where the focus is asks; No leaves the page and the focus as they were.
    EscAsksAndNoStays(w, f.Button17, 5);
}

TEST_F(WizardKeyboard, EnterOnAFocusedPushButtonPressesThatButton) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    w.Destination = temp.path();
    w.ToPage(3);
    // The heavy border goes with the focus to another push button, and back to
    // Next when the focus leaves the buttons.
    ASSERT_TRUE(Focus(f.Button10.Handle()));
    EXPECT_TRUE(DrawnAsDefault(f.Button10)) << "< Back has the focus";
    EXPECT_FALSE(DrawnAsDefault(f.Button11));
    ASSERT_TRUE(StrikeKey(VK_RETURN));
    ASSERT_TRUE(w.WaitPage(2)) << "< Back pressed";
    ASSERT_TRUE(Focus(f.Edit1.Handle()));
    EXPECT_TRUE(DrawnAsDefault(f.Button7));
    EXPECT_FALSE(DrawnAsDefault(f.Button10));
    EXPECT_TRUE(DrawnAsDefault(f.Button11)) << "Next of the page left behind has it back";
    ASSERT_TRUE(TypeKey(f.Button8.Handle(), VK_RETURN));
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box) << "Enter on Cancel asks";
    EXPECT_EQ(box.Text, setup::ExitQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    EXPECT_TRUE(w.WaitEnded());
}

}  // namespace
}  // namespace wizardtest
