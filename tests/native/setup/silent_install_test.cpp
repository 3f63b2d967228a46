/*
 * Runs runSilentInstall against FakeSetupPlatform and compares it with a scripted wizard that
 * accepts every default. The quiet path must produce the same files, folders, registry values and
 * calls, in the same order. prepare gives each fake the same profile folders, two drives and
 * sample payloads. silent parses a command line and runs the install with a NoView, and logHas
 * searches the RunLog lines. Further tests cover command-line choices replacing pages, exit codes
 * for unusable choices, a running product, a failed write and cancelling, each checked against a
 * copy of the fake taken before the run.
 */
#include "fake_setup_platform.h"
#include "setup/engine/install_run.h"
#include "setup/engine/install_state.h"
#include "setup/main/silent_install.h"
#include "setup/payload/payload_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace setup::testing {
namespace {

const std::string documents = "C:\\Users\\u\\Documents";
const std::string menu = "C:\\Users\\u\\Start Menu\\Programs\\";

// Two fakes prepared with the same admin flag start from identical state, which the
// wizard-versus-silent comparison relies on.
void prepare(FakeSetupPlatform& p, bool admin) {
    p.admin = admin;
    p.addProfileFolders();
    p.drives = {{'C', 3}, {'D', 3}};
    p.setSamplePayloads();
}

// What a person gets who accepts every default of the wizard: the proposal on leaving
// the licence page, the destination check, the Ready page, Install, Finish.
void wizardWithDefaults(FakeSetupPlatform& p) {
    InstallState state;
    proposeDestination(state, p);
    // The checked path replaces the typed text, as leaving the destination page does, and
    // confirmedDestination is then set to that same checked path.
    state.destinationText = checkDestination(state.destinationText, p).path;
    state.startMenuGroup = checkStartMenuGroup(state.startMenuGroup, p).path;
    state.confirmedDestination = state.destinationText;
    FakeWizard wizard;
    // The program is opened only when runInstall reports Installed.
    if (runInstall(state, p, wizard) == InstallOutcome::Installed) p.shellOpen(state.installFolder + ProgramFileName);
}

int silent(FakeSetupPlatform& p, const std::string& commandLine, RunLog& log) {
    // A parse error is reported through EXPECT, but the run still goes ahead with whatever options
    // were parsed.
    const ParsedCommandLine parsed = parseCommandLine(commandLine);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    NoView view;
    return runSilentInstall(parsed.options, p, view, log);
}

bool logHas(const RunLog& log, const std::string& part) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Compares against a copy taken before the run: files, folders and values must be unchanged, and
// no shortcut or shellOpen call may appear at all.
void expectNothingWritten(const FakeSetupPlatform& p, const FakeSetupPlatform& untouched) {
    EXPECT_EQ(p.files, untouched.files);
    EXPECT_EQ(p.dirs, untouched.dirs);
    EXPECT_EQ(p.values(), untouched.values());
    EXPECT_TRUE(p.links.empty());
    EXPECT_TRUE(p.callsStartingWith("shellOpen").empty());
}

TEST(SilentInstall, MakesExactlyTheDecisionsOfAWizardAcceptingEveryDefault) {
    // Runs once as administrator and once as an ordinary user, because the default folder differs:
    // Program Files on C versus a folder on D.
    for (bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "administrator" : "user");
        FakeSetupPlatform wizard, quiet;
        prepare(wizard, admin);
        prepare(quiet, admin);
        wizardWithDefaults(wizard);
        RunLog log;
        EXPECT_EQ(silent(quiet, "/VERYSILENT", log), 0);

        EXPECT_EQ(quiet.files, wizard.files);
        EXPECT_EQ(quiet.dirs, wizard.dirs);
        EXPECT_EQ(quiet.values(), wizard.values());
        EXPECT_EQ(quiet.registry, wizard.registry);
        EXPECT_EQ(quiet.links.size(), wizard.links.size());
        EXPECT_EQ(quiet.calls, wizard.calls) << "the same calls in the same order";
        EXPECT_TRUE(quiet.informs.empty());
        const std::string folder = admin ? "C:\\Program Files\\Halcyra Soft\\Karvelo\\" : "D:\\Halcyra Soft\\Karvelo\\";
        EXPECT_TRUE(quiet.files.count(folder + "Uninstall.txt")) << folder;
        EXPECT_EQ(quiet.callsStartingWith("shellOpen"),
                  (std::vector<std::string>{"shellOpen " + folder + "Karvelo.exe"}));
        // Dropping the last nine characters removes the product subfolder and its trailing
        // backslash, so the log must show the parent destination that was chosen.
        EXPECT_TRUE(logHas(log, "Destination: " + folder.substr(0, folder.size() - 9)));
        EXPECT_TRUE(logHas(log, "File written: " + folder + "Karvelo.exe (9 bytes)"));
        EXPECT_TRUE(logHas(log, "Shortcut written: " + menu + "Karvelo\\Karvelo.lnk"));
        EXPECT_TRUE(logHas(log, "\"DisplayVersion\""));
        // The outcome line must be the last line of the log.
        EXPECT_EQ(log.lines().back(), "Outcome: installed (exit code 0)");
    }
}

TEST(SilentInstall, ChoicesOfTheCommandLineTakeThePlaceOfThePages) {
    FakeSetupPlatform p;
    prepare(p, true);
    // Registers D: as an existing folder before the run, so the /DIR on drive D has a drive root
    // to build on.
    p.dirs.insert("D:");
    RunLog log;
    // /DIR uses forward, doubled and trailing slashes, and the files must land in its cleaned form
    // with the product folder appended; the empty /TASKS= turns the desktop icon off.
    EXPECT_EQ(silent(p, "/VERYSILENT /DIR=D:/Apps//Tools/ /GROUP=Utilities\\Karvelo /TASKS= /NOLAUNCH", log), 0)
        << ::testing::PrintToString(log.lines());
    const std::string folder = "D:\\Apps\\Tools\\Karvelo\\";
    EXPECT_TRUE(p.files.count(folder + "Karvelo.exe")) << "the clean form of /DIR";
    EXPECT_TRUE(p.callsStartingWith("saveShellLink " + menu + "Utilities\\Karvelo\\Karvelo.lnk").size() == 1);
    EXPECT_TRUE(p.callsStartingWith("saveShellLink C:\\Users\\u\\Desktop").empty()) << "no desktop icon";
    EXPECT_TRUE(p.callsStartingWith("shellOpen").empty()) << "/NOLAUNCH";
    EXPECT_TRUE(logHas(log, "Desktop icon: no"));

    FakeSetupPlatform q;
    prepare(q, true);
    RunLog noIcons;
    // /NOICONS removes the Start-menu shortcuts, but the desktop icon is still written.
    EXPECT_EQ(silent(q, "/SILENT /NOICONS", noIcons), 0);
    EXPECT_TRUE(q.callsStartingWith("saveShellLink " + menu).empty()) << "no Start-menu shortcuts";
    EXPECT_EQ(q.callsStartingWith("saveShellLink C:\\Users\\u\\Desktop").size(), 1u) << "the desktop icon stays";
    EXPECT_TRUE(logHas(noIcons, "Start Menu folder: none"));
}

TEST(SilentInstall, UnusableChoicesEndWithTheirCodeAndWriteNothing) {
    // Each row holds a command line, the exit code expected, and part of the log line naming the
    // problem; code 4 is for destinations and code 1 for the bad group, matching the help text.
    const struct {
        const char* line;
        int code;
        const char* logged;
    } cases[] = {
        {"/VERYSILENT /DIR=relative\\folder", 4, "Destination \"relative\\folder\""},
        {"/VERYSILENT /DIR=Q:\\Apps", 4, "Destination \"Q:\\Apps\""},
        {"/VERYSILENT /DIR=C:\\Apps\\con", 4, "Destination"},
        {"/VERYSILENT /DIR=C:\\locked", 4, "Folder could not be created: C:\\locked\\Karvelo"},
        {"/VERYSILENT /GROUP=..\\..\\Windows", 1, "Start Menu folder \"..\\..\\Windows\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FakeSetupPlatform p;
        prepare(p, false);
        // C:\locked refuses writes, so that row passes the path checks and fails only when the
        // folder is created.
        p.unwritableFolders = {"C:\\locked"};
        // The snapshot is taken after preparing, so expectNothingWritten compares against the
        // prepared state.
        const FakeSetupPlatform untouched = p;
        RunLog log;
        EXPECT_EQ(silent(p, c.line, log), c.code);
        expectNothingWritten(p, untouched);
        EXPECT_TRUE(p.informs.empty()) << "no message box";
        EXPECT_TRUE(logHas(log, c.logged));
        EXPECT_TRUE(logHas(log, "(exit code " + std::to_string(c.code) + ")"));
    }
}

TEST(SilentInstall, RunningProductIsNotWaitedFor) {
    FakeSetupPlatform p;
    prepare(p, true);
    // The fake is set to report a running product for many checks in a row; the silent run answers
    // Cancel instead of waiting and ends with code 6.
    p.productRunningAnswers = 100;
    const FakeSetupPlatform untouched = p;
    RunLog log;
    EXPECT_EQ(silent(p, "/VERYSILENT", log), 6);
    expectNothingWritten(p, untouched);
    EXPECT_TRUE(logHas(log, "Question answered Cancel: Karvelo is running."));
}

TEST(SilentInstall, FailureMovesToTheDocumentsFolderLikeTheWizardButNotAwayFromDir) {
    // An administrator's failed write: the wizard proposes the Documents folder, and
    // accepting it installs there.
    FakeSetupPlatform p;
    prepare(p, true);
    // A locked target file makes the write fail in the administrator's default folder, which
    // triggers the move to Documents.
    p.lockedFiles = {"C:\\Program Files\\Halcyra Soft\\Karvelo\\Karvelo.exe"};
    RunLog log;
    EXPECT_EQ(silent(p, "/VERYSILENT", log), 0);
    EXPECT_TRUE(p.files.count(documents + "\\Halcyra Soft\\Karvelo\\Karvelo.exe"));
    EXPECT_FALSE(p.dirs.count("C:\\Program Files\\Halcyra Soft\\Karvelo")) << "the failed attempt is taken back";
    EXPECT_TRUE(logHas(log, "(the fallback)"));

    // The folder /DIR names is not swapped for another one.
    FakeSetupPlatform q;
    prepare(q, true);
    // The same failure occurs in the folder /DIR chose; no fallback is tried, the code is 5, and
    // the snapshot check shows nothing is left behind.
    q.lockedFiles = {"C:\\Apps\\Karvelo\\Karvelo.exe"};
    const FakeSetupPlatform untouched = q;
    RunLog dirLog;
    EXPECT_EQ(silent(q, "/VERYSILENT /DIR=C:\\Apps", dirLog), 5);
    expectNothingWritten(q, untouched);
    EXPECT_FALSE(logHas(dirLog, "(the fallback)"));
    EXPECT_TRUE(logHas(dirLog, "failed"));
}

// The /SILENT window's Cancel, seen by the run where it pumps messages.
class CancellingView : public NoView {
public:
    // Counts progress updates; from the second update on cancelRequested returns true, so the
    // cancel arrives after some changes were already made.
    int positions = 0;
    void setProgressPosition(int) override { ++positions; }
    bool cancelRequested() const override { return positions >= 2; }
};

TEST(SilentInstall, CancelTakesEverythingBackAndGivesCodeTwo) {
    FakeSetupPlatform p;
    prepare(p, true);
    const FakeSetupPlatform untouched = p;
    RunLog log;
    CancellingView view;
    // runSilentInstall is called directly so the cancelling view can be passed instead of a
    // NoView.
    EXPECT_EQ(runSilentInstall(parseCommandLine("/SILENT").options, p, view, log), 2);
    EXPECT_GE(view.positions, 2);
    EXPECT_EQ(p.files, untouched.files);
    EXPECT_EQ(p.dirs, untouched.dirs);
    EXPECT_EQ(p.values(), untouched.values());
    EXPECT_TRUE(p.callsStartingWith("shellOpen").empty());
    // Each undone change must be logged, and this line names a file that had already been written
    // before the cancel.
    EXPECT_TRUE(logHas(log, "Taken back: file C:\\Program Files\\Halcyra Soft\\Karvelo\\Help.CHM"));
    EXPECT_EQ(log.lines().back(), "Outcome: cancelled by the user, changes taken back (exit code 2)");
}

}  // namespace
}  // namespace setup::testing
