// What setup logs for a destination the user typed is what the uninstaller will act
// on: every line passes its strict check and names what was written.
#include "common/path_rule.h"
#include "engine/fake_setup_platform.h"
#include "setup/engine/install_run.h"
#include "setup/engine/install_state.h"
#include "setup/payload/payload_manifest.h"
#include "uninstaller/UninstallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using setup::testing::FakeSetupPlatform;
using setup::testing::FakeWizard;

// Cuts the text at each CRLF. A last piece that has no CRLF after it is dropped, so "a\r\nb\r\n"
// gives {"a", "b"} but "a\r\nb" gives only {"a"}. Empty text gives no lines, so the size check
// below also catches a log whose last line is not ended.
std::vector<std::string> splitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string withoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The longest destination the rule lets through, and one byte more.
const std::size_t longestDestination = karvelo::MaxPath - 1 - 1 - setup::destinationReserve();
// The three bytes of "C:\" are taken off the count of x's, so atLimit is exactly
// longestDestination bytes long and atLimit + "y" is one byte more.
const std::string atLimit = "C:\\" + std::string(longestDestination - 3, 'x');

// typed is what the user enters and clean is what checkDestination must give back. programs is the
// Programs folder the fake platform reports; only the last case changes it from this short
// default.
struct Case {
    std::string typed;
    std::string clean;
    std::string programs = "C:\\Users\\u\\Start Menu\\Programs";
};

// gtest uses this to name each parameterised run by its typed text in failure output.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class LoggedPaths : public ::testing::TestWithParam<Case> {};

// The path runs from the typed text through the checks into runInstall, and then into the
// uninstall log. Each log line is then judged the way the uninstaller judges it and matched
// against what the fake platform holds.
TEST_P(LoggedPaths, EveryLinePassesTheUninstallersCheckAndNamesWhatWasWritten) {
    const Case& c = GetParam();
    FakeSetupPlatform p;
    // 'c' is listed beside 'C' for the case typed with a lower-case drive letter. The '\\' entry
    // is the only remote one and stands for the cases typed as shares.
    p.drives = {
        {'C', setup::DriveFixed}, {'c', setup::DriveFixed}, {'D', setup::DriveFixed}, {'\\', setup::DriveRemote}};
    p.specialFolders[setup::CsidlPrograms] = c.programs;
    // These are the folders that exist before setup runs. The Programs folder goes in without a
    // trailing backslash, the spelling the checks below look up.
    p.dirs = {"C:", "D:", "C:\\Users", "C:\\Users\\u", "C:\\Users\\u\\Desktop", withoutTrailingBackslash(c.programs)};
    p.setSamplePayloads();

    // The failure message carries the fault text, so a refused case shows why it was refused.
    const karvelo::CleanPath destination = setup::checkDestination(c.typed, p);
    ASSERT_TRUE(destination.usable()) << c.typed << ": " << setup::destinationFaultText(destination);
    EXPECT_EQ(destination.path, c.clean);
    // The group is typed with a forward slash and must come back with a backslash.
    const karvelo::CleanPath group = setup::checkStartMenuGroup("Tools/Karvelo", p);
    ASSERT_TRUE(group.usable()) << setup::startMenuGroupFaultText(group);
    EXPECT_EQ(group.path, "Tools\\Karvelo");

    // Only the two checked paths are set before the run; runInstall fills in installFolder, which
    // is checked below.
    setup::InstallState state;
    state.confirmedDestination = destination.path;
    state.startMenuGroup = group.path;
    FakeWizard wizard;
    setup::runInstall(state, p, wizard);
    // ASSERT stops the case here, because without a finished install the log and file lookups
    // below would fail for the wrong reason.
    ASSERT_EQ(wizard.lastPage(), setup::WizardPage::Finish) << c.typed;

    // The install folder is the clean destination with a trailing backslash, then "Karvelo\". For
    // example, "C:\Apps\Karvelo" gives "C:\Apps\Karvelo\Karvelo\".
    const std::string folder = setup::withTrailingBackslash(c.clean) + "Karvelo\\";
    const std::string menu = c.programs + "\\Tools\\Karvelo\\";
    ASSERT_EQ(state.installFolder, folder);
    // at() throws if no Uninstall.txt was written in the install folder, which fails the test.
    const std::vector<std::string> lines = splitCrLf(p.files.at(folder + "Uninstall.txt"));
    // Exactly 17 CRLF-ended lines are expected. The loop starts at 1, so the first line is never
    // classified.
    ASSERT_EQ(lines.size(), 17u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // classifyEntry is the uninstaller's own strict parse. Each kind of entry it reports gets
        // its own expectation below.
        const uninstall::LogEntry entry = uninstall::classifyEntry(lines[i]);
        switch (entry.kind) {
        // A file line must name a key in p.files, which is the set of files the fake platform says
        // were written.
        case uninstall::EntryKind::File: EXPECT_TRUE(p.files.count(entry.path)) << "no file was written there"; break;
        case uninstall::EntryKind::SetupFolder:
            // A setup folder is only the install folder or the Start Menu group folder, both
            // spelled with a trailing backslash. The dirs set holds them without it.
            EXPECT_TRUE(entry.path == folder || entry.path == menu);
            EXPECT_TRUE(p.dirs.count(withoutTrailingBackslash(entry.path))) << "no folder was made there";
            break;
        case uninstall::EntryKind::WorkFolder:
            // "Data" is made by setup, the other two by the product when it runs.
            EXPECT_TRUE(entry.path == folder + "Data" || entry.path == folder + "OutputVideo" ||
                        entry.path == folder + "OutputPicture");
            break;
        case uninstall::EntryKind::Invalid: ADD_FAILURE() << "the uninstaller would skip this line";
        }
    }
    for (const char* name :
         {"Karvelo.lnk", "Buy Karvelo on online.lnk", "Help.lnk", "Uninstall.lnk", "Karvelo on the web.lnk"})
        EXPECT_TRUE(p.files.count(menu + name)) << name;

    // Nothing setup wrote or made is longer than the 8-bit functions take.
    for (const auto& [path, bytes] : p.files) EXPECT_LT(path.size(), karvelo::MaxPath) << path;
    // Folders get a tighter bound than files: MaxPath less FolderRoom.
    for (const std::string& dir : p.dirs) EXPECT_LT(dir.size(), karvelo::MaxPath - karvelo::FolderRoom) << dir;
}

// The cases cover forward and doubled slashes, trailing dots and blanks, "..", ".", a drive root,
// both share spellings, and multi-byte UTF-8 names. They also cover the longest destination with a
// trailing blank, which must be trimmed back to atLimit, and a long Programs folder.
INSTANTIATE_TEST_SUITE_P(
    OddInputs, LoggedPaths,
    ::testing::Values(
        Case{"C:/Apps//Halcyra Soft ", "C:\\Apps\\Halcyra Soft"}, Case{"C:\\Apps\\\\Karvelo", "C:\\Apps\\Karvelo"},
        Case{"C:\\Apps\\Karvelo.", "C:\\Apps\\Karvelo"}, Case{"c:\\apps\\..\\Apps\\x", "c:\\Apps\\x"},
        Case{"C:\\Apps\\.\\Karvelo\\", "C:\\Apps\\Karvelo"}, Case{"D:\\", "D:\\"},
        Case{"//srv/pub/Apps", "\\\\srv\\pub\\Apps"}, Case{"\\\\srv\\pub", "\\\\srv\\pub"},
        Case{"C:\\Programme\\Caf\xC3\xA9 Soft \\\xE6\x97\xA5\xE6\x9C\xAC",
             "C:\\Programme\\Caf\xC3\xA9 Soft\\\xE6\x97\xA5\xE6\x9C\xAC"},
        Case{atLimit + " ", atLimit},
        Case{"C:\\Apps", "C:\\Apps",
             "C:\\" + std::string(karvelo::MaxPath - 1 - 3 - 1 - 13 - 1 - setup::startMenuGroupReserve(), 'p')}));

// Only drive C is set up, so the refusal can only come from length.
TEST(LoggedPaths, OneByteOverTheLimitIsRefused) {
    FakeSetupPlatform p;
    p.drives = {{'C', setup::DriveFixed}};
    const karvelo::CleanPath over = setup::checkDestination(atLimit + "y", p);
    EXPECT_EQ(over.fault, karvelo::PathFault::TooLong);
    // The two sentences are joined by a lone "\r", not CRLF.
    EXPECT_EQ(setup::destinationFaultText(over),
              "This folder path is too long for the files Karvelo installs into it.\r"
              "Please choose a folder with a shorter path.");
}

}  // namespace
