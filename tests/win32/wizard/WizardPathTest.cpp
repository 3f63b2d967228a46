// What the user types as destination and Start-menu folder, and failures of the
// system behind the pages: each ends in a message and a page the user can leave.
#include "WizardHarness.h"
#include "setup/engine/install_state.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;
using setup::testing::TempFolder;

class WizardPaths : public WizardTest {
protected:
    TempFolder temp{"karvelo-paths"};
};

// A drive letter this system doesn't have.
std::string MissingDrive() {
    // Walks from Z down to D. DRIVE_UNKNOWN (0) and DRIVE_NO_ROOT_DIR (1) both count as missing.
    // The result is "X:" with no backslash, or empty when D to Z all exist, which the test using
    // it refuses.
    for (char letter = 'Z'; letter > 'C'; --letter)
        if (::GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) <= DRIVE_NO_ROOT_DIR)
            return std::string(1, letter) + ":";
    return {};
}

TEST_F(WizardPaths, TypedDestinationIsShownBackInItsCleanFormAndUsedFromThenOn) {
    platform.programs = std::vector<setup::ProgramsEntry>{};
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    const std::string clean = "C:\\Apps\\Halcyra Soft";
    // The folder may already exist on this machine, so whether the question will come is read
    // before Next is pressed.
    const bool missing = !setup::testing::folderExists(clean);
    // Forward slashes, a doubled separator and a trailing space, which must all come back as the
    // clean form.
    SetEditText(f.Edit1.Handle(), "C:/Apps//Halcyra Soft ");
    Click(f.Button7.Handle());
    if (missing) {
        // The missing-folder question comes after the rule, on the clean path.
        MessageBoxSeen box = WaitForMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Text, setup::MissingFolderQuestion);
        ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    }
    ASSERT_TRUE(w.WaitPage(3));
    EXPECT_EQ(TextOf(f.Edit1), clean);
    if (missing) {
        EXPECT_FALSE(setup::testing::folderExists(clean)) << "Next creates nothing";
    }
    w.Press(f.Button11);
    w.Press(f.Button14);
    ASSERT_EQ(w.Page(), 5);
    // The summary and the installing page both use the clean path from then on.
    EXPECT_TRUE(TextOf(f.Memo2).starts_with("Destination location:\r\n      " + clean + "\r\n")) << TextOf(f.Memo2);
    EXPECT_EQ(TextOf(f.Label2), clean);
}

TEST_F(WizardPaths, UnusableDestinationGetsTheReasonAndTheFieldKeepsItsText) {
    const std::string drive = MissingDrive();
    ASSERT_FALSE(drive.empty());
    struct Case {
        std::string typed;
        std::string text;
    };
    // Each case pairs the typed text with the whole message, where "\r" parts the reason from the
    // advice. A device name counts even with an extension and deep in the path. 230 x's after
    // "C:\" make a 233-character path that is refused as too long.
    const Case cases[] = {
        {"Apps\\Karvelo",
         "\"Apps\\Karvelo\" is not a full folder path.\r"
         "Please enter a path that starts with a drive, for example C:\\Program Files\\Halcyra Soft."},
        {"C:\\CON",
         "\"CON\" is a name Windows keeps for a device, it cannot be used as a folder name.\r"
         "Please choose another folder."},
        {"C:\\Apps\\nul.txt\\x",
         "\"nul.txt\" is a name Windows keeps for a device, it cannot be used as a folder name.\r"
         "Please choose another folder."},
        {drive + "\\Apps",
         "The drive " + drive + " does not exist.\rPlease choose a folder on a drive of this computer."},
        {"C:\\" + std::string(230, 'x'),
         "This folder path is too long for the files Karvelo installs into it.\r"
         "Please choose a folder with a shorter path."},
        {"C:\\Apps\\Kar?velo", "A folder name cannot contain the character \"?\".\rPlease choose another folder."},
        {"", "Please enter the folder to install Karvelo into."},
    };
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetEditText(f.Edit1.Handle(), c.typed);
        // Refusals come with the caption "Setup", while questions come with "Tip".
        ExpectMessage(f.Button7, "Setup", c.text);
        EXPECT_EQ(w.Page(), 2);
        EXPECT_EQ(TextOf(f.Edit1), c.typed);
    }
    // No refused path led to a Start Menu listing.
    EXPECT_EQ(platform.programsListed, 0);
    // The way out stays open.
    EXPECT_TRUE(EnabledOf(f.Button6));
    // Button8 is the page's Cancel button, which stays enabled.
    EXPECT_TRUE(EnabledOf(f.Button8));
    w.Press(f.Button6);
    EXPECT_EQ(w.Page(), 1);
}

TEST_F(WizardPaths, StartMenuGroupIsARelativeFolderBelowPrograms) {
    platform.programs = std::vector<setup::ProgramsEntry>{};
    Wizard w(platform, real);
    w.Destination = temp.path();
    w.ToPage(3);
    setup::TForm1& f = w.Form();

    struct Case {
        std::string typed;
        std::string text;
    };
    // Ways out of Programs, device names, forbidden characters, a lone separator and a name of 250
    // characters are each refused with the advice to pick another group name.
    const Case refused[] = {
        {"..\\Startup",
         "The Start Menu folder must stay inside the Programs folder, \"..\" can not lead out of it.\r"
         "Please choose another Start Menu folder name."},
        {"Tools\\CON",
         "\"CON\" is a name Windows keeps for a device, it cannot be used as a folder name.\r"
         "Please choose another Start Menu folder name."},
        {"Tools|Karvelo",
         "A folder name cannot contain the character \"|\".\r"
         "Please choose another Start Menu folder name."},
        {"\\", "Please enter a name for the Start Menu folder."},
        {std::string(250, 'g'), "This Start Menu folder name is too long.\rPlease choose a shorter name."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        SetEditText(f.Edit2.Handle(), c.typed);
        ExpectMessage(f.Button11, "Setup", c.text);
        EXPECT_EQ(w.Page(), 3);
        EXPECT_EQ(TextOf(f.Edit2), c.typed);
    }

    // Forward slashes are taken and shown back with backslashes.
    SetEditText(f.Edit2.Handle(), "Tools/Karvelo");
    w.Press(f.Button11);
    ASSERT_EQ(w.Page(), 4);
    EXPECT_EQ(TextOf(f.Edit2), "Tools\\Karvelo");
    w.Press(f.Button14);
    EXPECT_NE(TextOf(f.Memo2).find("Start Menu folder:\r\n      Tools\\Karvelo\r\n"), std::string::npos);

    // Without shortcuts the group isn't used, so it isn't checked.
    w.Press(f.Button16);
    w.Press(f.Button13);
    SetEditText(f.Edit2.Handle(), "..\\Startup");
    w.Press(f.CheckBox1);
    w.Press(f.Button11);
    EXPECT_EQ(w.Page(), 4);
}

TEST_F(WizardPaths, ProgramsFolderThatCannotBeResolvedLeavesTheWayOpen) {
    // Resolving the Programs folder fails. Next on the destination page shows the listing failure
    // with the error text added, yet still goes on to page 3 with an empty list.
    platform.noProgramsFolder = true;
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    SetEditText(f.Edit1.Handle(), temp.path());
    ExpectMessage(f.Button7, "Setup", std::string(setup::StartMenuListFailedMessage) + "OLE error 80004005");
    ASSERT_TRUE(w.WaitPage(3));
    EXPECT_EQ(f.ListBox3.Count(), 0);

    // Shortcuts can't go anywhere: Next says so and stays, Back still leads back.
    ExpectMessage(f.Button11, "Setup",
                  "Can not find the Programs folder of your Start Menu.\r"
                  "Please choose \"Do not create shortcuts\" to install Karvelo without Start Menu shortcuts.");
    EXPECT_EQ(w.Page(), 3);
    w.Press(f.Button10);
    EXPECT_EQ(w.Page(), 2);
    ExpectMessage(f.Button7, "Setup", std::string(setup::StartMenuListFailedMessage) + "OLE error 80004005");
    ASSERT_TRUE(w.WaitPage(3));
    // "Do not create shortcuts" is the only way forward when there is no Programs folder.
    w.Press(f.CheckBox1);
    w.Press(f.Button11);
    EXPECT_EQ(w.Page(), 4);
}

TEST_F(WizardPaths, FailingFreeSpaceQueryShowsNoFigureAndTheWizardGoesOn) {
    // The free-space query fails. The label must show no MB figure and no dialog may appear.
    platform.failDiskFree = true;
    platform.programs = std::vector<setup::ProgramsEntry>{};
    Wizard w(platform, real);
    w.Destination = temp.path();
    w.ToPage(3);
    setup::TForm1& f = w.Form();
    EXPECT_EQ(TextOf(f.Label1).find("MB"), std::string::npos) << "no figure is made up: " << TextOf(f.Label1);
    // #32770 is the window class of standard dialogs, message boxes included.
    EXPECT_EQ(FindTopWindow("#32770", nullptr), nullptr) << "a hint that can't be shown is no error";
    w.Press(f.Button10);
    EXPECT_EQ(w.Page(), 2);
}

TEST_F(WizardPaths, DestinationThatCannotBeCreatedEndsOnTheDestinationPage) {
    // Creating folders fails. The missing-folder question is answered Yes, and the failure only
    // shows at Button17 on the summary page, after which the wizard is back on the destination
    // page.
    platform.failFolders = true;
    platform.programs = std::vector<setup::ProgramsEntry>{};
    Wizard w(platform, real);
    w.ToPage(2);
    setup::TForm1& f = w.Form();
    const std::string destination = temp.path() + "\\not\\there";
    SetEditText(f.Edit1.Handle(), destination);
    Click(f.Button7.Handle());
    MessageBoxSeen box = WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.Text, setup::MissingFolderQuestion);
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    ASSERT_TRUE(w.WaitPage(3));
    w.Press(f.Button11);
    w.Press(f.Button14);
    ASSERT_EQ(w.Page(), 5);
    ExpectMessage(f.Button17, "Setup", setup::CreateFolderFailedMessage);
    ASSERT_TRUE(w.WaitPage(2));
    EXPECT_TRUE(EnabledOf(f.Button6));
    EXPECT_TRUE(EnabledOf(f.Button8));
    // The failed attempt leaves no part of the path behind.
    EXPECT_FALSE(setup::testing::folderExists(temp.path() + "\\not"));
    w.Press(f.Button6);
    EXPECT_EQ(w.Page(), 1);
}

}  // namespace
}  // namespace wizardtest
