/*
 * Tests shortcut creation against the fake, which records OLE nesting, saved links as SavedLink
 * values and every call. createShortcut checks the .lnk extension and brackets each save with OLE
 * set-up and tear-down. createDesktopShortcut saves on the desktop and then renames into place.
 * createStartMenuShortcuts logs the folder markers first, builds the group folder under Programs
 * and saves five links. Apart from those markers, a link is logged only after its step has fully
 * succeeded.
 */
#include "fake_setup_platform.h"
#include "setup/engine/install_state.h"
#include "setup/engine/shortcuts.h"
#include "setup/engine/uninstall_log.h"

#include <gtest/gtest.h>

namespace setup::testing {
namespace {

const std::string folder = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
const std::string programs = "C:\\Users\\u\\Start Menu\\Programs";
// The uninstall log lines the start-menu step writes before anything else: three data folders
// marked <DIR> and the install folder marked <SDIR>.
const std::vector<std::string> markers{"<DIR>" + folder + "Data", "<DIR>" + folder + "OutputVideo",
                                       "<DIR>" + folder + "OutputPicture", "<SDIR>" + folder};

class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these folders exist in the fake, so the Q: paths in later tests name missing
        // folders.
        p.dirs = {"C:", "C:\\Users", "C:\\Users\\u", "C:\\Users\\u\\Desktop", "C:\\Users\\u\\Start Menu", programs};
        state.installFolder = folder;
    }
    FakeSetupPlatform p;
    InstallState state;
    UninstallLog log;
};

TEST(ShortcutPaths, WorkingFolderIsTheTargetsFolderPart) {
    // The working folder is everything up to and including the last backslash, or else up to and
    // including a colon. So a web address yields http: and a bare name yields empty text.
    EXPECT_EQ(workingFolderOf("C:\\a b\\Karvelo.exe"), "C:\\a b\\");
    EXPECT_EQ(workingFolderOf("http://www.halcyrasoft.com/karvelo/"), "http:");
    EXPECT_EQ(workingFolderOf("D:file.exe"), "D:");
    EXPECT_EQ(workingFolderOf("file.exe"), "");
}

TEST_F(Shortcuts, GeneralRoutineRejectsOtherExtensionsAndCreatesNothing) {
    // The extension check ignores letter case, as the Tool.LnK test shows. No extension, lnk on a
    // folder name and a longer extension all fail.
    for (const char* link : {"C:\\Users\\u\\Desktop\\Karvelo.url", "C:\\Users\\u\\Desktop\\Karvelo",
                             "C:\\Users\\u\\Desktop.lnk\\Karvelo", "C:\\Users\\u\\Desktop\\Karvelo.lnkx"}) {
        SCOPED_TRACE(link);
        try {
            createShortcut(p, {link, "C:\\x.exe", {}, {}});
            ADD_FAILURE() << "no error";
        } catch (const SetupError& e) {
            EXPECT_STREQ(e.what(), "EXT name only is 'LNK'!");
        }
    }
    // The extension check runs before OLE is initialised, so a rejected link makes no platform
    // call.
    EXPECT_TRUE(p.calls.empty());
}

TEST_F(Shortcuts, GeneralRoutineBracketsOleAndSavesUnderFinalName) {
    createShortcut(p, {"C:\\Users\\u\\Desktop\\Tool.LnK", "C:\\Tools\\t.exe", "-x", "A tool"});
    EXPECT_EQ(p.calls, (std::vector<std::string>{"oleInitialize", "saveShellLink C:\\Users\\u\\Desktop\\Tool.LnK",
                                                 "oleUninitialize"}));
    ASSERT_EQ(p.links.size(), 1u);
    // The working folder is the folder part of the target, as workingFolderOf gives it.
    EXPECT_EQ(p.links[0], (SavedLink{"C:\\Users\\u\\Desktop\\Tool.LnK", "C:\\Tools\\t.exe", "-x", "C:\\Tools\\",
                                     "A tool", true, false}));

    // A failing save still leaves OLE balanced.
    EXPECT_THROW(createShortcut(p, {"Q:\\missing\\x.lnk", "C:\\t.exe", {}, {}}), SetupError);
    // OLE depth back at zero means every initialise was matched by an uninitialise even though the
    // save threw.
    EXPECT_EQ(p.oleDepth, 0);
    EXPECT_EQ(p.calls.back(), "oleUninitialize");
}

TEST_F(Shortcuts, DesktopShortcutSavesWithoutExtensionThenRenames) {
    p.files["C:\\Users\\u\\Desktop\\Karvelo.lnk"] = "old link";
    createDesktopShortcut(p, "Karvelo", folder + "Karvelo.exe", log);
    // The link is saved under the bare name, any existing .lnk is deleted, and the saved file is
    // renamed to the .lnk name.
    EXPECT_EQ(p.calls, (std::vector<std::string>{
                           "desktopFolder", "saveShellLink C:\\Users\\u\\Desktop\\Karvelo",
                           "deleteFile C:\\Users\\u\\Desktop\\Karvelo.lnk",
                           "renameFile C:\\Users\\u\\Desktop\\Karvelo > C:\\Users\\u\\Desktop\\Karvelo.lnk"}));
    EXPECT_EQ(p.links.at(0),
              (SavedLink{"C:\\Users\\u\\Desktop\\Karvelo", folder + "Karvelo.exe", "", folder, "", false, true}));
    EXPECT_EQ(p.files.at("C:\\Users\\u\\Desktop\\Karvelo.lnk"), "link to " + folder + "Karvelo.exe");
    EXPECT_EQ(p.files.count("C:\\Users\\u\\Desktop\\Karvelo"), 0u);
    // Only the final .lnk path is logged.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"C:\\Users\\u\\Desktop\\Karvelo.lnk"});
}

TEST_F(Shortcuts, DesktopShortcutWhoseRenameFailsLeavesNothingAndIsNotLogged) {
    p.renameFails = true;
    EXPECT_THROW(createDesktopShortcut(p, "Karvelo", folder + "Karvelo.exe", log), SetupError);
    // A failed rename leaves neither the bare saved file nor the .lnk, and nothing is logged.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(p.files.count("C:\\Users\\u\\Desktop\\Karvelo"));
    EXPECT_FALSE(p.files.count("C:\\Users\\u\\Desktop\\Karvelo.lnk"));
}

TEST_F(Shortcuts, DesktopShortcutSaveErrorsReachTheCaller) {
    // A desktop in a missing folder makes the save throw, and the error is passed on, not
    // swallowed.
    p.desktop = "Q:\\nowhere";
    EXPECT_THROW(createDesktopShortcut(p, "Karvelo", folder + "Karvelo.exe", log), SetupError);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Shortcuts, DesktopShortcutWithoutTheRegistryValueUsesTheShellsDesktop) {
    p.desktop.clear();
    // With an empty desktopFolder answer, the shell's desktop directory is used instead.
    p.specialFolders[CsidlDesktopDirectory] = "C:\\Users\\u\\Desktop";
    createDesktopShortcut(p, "Karvelo", folder + "Karvelo.exe", log);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"C:\\Users\\u\\Desktop\\Karvelo.lnk"});

    // Never the root of the current drive.
    p.specialFolders.erase(CsidlDesktopDirectory);
    log = {};
    p.links.clear();
    // With neither source, no link is saved, nothing is logged and no error is raised, rather than
    // saving relative to the current drive.
    createDesktopShortcut(p, "Karvelo", folder + "Karvelo.exe", log);
    EXPECT_TRUE(p.links.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Shortcuts, StartMenuStepCreatesFiveLinksInOrderAndLogsThem) {
    createStartMenuShortcuts(p, state, log);
    const std::string menu = programs + "\\Karvelo\\";
    const std::vector<SavedLink> expected{
        {menu + "Karvelo on the web.lnk", "http://www.halcyrasoft.com/karvelo/", "", "http:", "", true, false},
        {menu + "Buy Karvelo on online.lnk", "http://www.halcyrasoft.com/karvelo/buy.html", "", "http:", "", true,
         false},
        {menu + "Uninstall.lnk", folder + "unin00000.exe", "", folder, "", true, false},
        {menu + "Help.lnk", folder + "Help.CHM", "", folder, "", true, false},
        {menu + "Karvelo.lnk", folder + "Karvelo.exe", "", folder, "", true, false},
    };
    // Links are saved in the order web page, buy page, uninstaller, help, program, each with the
    // working folder of its target.
    EXPECT_EQ(p.links, expected);
    std::vector<std::string> expectedLog = markers;
    // The log lists the same links in the reverse of their save order, then the group folder
    // marked <SDIR> last.
    expectedLog.insert(expectedLog.end(), {menu + "Karvelo.lnk", menu + "Buy Karvelo on online.lnk", menu + "Help.lnk",
                                           menu + "Uninstall.lnk", menu + "Karvelo on the web.lnk", "<SDIR>" + menu});
    EXPECT_EQ(log.lines(), expectedLog);
    // Each link brackets OLE on its own: five initialisations, all balanced.
    EXPECT_EQ(p.callsStartingWith("oleInitialize").size(), 5u);
    EXPECT_EQ(p.oleDepth, 0);
}

TEST_F(Shortcuts, StartMenuGroupIsNormalised) {
    struct Case {
        std::string group, folder;
    } cases[] = {
        {"\\Karvelo", "Karvelo\\"},
        {"Karvelo\\", "Karvelo\\"},
        {"Karvelo", "Karvelo\\"},
        {"Tools\\Karvelo", "Tools\\Karvelo\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        FakeSetupPlatform fresh;
        fresh.dirs = p.dirs;
        state.startMenuGroup = c.group;
        UninstallLog l;
        createStartMenuShortcuts(fresh, state, l);
        const std::string menu = programs + "\\" + c.folder;
        // The whole folder path is forced in one call, and the nested test shows parent levels are
        // created too.
        EXPECT_EQ(fresh.callsStartingWith("forceDirectories"), std::vector<std::string>{"forceDirectories " + menu});
        EXPECT_EQ(fresh.links.size(), 5u);
        EXPECT_EQ(l.lines().back(), "<SDIR>" + menu);
    }
}

TEST_F(Shortcuts, NestedGroupCreatesBothLevels) {
    state.startMenuGroup = "Tools\\Karvelo";
    createStartMenuShortcuts(p, state, log);
    EXPECT_TRUE(p.dirs.count(programs + "\\Tools"));
    EXPECT_TRUE(p.dirs.count(programs + "\\Tools\\Karvelo"));
}

TEST_F(Shortcuts, StartMenuStepFailures) {
    // Markers are logged first whatever happens next.
    {
        SCOPED_TRACE("empty group");
        // A group that is empty or only a backslash throws after the markers, before any link or
        // message.
        for (const char* group : {"", "\\"}) {
            state.startMenuGroup = group;
            UninstallLog l;
            EXPECT_THROW(createStartMenuShortcuts(p, state, l), SetupError);
            EXPECT_EQ(l.lines(), markers);
        }
        EXPECT_TRUE(p.links.empty());
        EXPECT_TRUE(p.informs.empty());
    }
    {
        SCOPED_TRACE("folder can't be created");
        state.startMenuGroup = "Karvelo";
        // A folder that can't be created is reported through an inform message rather than an
        // exception, and no link is attempted.
        p.unwritableFolders = {programs + "\\Karvelo"};
        UninstallLog l;
        EXPECT_NO_THROW(createStartMenuShortcuts(p, state, l));
        EXPECT_EQ(p.informs, std::vector<std::string>{"Error! Can not create Start Menu Folder!"});
        EXPECT_EQ(l.lines(), markers);
        EXPECT_TRUE(p.links.empty());
    }
    {
        SCOPED_TRACE("Programs folder unknown");
        FakeSetupPlatform noPrograms;
        // Without a Programs path the step shows the same message and creates no folder.
        noPrograms.specialFolders.erase(CsidlPrograms);
        UninstallLog l;
        EXPECT_NO_THROW(createStartMenuShortcuts(noPrograms, state, l));
        EXPECT_EQ(noPrograms.informs, std::vector<std::string>{"Error! Can not create Start Menu Folder!"});
        EXPECT_TRUE(noPrograms.callsStartingWith("forceDirectories").empty())
            << "nothing relative to the current folder";
        EXPECT_EQ(l.lines(), markers);
    }
    {
        SCOPED_TRACE("third link fails");
        state.startMenuGroup = "Karvelo";
        UninstallLog l;
        // This fake throws on its third save. The two earlier links stay saved, yet none of them
        // is logged, which shows link entries are logged only after all five succeed; OLE also
        // stays balanced.
        struct ThirdLinkFails : FakeSetupPlatform {
            int saved = 0;
            void saveShellLink(const ShellLinkRequest& link) override {
                if (++saved == 3) throw SetupError("OLE error 80004005");
                FakeSetupPlatform::saveShellLink(link);
            }
        } thirdFails;
        thirdFails.dirs = p.dirs;
        EXPECT_THROW(createStartMenuShortcuts(thirdFails, state, l), SetupError);
        EXPECT_EQ(thirdFails.links.size(), 2u);
        EXPECT_EQ(l.lines(), markers);
        EXPECT_EQ(thirdFails.oleDepth, 0);
    }
}

TEST_F(Shortcuts, NoShortcutsLogsOnlyTheMarkers) {
    // noShortcuts still logs the markers but creates neither the folder nor any link.
    state.noShortcuts = true;
    createStartMenuShortcuts(p, state, log);
    EXPECT_EQ(log.lines(), markers);
    EXPECT_TRUE(p.links.empty());
    EXPECT_TRUE(p.callsStartingWith("forceDirectories").empty());
}

}  // namespace
}  // namespace setup::testing
