/*
 * Runs the Uninstaller against FakeUninstallPlatform, which records every call as a string in
 * calls; changes() holds the calls that alter files, folders or the registry. The helpers build a
 * typical install (files, folders, protected folders, registry keys and a log), and RunUninstaller
 * calls startUp and then, only if it succeeded, runRemoval over the lines it loaded. The tests pin
 * the order of start-up steps and show that every refusal leaves everything untouched. They also
 * fix the exact sequence of removal and progress calls, where folder climbs stop, and which
 * leftovers keep the uninstall entry in place.
 */
#include "uninstaller/Uninstaller.h"

#include "uninstaller/FakeUninstallPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace uninstall;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using uninstall::testing::FakeFile;
using uninstall::testing::FakeUninstallPlatform;
using Lines = std::vector<std::string>;

namespace {

// Ends in a backslash like a logged setup folder. Expectations take substr(0, size() - 1) to get
// the same folder without it, which is the second step of a climb.
const std::string kInstall = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
const std::string kGroup = "C:\\Users\\me\\Start Menu\\Programs\\Karvelo\\";
const std::string kDesktopLink = "C:\\Users\\me\\Desktop\\Karvelo.lnk";
// Built the way the fake names keys, so it matches both the recorded deleteRegistryTree call and
// the contents of registryKeys.
const std::string kUninstallKeyPath = "HKCU\\" + std::string(kUninstallKey);
// An unrelated key that must survive the run, checked at the end of
// RemovesEveryLoggedItemInLogOrder.
const std::string kPolicyKey = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// unin00000.exe stands for the running uninstaller: installTypical makes it unwritable, and no
// test expects it to be emptied or deleted.
const Lines kPayload = {"Karvelo.exe", "Fileoperation.DLL", "Help.CHM", "unin00000.exe"};
const Lines kLinks = {"Karvelo.lnk", "Buy Karvelo on online.lnk", "Help.lnk", "Uninstall.lnk",
                      "Karvelo on the web.lnk"};

// The log setup writes with the desktop icon and Start-menu shortcuts: 17 lines.
Lines typicalLog() {
    Lines log = {"Karvelo Uninstall"};
    for (const auto& name : kPayload) log.push_back(kInstall + name);
    // The log lists itself early, yet the run deletes it only after every other entry, just before
    // handOverOwnRemoval.
    log.push_back(kInstall + "Uninstall.txt");
    log.push_back(kDesktopLink);
    // OutputVideo and OutputPicture are logged but never created on the fake disk, yet a
    // removeFolder attempt is still expected for each one.
    for (const char* dir : {"Data", "OutputVideo", "OutputPicture"}) log.push_back("<DIR>" + kInstall + dir);
    log.push_back("<SDIR>" + kInstall);
    for (const auto& name : kLinks) log.push_back(kGroup + name);
    log.push_back("<SDIR>" + kGroup);
    return log;
}

// What setup leaves on disk for that log; the running uninstaller can't be emptied.
void installTypical(FakeUninstallPlatform& p) {
    // The uninstaller loads p.folder + "Uninstall.txt", as the third expected start-up call shows.
    p.folder = kInstall;
    for (const auto& name : kPayload) p.addFile(kInstall + name);
    p.files[kInstall + "unin00000.exe"].writable = false;
    p.addFile(kDesktopLink);
    p.addFolder(kInstall + "Data");
    // Not logged: the setup-folder climb first tries the Cache folder inside it, so this folder is
    // removed anyway.
    p.addFolder(kInstall + "Cache");
    for (const auto& name : kLinks) p.addFile(kGroup + name);
    // The next two files lie beside logged items and must survive, which shows that only listed
    // paths are deleted.
    p.addFile("C:\\Users\\me\\Desktop\\notes.txt");
    p.addFile("C:\\Users\\me\\Start Menu\\Programs\\Other\\Other.lnk");
    // The Sub key shows that a single deleteRegistryTree takes the whole tree.
    p.registryKeys = {kUninstallKeyPath, kUninstallKeyPath + "\\Sub", kPolicyKey};
    // A climb stops before any folder listed here. This is why the install climb ends at the
    // publisher folder and the Start-menu climb ends at the group folder.
    p.protectedFolders = {"C:\\Program Files",
                          "C:\\Users\\me\\Start Menu\\Programs",
                          "C:\\Users\\me\\Start Menu",
                          "C:\\Users\\me",
                          "C:\\Users",
                          "C:\\Users\\me\\Desktop"};
    p.writeLog(typicalLog());
}

// The fake is held by value: tests that set up a local p and write RunUninstaller run{p} run on a
// copy and must read run.p afterwards.
struct RunUninstaller {
    FakeUninstallPlatform p;
    bool started = false;
    void operator()() {
        Uninstaller u(p);
        started = u.startUp();
        if (started) u.runRemoval(u.lines(), p);
    }
};

// Drops registry deletions so removal order can be compared on its own. handOverOwnRemoval stays
// in the list.
std::vector<std::string> removals(const FakeUninstallPlatform& p) {
    std::vector<std::string> out;
    for (const auto& c : p.changes())
        if (c.rfind("deleteRegistryTree", 0) != 0) out.push_back(c);
    return out;
}

}  // namespace

// The question comes before the mutex check and the log load, so answering No ends the run before
// anything is read.
TEST(UninstallerStartUp, AsksFirstThenChecksMutexThenLoadsLog) {
    RunUninstaller run;
    installTypical(run.p);
    run();
    ASSERT_TRUE(run.started);
    ASSERT_GE(run.p.calls.size(), 3u);
    EXPECT_EQ(run.p.calls[0], "confirm Tip: " + std::string(kConfirmText));
    EXPECT_EQ(run.p.calls[1], "claimMutex KarveloZQW");
    EXPECT_EQ(run.p.calls[2], "loadLines " + kInstall + "Uninstall.txt");
}

// Each case changes one thing in a typical install. runRemoval is then called anyway, as a late
// timer would, and must change nothing and never touch the progress bar.
TEST(UninstallerStartUp, EveryRefusalEndsWithNothingTouched) {
    struct Case {
        const char* name;
        void (*arrange)(FakeUninstallPlatform&);
        Lines messages;  // confirm/inform/alert calls expected, in order
    };
    const std::string ask = "confirm Tip: " + std::string(kConfirmText);
    const std::string running = "inform " + std::string(kRunningText);
    const std::string logError = "inform " + std::string(kLogErrorText);
    const Case cases[] = {
        {"answer No", [](FakeUninstallPlatform& p) { p.answer = Answer::No; }, {ask}},
        {"mutex present", [](FakeUninstallPlatform& p) { p.mutexExists = true; }, {ask, running}},
        {"log missing", [](FakeUninstallPlatform& p) { p.files.erase(p.folder + "Uninstall.txt"); }, {ask, logError}},
        {"log unreadable", [](FakeUninstallPlatform& p) { p.unreadableLog = true; }, {ask, logError}},
        {"log empty",
         [](FakeUninstallPlatform& p) { p.files[p.folder + "Uninstall.txt"].content = ""; },
         {ask, logError}},
        {"title in other case",
         [](FakeUninstallPlatform& p) {
             auto log = typicalLog();
             log[0] = "karvelo uninstall";
             p.writeLog(log);
         },
         {ask, logError}},
        {"title with trailing blank",
         [](FakeUninstallPlatform& p) {
             auto log = typicalLog();
             log[0] += " ";
             p.writeLog(log);
         },
         {ask, logError}},
        {"title on second line",
         [](FakeUninstallPlatform& p) {
             auto log = typicalLog();
             // A leading blank line pushes the exact title to line two, which is refused.
             log.insert(log.begin(), "");
             p.writeLog(log);
         },
         {ask, logError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUninstallPlatform p;
        installTypical(p);
        c.arrange(p);
        Uninstaller u(p);
        EXPECT_FALSE(u.startUp());
        EXPECT_TRUE(u.abortRequested());
        // A timer that still fires after the refusal runs nothing.
        u.runRemoval(typicalLog(), p);
        // Only the dialog calls are kept, so each case fixes exactly which messages appear and in
        // what order.
        Lines messages;
        for (const auto& call : p.calls)
            if (call.rfind("confirm", 0) == 0 || call.rfind("inform", 0) == 0 || call.rfind("alert", 0) == 0)
                messages.push_back(call);
        EXPECT_EQ(messages, c.messages);
        EXPECT_THAT(p.changes(), ElementsAre());
        EXPECT_EQ(p.callsStartingWith("setProgress").size(), 0u);
    }
}

// Log order governs: each payload file is emptied then deleted, then the desktop link, then the
// work folders. The setup-folder climb follows (Cache, the folder with and without its backslash,
// then the publisher folder), then the group links and the group climb. Last come the log, the
// handover and the registry tree.
TEST(UninstallerRun, RemovesEveryLoggedItemInLogOrder) {
    RunUninstaller run;
    installTypical(run.p);
    run();
    ASSERT_TRUE(run.started);

    Lines expected;
    for (const auto& name : kPayload) {
        if (name == "unin00000.exe") continue;  // the running program is left to the helper
        expected.push_back("emptyFile " + kInstall + name);
        expected.push_back("deleteFile " + kInstall + name);
    }
    expected.push_back("emptyFile " + kDesktopLink);
    expected.push_back("deleteFile " + kDesktopLink);
    for (const char* dir : {"Data", "OutputVideo", "OutputPicture"})
        expected.push_back("removeFolder " + kInstall + dir);
    expected.push_back("removeFolder " + kInstall + "Cache");  // setup's, though not logged
    expected.push_back("removeFolder " + kInstall);
    expected.push_back("removeFolder " + kInstall.substr(0, kInstall.size() - 1));
    // "C:\Program Files" is protected, so the climb makes no attempt on it.
    expected.push_back("removeFolder C:\\Program Files\\Halcyra Soft");
    for (const auto& name : kLinks) {
        expected.push_back("emptyFile " + kGroup + name);
        expected.push_back("deleteFile " + kGroup + name);
    }
    expected.push_back("removeFolder " + kGroup);
    // The group's parent is protected, so this climb makes only two attempts.
    expected.push_back("removeFolder " + kGroup.substr(0, kGroup.size() - 1));
    // The log and the program go last, once nothing else remains.
    expected.push_back("deleteFile " + kInstall + "Uninstall.txt");
    expected.push_back("handOverOwnRemoval");
    EXPECT_EQ(removals(run.p), expected);
    // The uninstall entry goes last, once nothing listed remains.
    EXPECT_EQ(run.p.changes().back(), "deleteRegistryTree " + kUninstallKeyPath);
    EXPECT_THAT(run.p.callsStartingWith("alert"), ElementsAre("alert Tip: " + std::string(kDoneText)));

    // What is left here: the running uninstaller (its helper removes it and then the
    // empty folders once the program has ended), user files and everything outside.
    Lines left;
    for (const auto& [path, file] : run.p.files) left.push_back(path);
    EXPECT_THAT(left, ElementsAre("C:\\Program Files\\Halcyra Soft\\Karvelo\\unin00000.exe",
                                  "C:\\Users\\me\\Desktop\\notes.txt",
                                  "C:\\Users\\me\\Start Menu\\Programs\\Other\\Other.lnk"));
    // Both were empty once the run reached them, so they are gone.
    EXPECT_FALSE(run.p.folders.count(kInstall + "Cache"));
    EXPECT_FALSE(run.p.folders.count(kInstall + "Data"));
    EXPECT_FALSE(run.p.folders.count(kGroup.substr(0, kGroup.size() - 1)));
    EXPECT_THAT(run.p.registryKeys, ElementsAre(kPolicyKey));
}

// Six entries after the title give range 1 6. Progress moves as entries finish: 1 after
// Karvelo.exe (pause 10), 2 after the Data folder (pause 1000), and 3 after the setup folder. The
// missing file never produces a 4, and 5 and 6 follow for the last two files.
TEST(UninstallerRun, PausesProgressAndMessagesComeInOrder) {
    FakeUninstallPlatform p;
    installTypical(p);
    p.writeLog({"Karvelo Uninstall", kInstall + "Karvelo.exe", "<DIR>" + kInstall + "Data", "<SDIR>" + kInstall,
                kInstall + "missing\\gone.txt", kInstall + "unin00000.exe", kInstall + "Help.CHM"});
    Uninstaller u(p);
    ASSERT_TRUE(u.startUp());
    // Clears the start-up calls so that only runRemoval's calls are compared.
    p.calls.clear();
    u.runRemoval(u.lines(), p);

    Lines seen;
    for (const auto& c : p.calls)
        if (c.rfind("emptyFile", 0) && c.rfind("deleteFile", 0) && c.rfind("removeFolder", 0)) seen.push_back(c);
    EXPECT_THAT(seen, ElementsAreArray(
                          Lines{"setProgressRange 1 6", "setProgress 0", "bringToFront", "pumpEvents", "pause 200",
                                "showCurrentFile " + kInstall + "Karvelo.exe", "setProgress 1", "pause 10",
                                "pumpEvents", "setProgress 2", "pause 1000", "pumpEvents", "setProgress 3",
                                // a file whose folder is gone: skipped, the bar stays
                                "showCurrentFile " + kInstall + "missing\\gone.txt",
                                // the running program: left to its helper, counted as done
                                "showCurrentFile " + kInstall + "unin00000.exe", "setProgress 5", "pause 10",
                                "pumpEvents", "showCurrentFile " + kInstall + "Help.CHM", "setProgress 6", "pause 10",
                                "pumpEvents", "handOverOwnRemoval", "deleteRegistryTree " + kUninstallKeyPath,
                                "alert Tip: " + std::string(kDoneText), "pumpEvents", "closeWindow"}));
    EXPECT_EQ(p.callsStartingWith("emptyFile " + kInstall + "unin00000.exe").size(), 0u);
    EXPECT_EQ(p.callsStartingWith("deleteFile " + kInstall + "unin00000.exe").size(), 0u);
    EXPECT_EQ(p.callsStartingWith("deleteFile " + kInstall + "missing").size(), 0u);
}

// Each case logs a single setup folder. Protection ends the climb before the protected folder, and
// if the folder itself is protected, no attempt is made at all, not even on Cache. Progress still
// reaches 1.
TEST(UninstallerRun, SetupFolderClimbTriesEachParentAndStopsAtRootOrProtectedFolder) {
    struct Case {
        const char* name;
        std::set<std::string> protectedFolders;
        Lines attempts;
    };
    const Case cases[] = {
        {"nothing protected",
         {},
         {"C:\\Program Files\\Halcyra Soft\\Karvelo\\Cache", "C:\\Program Files\\Halcyra Soft\\Karvelo\\",
          "C:\\Program Files\\Halcyra Soft\\Karvelo", "C:\\Program Files\\Halcyra Soft", "C:\\Program Files"}},
        {"Program Files protected",
         {"C:\\Program Files"},
         {"C:\\Program Files\\Halcyra Soft\\Karvelo\\Cache", "C:\\Program Files\\Halcyra Soft\\Karvelo\\",
          "C:\\Program Files\\Halcyra Soft\\Karvelo", "C:\\Program Files\\Halcyra Soft"}},
        {"the folder itself protected", {"C:\\Program Files\\Halcyra Soft\\Karvelo"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUninstallPlatform p;
        p.protectedFolders = c.protectedFolders;
        p.writeLog({"Karvelo Uninstall", "<SDIR>C:\\Program Files\\Halcyra Soft\\Karvelo\\"});
        RunUninstaller run{p};
        run();
        Lines attempts;
        // substr(13) cuts the 13 characters of "removeFolder ".
        for (const auto& call : run.p.callsStartingWith("removeFolder ")) attempts.push_back(call.substr(13));
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_THAT(run.p.callsStartingWith("setProgress 1"), ElementsAre("setProgress 1"));
    }
}

// removeFolder only takes empty folders. The publisher folder goes but "C:\Program Files" keeps
// "Other", the whole Empty\Chain chain goes up to the protected Programs folder, and Tools stays
// because it holds Other.lnk.
TEST(UninstallerRun, ClimbRemovesEmptyPublisherFolderButNeverAFolderThatHoldsAnything) {
    FakeUninstallPlatform p;
    p.protectedFolders = {p.programs};
    p.addFolder("C:\\Program Files\\Halcyra Soft\\Karvelo");
    p.addFolder("C:\\Program Files\\Other");
    p.addFolder(p.programs + "\\Empty\\Chain\\Karvelo");
    p.addFile(p.programs + "\\Tools\\Other.lnk");
    p.addFolder(p.programs + "\\Tools\\Karvelo");
    p.writeLog({"Karvelo Uninstall", p.folder + "Uninstall.txt", "<SDIR>C:\\Program Files\\Halcyra Soft\\Karvelo\\",
                "<SDIR>" + p.programs + "\\Empty\\Chain\\Karvelo\\", "<SDIR>" + p.programs + "\\Tools\\Karvelo\\"});
    RunUninstaller run{p};
    run();
    EXPECT_FALSE(run.p.folders.count("C:\\Program Files\\Halcyra Soft"));
    EXPECT_TRUE(run.p.folders.count("C:\\Program Files"));  // still holds "Other"
    EXPECT_FALSE(run.p.folders.count(p.programs + "\\Empty"));
    EXPECT_TRUE(run.p.folders.count(p.programs));
    EXPECT_FALSE(run.p.folders.count(p.programs + "\\Tools\\Karvelo"));
    EXPECT_TRUE(run.p.files.count(p.programs + "\\Tools\\Other.lnk"));
}

TEST(UninstallerRun, EntriesGoInLogOrderAndTheInstallFolderIsClimbedAgainAtTheEnd) {
    FakeUninstallPlatform p;
    p.addFile(kInstall + "late.txt");
    p.writeLog({"Karvelo Uninstall", kInstall + "Uninstall.txt", "<SDIR>" + kInstall, kInstall + "late.txt"});
    RunUninstaller run{p};
    run();
    // The climb comes first and fails on the file listed after it; once the log has
    // gone at the end, the folder and its empty parents follow.
    EXPECT_THAT(removals(run.p),
                ElementsAre("removeFolder " + kInstall + "Cache", "removeFolder " + kInstall,
                            "removeFolder " + kInstall.substr(0, kInstall.size() - 1),
                            "removeFolder C:\\Program Files\\Halcyra Soft", "removeFolder C:\\Program Files",
                            "emptyFile " + kInstall + "late.txt", "deleteFile " + kInstall + "late.txt",
                            "deleteFile " + kInstall + "Uninstall.txt", "removeFolder " + kInstall,
                            "removeFolder " + kInstall.substr(0, kInstall.size() - 1),
                            "removeFolder C:\\Program Files\\Halcyra Soft", "removeFolder C:\\Program Files"));
    EXPECT_FALSE(run.p.folders.count(kInstall.substr(0, kInstall.size() - 1)));
    EXPECT_FALSE(run.p.files.count(kInstall + "late.txt"));
    EXPECT_FALSE(run.p.files.count(kInstall + "Uninstall.txt"));
}

// A listed file that does not exist is created empty and then deleted. Progress still counts it,
// and no message is shown.
TEST(UninstallerRun, MissingFileIsCreatedEmptyAndDeletedAndProgressAdvances) {
    FakeUninstallPlatform p;
    p.writeLog({"Karvelo Uninstall", kInstall + "gone.exe"});
    RunUninstaller run{p};
    run();
    EXPECT_THAT(run.p.changes(),
                ElementsAre("emptyFile " + kInstall + "gone.exe", "deleteFile " + kInstall + "gone.exe",
                            "deleteRegistryTree " + kUninstallKeyPath));
    EXPECT_FALSE(run.p.files.count(kInstall + "gone.exe"));
    EXPECT_THAT(run.p.callsStartingWith("setProgress 1"), ElementsAre("setProgress 1"));
    EXPECT_EQ(run.p.callsStartingWith("inform").size(), 0u);
}

// The second field is writable, as in installTypical. By the outcome, open.dat can be emptied but
// not deleted, and readonly.dat cannot be emptied, so it keeps its content.
TEST(UninstallerRun, FileThatCanBeEmptiedButNotDeletedStaysWithLengthZero) {
    FakeUninstallPlatform p;
    p.addFile(kInstall + "open.dat", {"payload", true, false});
    p.addFile(kInstall + "readonly.dat", {"payload", false, true});
    p.writeLog({"Karvelo Uninstall", kInstall + "open.dat", kInstall + "readonly.dat"});
    RunUninstaller run{p};
    run();
    ASSERT_TRUE(run.p.files.count(kInstall + "open.dat"));
    EXPECT_EQ(run.p.files[kInstall + "open.dat"].content, "");
    EXPECT_EQ(run.p.files[kInstall + "readonly.dat"].content, "payload");
    // Both remain and are named; the entry stays for another try.
    EXPECT_THAT(run.p.callsStartingWith("alert"), ElementsAre("alert Tip: " + std::string(kLeftoversText) + "\r" +
                                                              kInstall + "open.dat\r" + kInstall + "readonly.dat"));
    EXPECT_TRUE(run.p.callsStartingWith("deleteRegistryTree").empty());
}

// With no entries the range is 0 1 and only setProgress 0 is sent. The registry tree is still
// deleted, the done message shown, and closeWindow is the final call.
TEST(UninstallerRun, TitleOnlyLogRunsNoEntryShowsAnEmptyBarAndStillSaysGoodbye) {
    FakeUninstallPlatform p;
    p.registryKeys = {kUninstallKeyPath};
    p.writeLog({"Karvelo Uninstall"});
    RunUninstaller run{p};
    run();
    EXPECT_THAT(run.p.callsStartingWith("setProgress"), ElementsAre("setProgressRange 0 1", "setProgress 0"));
    EXPECT_THAT(run.p.changes(), ElementsAre("deleteRegistryTree " + kUninstallKeyPath));
    EXPECT_THAT(run.p.callsStartingWith("alert"), ElementsAre("alert Tip: " + std::string(kDoneText)));
    EXPECT_EQ(run.p.calls.back(), "closeWindow");
    EXPECT_TRUE(run.p.registryKeys.empty());
}

// A user file inside a logged work folder keeps that folder, and through it the install and
// publisher folders. Yet it is not treated as a leftover: the plain done message appears and the
// uninstall entry is deleted exactly once, last of all changes.
TEST(UninstallerRun, UninstallEntryGoesLastAndWorkFolderWithUserFilesStaysQuietly) {
    FakeUninstallPlatform p;
    installTypical(p);
    p.addFile(kInstall + "Data\\letter.doc", {"mine"});
    RunUninstaller run{p};
    run();
    auto changes = run.p.changes();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "deleteRegistryTree " + kUninstallKeyPath);
    EXPECT_EQ(run.p.callsStartingWith("deleteRegistryTree").size(), 1u);
    // User files are not the product's: the message is the plain one.
    EXPECT_THAT(run.p.callsStartingWith("alert"), ElementsAre("alert Tip: " + std::string(kDoneText)));
    EXPECT_EQ(run.p.files[kInstall + "Data\\letter.doc"].content, "mine");
    EXPECT_TRUE(run.p.folders.count(kInstall + "Data"));
    EXPECT_TRUE(run.p.folders.count("C:\\Program Files\\Halcyra Soft"));
}
