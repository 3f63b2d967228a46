// What the run reports and leaves: the closing message names what remains, the uninstall
// entry stays while anything listed remains, lines outside setup's folders are refused,
// the registry is given back, and the silent modes show nothing but keep the outcome.
#include "uninstaller/Uninstaller.h"

#include "uninstaller/FakeUninstallPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uninstall;
using ::testing::ElementsAre;
using uninstall::testing::FakeFile;
using uninstall::testing::FakeUninstallPlatform;
using Lines = std::vector<std::string>;

namespace {

// Equals the platform's default folder, trailing backslash included.
const std::string kInstall = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
// While this key is present, the uninstall entry counts as kept.
const std::string kKey = "HKCU\\" + std::string(kUninstallKey);

struct RunUninstall {
    FakeUninstallPlatform p;
    Mode mode = Mode::Normal;
    bool started = false;
    UninstallOutcome outcome = UninstallOutcome::Cancelled;
    Lines remaining;
    // The key is inserted again on every call, so a repeated run starts with the entry present.
    // runRemoval is reached only when startUp succeeds.
    void operator()() {
        p.registryKeys.insert(kKey);
        Uninstaller u(p, mode);
        started = u.startUp();
        if (started) u.runRemoval(u.lines(), p);
        outcome = u.outcome();
        remaining = u.remaining();
    }
    Lines alerts() const { return p.callsStartingWith("alert"); }
    bool entryKept() const { return p.registryKeys.count(kKey) > 0; }
};

TEST(HonestRun, ExitCodesAreTheDocumentedOnes) {
    EXPECT_EQ(exitCode(UninstallOutcome::Removed), 0);
    EXPECT_EQ(exitCode(UninstallOutcome::Cancelled), 2);
    EXPECT_EQ(exitCode(UninstallOutcome::ProductRunning), 6);
    EXPECT_EQ(exitCode(UninstallOutcome::LogInvalid), 7);
    EXPECT_EQ(exitCode(UninstallOutcome::Leftovers), 8);
    EXPECT_EQ(kBadCommandLineExitCode, 1);
}

TEST(HonestRun, AFullRemovalEndsWithTheUsualTextAndNoEntry) {
    RunUninstall run;
    run.p.addFile(kInstall + "Karvelo.exe");
    run.p.addFile(kInstall + "unin00000.exe");
    // The log names the program, the uninstaller itself, the log and the install folder, so a full
    // removal must also hand over its own removal.
    run.p.writeLog({"Karvelo Uninstall", kInstall + "Karvelo.exe", kInstall + "unin00000.exe",
                    kInstall + "Uninstall.txt", "<SDIR>" + kInstall});
    run();
    EXPECT_EQ(run.outcome, UninstallOutcome::Removed);
    EXPECT_TRUE(run.remaining.empty());
    EXPECT_THAT(run.alerts(), ElementsAre("alert Tip: " + std::string(kDoneText)));
    EXPECT_FALSE(run.entryKept());
}

TEST(HonestRun, WhatRemainsIsNamedAHandfulAtATimeAndTheEntryStays) {
    RunUninstall run;
    Lines log = {"Karvelo Uninstall"};
    for (int i = 0; i < 8; ++i) {
        std::string f = kInstall + "held" + std::to_string(i) + ".dat";
        // {"x", true, false} is writable but not deletable.
        run.p.addFile(f, {"x", true, false});  // held without delete sharing
        log.push_back(f);
    }
    log.push_back("<SDIR>" + kInstall);
    run.p.writeLog(log);
    run();
    EXPECT_EQ(run.outcome, UninstallOutcome::Leftovers);
    // The eight files and the install folder that still holds them.
    ASSERT_EQ(run.remaining.size(), 9u);
    EXPECT_EQ(run.remaining.back(), kInstall);
    std::string expected(kLeftoversText);
    // Five paths are listed, each after "\r", and the rest are counted: 9 remaining minus 5 shown
    // gives "and 4 more".
    for (int i = 0; i < 5; ++i) expected += "\r" + kInstall + "held" + std::to_string(i) + ".dat";
    expected += "\rand 4 more";
    EXPECT_THAT(run.alerts(), ElementsAre("alert Tip: " + expected));
    EXPECT_TRUE(run.entryKept());
}

TEST(HonestRun, WhileSomethingRemainsTheLogAndTheProgramStaySoTheRunCanBeRepeated) {
    RunUninstall run;
    run.p.addFile(kInstall + "unin00000.exe");
    run.p.addFile(kInstall + "Help.CHM", {"x", false, false});
    run.p.writeLog({"Karvelo Uninstall", kInstall + "Help.CHM", kInstall + "unin00000.exe", kInstall + "Uninstall.txt",
                    "<SDIR>" + kInstall});
    run();
    EXPECT_EQ(run.outcome, UninstallOutcome::Leftovers);
    EXPECT_THAT(run.remaining, ElementsAre(kInstall + "Help.CHM", kInstall));
    EXPECT_TRUE(run.p.files.count(kInstall + "Uninstall.txt"));
    // Nothing is handed over while something remains, so the uninstaller and its log survive for a
    // second run.
    EXPECT_TRUE(run.p.callsStartingWith("handOverOwnRemoval").empty());
    EXPECT_TRUE(run.entryKept());

    // The file is let go; the second run finishes the job.
    run.p.files[kInstall + "Help.CHM"] = {"x", true, true};
    run.p.calls.clear();
    // claimMutex left the mutex marked as held after the first run.
    run.p.mutexExists = false;  // the first run has ended
    run();
    EXPECT_EQ(run.outcome, UninstallOutcome::Removed);
    EXPECT_FALSE(run.p.files.count(kInstall + "Help.CHM"));
    EXPECT_FALSE(run.p.files.count(kInstall + "Uninstall.txt"));
    EXPECT_EQ(run.p.callsStartingWith("handOverOwnRemoval").size(), 1u);
    EXPECT_FALSE(run.entryKept());
}

TEST(HonestRun, LinesOutsideSetupsFoldersAreNeverActedOnAndCountAsRemaining) {
    RunUninstall run;
    const std::string thesis = "C:\\Users\\me\\Documents\\thesis.doc";
    const std::string otherLink = "C:\\Users\\me\\Desktop\\Other.lnk";
    const std::string desktopLink = "C:\\Users\\me\\Desktop\\Karvelo.lnk";
    // This and desktopLink lie where the log may reach them, so both get removed. The other three
    // files, D:\Elsewhere and the programs folder itself must not be touched.
    const std::string startLink = run.p.programs + "\\Karvelo\\Help.lnk";
    const std::string startText = run.p.programs + "\\Other\\readme.txt";
    for (const auto& f : {thesis, otherLink, desktopLink, startLink, startText}) run.p.addFile(f, {"keep"});
    run.p.addFolder("D:\\Elsewhere");
    run.p.writeLog({"Karvelo Uninstall", thesis, otherLink, desktopLink, startLink, startText, "<DIR>D:\\Elsewhere",
                    "<SDIR>D:\\Elsewhere\\", "<SDIR>" + run.p.programs + "\\", "<DIR>" + run.p.programs + "\\Karvelo",
                    "not a path", ""});
    run();
    for (const auto& f : {thesis, otherLink, startText}) {
        EXPECT_EQ(run.p.files.count(f), 1u) << f;
        EXPECT_TRUE(run.p.callsStartingWith("emptyFile " + f).empty()) << f;
    }
    EXPECT_EQ(run.p.files.count(desktopLink), 0u);
    EXPECT_EQ(run.p.files.count(startLink), 0u);
    EXPECT_TRUE(run.p.folders.count("D:\\Elsewhere"));
    EXPECT_TRUE(run.p.callsStartingWith("removeFolder D:").empty());
    EXPECT_TRUE(run.p.callsStartingWith("removeFolder " + run.p.programs).empty());
    EXPECT_EQ(run.outcome, UninstallOutcome::Leftovers);
    // Refused lines are reported in log order and with their markers as written. The blank line
    // does not appear.
    EXPECT_THAT(run.remaining,
                ElementsAre(thesis, otherLink, startText, "<DIR>D:\\Elsewhere", "<SDIR>D:\\Elsewhere\\",
                            "<SDIR>" + run.p.programs + "\\", "<DIR>" + run.p.programs + "\\Karvelo", "not a path"));
    EXPECT_TRUE(run.entryKept());
}

TEST(HonestRun, PathsAreComparedWithoutRegardToCase) {
    RunUninstall run;
    const std::string upper = "C:\\PROGRAM FILES\\HALCYRA SOFT\\KARVELO\\Karvelo.exe";
    run.p.addFile(upper);
    // The desktop link does not exist. The run is still Removed, so an absent listed file does not
    // count as remaining.
    run.p.writeLog({"Karvelo Uninstall", upper, "C:\\USERS\\ME\\DESKTOP\\KARVELO.LNK"});
    run();
    EXPECT_EQ(run.p.files.count(upper), 0u);
    EXPECT_EQ(run.outcome, UninstallOutcome::Removed);
}

TEST(HonestRun, WhenTheHelperCannotStartTheProgramRemainsAndIsNamed) {
    RunUninstall run;
    run.p.helperStarts = false;
    run.p.addFile(kInstall + "unin00000.exe");
    run.p.writeLog({"Karvelo Uninstall", kInstall + "unin00000.exe", kInstall + "Uninstall.txt", "<SDIR>" + kInstall});
    run();
    EXPECT_EQ(run.outcome, UninstallOutcome::Leftovers);
    EXPECT_THAT(run.remaining, ElementsAre(kInstall + "unin00000.exe"));
    // The log is gone, but the uninstaller stays, and the entry stays with it.
    EXPECT_FALSE(run.p.files.count(kInstall + "Uninstall.txt"));
    EXPECT_TRUE(run.entryKept());
}

TEST(HonestRun, RegistryIsGivenBackBeforeTheFilesEvenWhenSomethingRemains) {
    RunUninstall run;
    auto& reg = run.p.restoreRegistry;
    const auto cr = karvelo::RegistryRoot::ClassesRoot;
    // Setup replaced another program's .pdfl and made Locked_PDF_File.
    reg.writeValue(cr, ".pdfl", "", karvelo::RegistryValue::text("OtherApp.Document"));
    for (auto [key, data] :
         {std::pair<std::string, std::string>{".pdfl", "Locked_PDF_File"}, {"Locked_PDF_File", "Locked PDF File"}}) {
        karvelo::appendRestoreRecord(reg,
                                     karvelo::recordBeforeWrite(reg, cr, key, "", karvelo::RegistryValue::text(data)));
        reg.writeValue(cr, key, "", karvelo::RegistryValue::text(data));
    }
    run.p.addFile(kInstall + "held.dat", {"x", false, false});
    // One locked file is enough to make the run end with leftovers.
    run.p.writeLog({"Karvelo Uninstall", kInstall + "held.dat"});
    run();
    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), karvelo::RegistryValue::text("OtherApp.Document"));
    EXPECT_FALSE(reg.keyExists(cr, "Locked_PDF_File"));
    EXPECT_EQ(run.outcome, UninstallOutcome::Leftovers);
    // The records stay with the entry; a second run finds nothing that still needs giving back.
    EXPECT_EQ(karvelo::readRestoreRecords(reg).size(), 2u);
}

TEST(HonestRun, SilentModesAskNothingAndSayNothingButKeepTheOutcome) {
    struct Case {
        const char* name;
        Mode mode;
        // Captureless lambdas convert to this plain function pointer.
        void (*arrange)(FakeUninstallPlatform&);
        bool started;
        UninstallOutcome outcome;
    };
    const Case cases[] = {
        {"silent, all removed", Mode::Silent, [](FakeUninstallPlatform&) {}, true, UninstallOutcome::Removed},
        {"very silent, all removed", Mode::VerySilent, [](FakeUninstallPlatform&) {}, true, UninstallOutcome::Removed},
        {"silent, product running", Mode::Silent, [](FakeUninstallPlatform& p) { p.mutexExists = true; }, false,
         UninstallOutcome::ProductRunning},
        {"very silent, product running", Mode::VerySilent, [](FakeUninstallPlatform& p) { p.mutexExists = true; },
         false, UninstallOutcome::ProductRunning},
        {"very silent, no log", Mode::VerySilent,
         [](FakeUninstallPlatform& p) { p.files.erase(p.folder + "Uninstall.txt"); }, false,
         UninstallOutcome::LogInvalid},
        {"very silent, a held file", Mode::VerySilent,
         [](FakeUninstallPlatform& p) { p.files[p.folder + "Karvelo.exe"].deletable = false; }, true,
         UninstallOutcome::Leftovers},
        {"answer No is never asked", Mode::Silent, [](FakeUninstallPlatform& p) { p.answer = Answer::No; }, true,
         UninstallOutcome::Removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunUninstall run;
        run.mode = c.mode;
        run.p.addFile(kInstall + "Karvelo.exe");
        run.p.writeLog({"Karvelo Uninstall", kInstall + "Karvelo.exe"});
        c.arrange(run.p);
        run();
        EXPECT_EQ(run.started, c.started);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_TRUE(run.p.callsStartingWith("confirm").empty());
        EXPECT_TRUE(run.p.callsStartingWith("inform").empty());
        EXPECT_TRUE(run.alerts().empty());
        // Only a full removal deletes the entry, whatever the mode.
        EXPECT_EQ(run.entryKept(), c.outcome != UninstallOutcome::Removed);
        if (c.started) {
            EXPECT_EQ(run.p.calls.back(), "closeWindow");
        }
    }
}

TEST(HonestRun, NormalModeRefusalsKeepTheirMessagesAndOutcomes) {
    struct Case {
        void (*arrange)(FakeUninstallPlatform&);
        UninstallOutcome outcome;
    };
    const Case cases[] = {
        {[](FakeUninstallPlatform& p) { p.answer = Answer::No; }, UninstallOutcome::Cancelled},
        {[](FakeUninstallPlatform& p) { p.mutexExists = true; }, UninstallOutcome::ProductRunning},
        {[](FakeUninstallPlatform& p) { p.unreadableLog = true; }, UninstallOutcome::LogInvalid},
    };
    for (const Case& c : cases) {
        RunUninstall run;
        // A log with only the title line, so every refusal happens before any removal.
        run.p.writeLog({"Karvelo Uninstall"});
        c.arrange(run.p);
        run();
        EXPECT_FALSE(run.started);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_TRUE(run.entryKept());
    }
}

TEST(HonestRun, DamagedLogLinesAreShownShortAndPlain) {
    const std::string longLine(5000, 'x');
    std::string text = leftoversMessage({longLine, std::string("a\x01\tb\r\nc")});
    EXPECT_LT(text.size(), 700u);
    EXPECT_NE(text.find("a??b??c"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

}  // namespace
