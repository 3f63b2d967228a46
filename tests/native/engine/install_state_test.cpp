/*
 * Tests the install-state helpers against FakeSetupPlatform, which records each platform call as a
 * text line that callsStartingWith filters, so each test checks both the result and the exact
 * questions asked. InstallState holds the wizard's fields. proposeDestination rewrites the
 * destination text from a drive scan and an administrator check. freeSpaceText turns a path's
 * drive into a megabyte line, and the path helpers build the install folder from the confirmed
 * destination.
 */
#include "fake_setup_platform.h"
#include "setup/engine/install_state.h"

#include <gtest/gtest.h>

namespace setup::testing {
namespace {

TEST(InstallState, StartsWithTheWizardDefaults) {
    InstallState s;
    EXPECT_EQ(s.destinationText, "C:\\Program Files\\Halcyra Soft");
    EXPECT_EQ(s.confirmedDestination, "");
    EXPECT_EQ(s.startMenuGroup, "Karvelo");
    EXPECT_TRUE(s.createDesktopIcon);
    EXPECT_FALSE(s.noShortcuts);
    EXPECT_FALSE(s.agreementAccepted);
    EXPECT_TRUE(s.launchOnFinish);
    EXPECT_EQ(s.installFolder, "");
    EXPECT_EQ(s.currentFile, "");
}

// One scan scenario: the system folder that names the system drive, the drive types the fake
// reports by letter, whether the user is an administrator, the destination expected afterwards and
// the last letter whose type is asked.
struct DriveScanCase {
    const char* name;
    std::string windows;
    std::map<char, int> drives;
    bool admin;
    std::string expected;
    char lastLetterAsked;
};

// Read together, the cases show what the scan does. It asks drive types from A: upward and skips
// removable drives, unknown types and the system drive. It stops at the first fixed non-system
// drive and offers that drive's root. At a CD-ROM, remote or RAM drive it stops without an offer,
// and then the system drive's root is used. An administrator gets the same scan but keeps the
// default.
TEST(InstallState, ProposeDestinationScansDrives) {
    const DriveScanCase cases[] = {
        {"CD-ROM on D: stops the scan before fixed E:",
         "C:\\WINDOWS",
         {{'A', DriveRemovable}, {'C', DriveFixed}, {'D', DriveCdRom}, {'E', DriveFixed}},
         false,
         "C:\\Halcyra Soft",
         'D'},
        {"fixed D: is offered", "C:\\WINDOWS", {{'C', DriveFixed}, {'D', DriveFixed}}, false, "D:\\Halcyra Soft", 'D'},
        {"administrator keeps the default",
         "C:\\WINDOWS",
         {{'C', DriveFixed}, {'D', DriveFixed}},
         true,
         "C:\\Program Files\\Halcyra Soft",
         'D'},
        {"only removable A: and system C: scans to Z",
         "C:\\WINDOWS",
         {{'A', DriveRemovable}, {'C', DriveFixed}},
         false,
         "C:\\Halcyra Soft",
         'Z'},
        {"lower-case windows folder names the system drive",
         "d:\\windows",
         {{'C', DriveFixed}, {'D', DriveFixed}},
         false,
         "C:\\Halcyra Soft",
         'C'},
        {"remote drive stops the scan",
         "C:\\WINDOWS",
         {{'C', DriveFixed}, {'F', DriveRemote}, {'G', DriveFixed}},
         false,
         "C:\\Halcyra Soft",
         'F'},
        {"RAM disk stops the scan",
         "C:\\WINDOWS",
         {{'C', DriveFixed}, {'E', DriveRamDisk}, {'G', DriveFixed}},
         false,
         "C:\\Halcyra Soft",
         'E'},
        {"unknown type goes on",
         "C:\\WINDOWS",
         {{'C', DriveFixed}, {'E', DriveUnknown}, {'G', DriveFixed}},
         false,
         "G:\\Halcyra Soft",
         'G'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSetupPlatform p;
        p.windows = c.windows;
        p.drives = c.drives;
        p.admin = c.admin;
        InstallState s;
        // A non-administrator starts from text that no case expects, so each case proves the text
        // was replaced.
        s.destinationText = c.admin ? "C:\\Program Files\\Halcyra Soft" : "X:\\typed by the user";
        proposeDestination(s, p);
        EXPECT_EQ(s.destinationText, c.expected);
        // Every case must ask at least once and always start at A:, so the first and last recorded
        // questions bound the scan.
        const auto asked = p.callsStartingWith("driveType ");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "driveType A:\\");
        EXPECT_EQ(asked.back(), std::string("driveType ") + c.lastLetterAsked + ":\\");
    }
}

TEST(InstallState, ProposeDestinationAsksAdminEveryTime) {
    FakeSetupPlatform p;
    p.admin = false;
    InstallState s;
    proposeDestination(s, p);
    s.destinationText = "Q:\\typed";
    // The second call must rescan and overwrite the typed text, and the count of two shows the
    // administrator answer is not cached between calls.
    proposeDestination(s, p);
    EXPECT_EQ(s.destinationText, "C:\\Halcyra Soft");
    EXPECT_EQ(p.callsStartingWith("isUserAdmin").size(), 2u);
}

TEST(InstallState, FreeSpaceText) {
    struct Case {
        std::string path;
        std::int64_t bytes;
        std::string expected;
        int driveAsked;  // 0: no question asked
    } cases[] = {
        {"C:\\Program Files", 1048576, "Space available: 1.00 MB", 3},
        {"c:\\x", 1048576, "Space available: 1.00 MB", 3},
        {"D:\\", 21475360768, "Space available: 20480.50 MB", 4},
        {"Z:\\a", 1572864 + 5000, "Space available: 1.50 MB", 26},
        {"E:\\a", 1, "Space available: 0.00 MB", 5},
        {"E:\\a", 5242, "Space available: 0.00 MB", 5},  // just under half a hundredth
        {"E:\\a", 5243, "Space available: 0.01 MB", 5},
        {"E:\\a", 131072, "Space available: 0.12 MB", 5},   // 0.125: a tie goes to the even hundredth
        {"E:\\a", 393216, "Space available: 0.38 MB", 5},   // 0.375
        {"E:\\a", 1047552, "Space available: 1.00 MB", 5},  // 0.999: the carry reaches the units
        {"C:\\a", 0, "", 3},
        {"C:\\a", -1, "", 3},
        {"B:\\", 1048576, "", 0},
        {"A:\\", 1048576, "", 0},
        {"\\\\server\\share", 1048576, "", 0},
        {"C:", 1048576, "", 0},
        {"C:folder", 1048576, "", 0},
        {"1:\\", 1048576, "", 0},
        {"", 1048576, "", 0},
    };
    // A: and B:, UNC paths, a drive without a backslash, a non-letter and an empty path all yield
    // empty text without asking. Zero or negative free space is asked for but also yields empty
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FakeSetupPlatform p;
        if (c.driveAsked) p.freeBytes[c.driveAsked] = c.bytes;
        EXPECT_EQ(freeSpaceText(c.path, p), c.expected);
        const auto asked = p.callsStartingWith("diskFree");
        // The drive must be asked exactly once, as a number, or not at all.
        if (c.driveAsked)
            EXPECT_EQ(asked, std::vector<std::string>{"diskFree " + std::to_string(c.driveAsked)});
        else
            EXPECT_TRUE(asked.empty());
    }
}

TEST(InstallState, PathRules) {
    EXPECT_EQ(withTrailingBackslash("D:\\Apps"), "D:\\Apps\\");
    EXPECT_EQ(withTrailingBackslash("D:\\Apps\\"), "D:\\Apps\\");
    // An empty path still gains a backslash rather than staying empty.
    EXPECT_EQ(withTrailingBackslash(""), "\\");

    InstallState s;
    // The install folder is the same whether or not the confirmed destination already ends in a
    // backslash, and it never carries a trailing one itself.
    for (const char* dest : {"D:\\Apps\\", "D:\\Apps"}) {
        s.confirmedDestination = dest;
        EXPECT_EQ(deriveInstallFolder(s), "D:\\Apps\\Karvelo") << dest;
        EXPECT_EQ(withTrailingBackslash(deriveInstallFolder(s)), "D:\\Apps\\Karvelo\\") << dest;
    }

    FakeSetupPlatform p;
    EXPECT_EQ(fallbackDestination(p), "C:\\Users\\u\\Documents\\Halcyra Soft");
    // The fallback asks the platform for one special folder, id 5, and appends the product folder
    // name to the path the fake returns.
    EXPECT_EQ(p.callsStartingWith("specialFolderPath"), std::vector<std::string>{"specialFolderPath 5"});
}

}  // namespace
}  // namespace setup::testing
