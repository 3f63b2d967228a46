/*
 * Table-driven tests for the free helpers that read an uninstall log: splitting raw text into
 * lines, accepting the title line, classifying each entry by its leading marker, judging whether a
 * path is a plain absolute one, and listing the folders a climb tries. Each test walks an array of
 * cases through one helper. It streams the input into the failure message so a failing row can be
 * identified. No state is shared, so the tests can run in any order.
 */
#include "uninstaller/UninstallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uninstall;
using Lines = std::vector<std::string>;

// A lone CR or a lone LF each ends a line, while CR followed by LF is one ending, so "a\n\rb"
// gives three lines and "a\r\nb" two. A final ending adds no empty last line: "\r\n" yields one
// empty line, not two. The length-10 string keeps its zero byte, and everything from that byte on
// is dropped, so "c" and "d" never appear and "\0a" yields nothing.
TEST(SplitLines, EndsLinesAtCrLfOrPairAndStopsAtZeroByte) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},      // LF then CR: two endings
        {"a\r\n\r\nb", {"a", "", "b"}},  // a blank line stays
        {"  a \t\r\n", {"  a \t"}},      // nothing trimmed
        {std::string("a\r\nb\0c\r\nd", 10), {"a", "b"}},
        {std::string("\0a", 2), {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

// Only lines[0] is compared, exactly and case-sensitively. An added blank or tab, extra leading
// bytes, or the title on a later line is refused, and an empty vector is refused without reading
// any element.
TEST(LogTitle, OnlyTheExactTitleAsFirstLineIsAccepted) {
    struct Case {
        Lines lines;
        bool accepted;
    };
    const Case cases[] = {
        {{"Karvelo Uninstall"}, true},
        {{"Karvelo Uninstall", "C:\\a.txt"}, true},
        {{}, false},
        {{""}, false},
        {{"karvelo uninstall"}, false},
        {{"KARVELO UNINSTALL"}, false},
        {{"Karvelo Uninstall "}, false},
        {{" Karvelo Uninstall"}, false},
        {{"Karvelo Uninstall\t"}, false},
        {{"\xEF\xBB\xBFKarvelo Uninstall"}, false},
        {{"C:\\a.txt", "Karvelo Uninstall"}, false},
    };
    // The guard keeps the failure message from indexing lines[0] in the empty case.
    for (const auto& c : cases)
        EXPECT_EQ(hasLogTitle(c.lines), c.accepted) << (c.lines.empty() ? "<none>" : c.lines[0]);
}

// "<SDIR>" picks SetupFolder, "<DIR>" picks WorkFolder, and no marker means File, but only at the
// very start of the line. Once a marker is cut, path keeps the rest even when the entry is
// Invalid. For example, "<SDIR><DIR>C:\Data" loses only the first marker and leaves
// "<DIR>C:\Data", which is not a plain path. A bare root such as "C:\" or "C:" is refused for any
// kind.
TEST(ClassifyEntry, MarkersAtLineStartChooseKindAndPathIsCutAfterThem) {
    struct Case {
        std::string line;
        EntryKind kind;
        std::string path;
    };
    const Case cases[] = {
        {"<SDIR>C:\\Program Files\\Halcyra Soft\\Karvelo\\", EntryKind::SetupFolder,
         "C:\\Program Files\\Halcyra Soft\\Karvelo\\"},
        {"<DIR>C:\\Program Files\\Halcyra Soft\\Karvelo\\Data", EntryKind::WorkFolder,
         "C:\\Program Files\\Halcyra Soft\\Karvelo\\Data"},
        {"C:\\Program Files\\Halcyra Soft\\Karvelo\\Karvelo.exe", EntryKind::File,
         "C:\\Program Files\\Halcyra Soft\\Karvelo\\Karvelo.exe"},
        {"\\\\server\\share\\Karvelo\\Help.CHM", EntryKind::File, "\\\\server\\share\\Karvelo\\Help.CHM"},
        {"<SDIR>\\\\server\\share\\Karvelo\\", EntryKind::SetupFolder, "\\\\server\\share\\Karvelo\\"},
        // Markers are case-sensitive and count only at the start of the line.
        {"<sdir>C:\\Karvelo\\", EntryKind::Invalid, "<sdir>C:\\Karvelo\\"},
        {"C:\\Karvelo\\<SDIR>C:\\Windows\\", EntryKind::Invalid, "C:\\Karvelo\\<SDIR>C:\\Windows\\"},
        {"x<DIR>C:\\Data", EntryKind::Invalid, "x<DIR>C:\\Data"},
        {"<SDIR><DIR>C:\\Data", EntryKind::Invalid, "<DIR>C:\\Data"},
        // Anything that isn't a plain absolute path is left alone.
        {"", EntryKind::Invalid, ""},
        {"Karvelo.exe", EntryKind::Invalid, "Karvelo.exe"},
        {"<SDIR>", EntryKind::Invalid, ""},
        {"<SDIR>C:\\", EntryKind::Invalid, "C:\\"},
        {"<DIR>C:", EntryKind::Invalid, "C:"},
        {"C:\\Karvelo\\", EntryKind::Invalid, "C:\\Karvelo\\"},  // a file doesn't end in a backslash
    };
    // Checking both fields catches a change that keeps the kind but cuts the path differently.
    for (const auto& c : cases) {
        LogEntry e = classifyEntry(c.line);
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.path, c.path) << c.line;
    }
}

// The folder flag only decides whether a single trailing backslash is allowed, so "C:\a\" passes
// as a folder and fails as a file. Length is bounded: "C:\" plus 255 letters (258 characters)
// passes, plus 257 letters (260) fails. A UNC path needs at least one component below the share.
// Bytes above 127 are accepted as name characters.
TEST(PlainAbsolutePath, RejectsRelativeDeviceWildcardAndDotPaths) {
    struct Case {
        std::string path;
        bool folder;
        bool plain;
    };
    const Case cases[] = {
        {"C:\\a", false, true},
        {"z:\\a b\\c.d", false, true},
        {"C:\\a\\", true, true},
        {"C:\\a\\", false, false},
        {"C:\\a\\\\", true, false},
        {"C:\\a\\\\b", false, false},
        {"C:a", false, false},
        {"\\a", false, false},
        {"a\\b", false, false},
        {"1:\\a", false, false},
        {"C:/a", false, false},
        {"C:\\a/b", false, false},
        {"C:\\a\\..\\..\\Windows", true, false},
        {"C:\\a\\.\\b", false, false},
        {"C:\\a\\b.", false, false},
        {"C:\\Users\\me\\Desktop \\", true, false},
        {"C:\\a\\*", false, false},
        {"C:\\a\\b?", false, false},
        {"C:\\a\\b:stream", false, false},
        {"C:\\a\\b|c", false, false},
        {"C:\\a\\b\"c", false, false},
        {"C:\\a\\b\tc", false, false},
        {"\\\\?\\C:\\a", false, false},
        {"\\\\.\\PhysicalDrive0", false, false},
        {"\\\\server\\share", true, false},
        {"\\\\server\\share\\", true, false},
        {"\\\\server\\\\a", false, false},
        {"\\\\server\\share\\a", false, true},
        {"C:\\" + std::string(255, 'a'), false, true},
        {"C:\\" + std::string(257, 'a'), false, false},
        {"C:\\caf\xE9\\r\xC3\xA9sum\xC3\xA9.txt", false, true},  // 8-bit names are fine
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainAbsolutePath(c.path, c.folder), c.plain) << c.path << " folder=" << c.folder;
}

// The written path comes first; if it ends in a backslash, the same path without it follows, then
// each parent. The list stops before a drive root or before "\\srv\share", so "D:\Karvelo" yields
// only itself. A root or relative path yields nothing at all.
TEST(FolderClimb, TriesThePathAsWrittenThenEachParentUpToTheRoot) {
    struct Case {
        std::string path;
        Lines folders;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Halcyra Soft\\Karvelo\\",
         {"C:\\Program Files\\Halcyra Soft\\Karvelo\\", "C:\\Program Files\\Halcyra Soft\\Karvelo",
          "C:\\Program Files\\Halcyra Soft", "C:\\Program Files"}},
        {"D:\\Karvelo", {"D:\\Karvelo"}},
        {"\\\\srv\\share\\A\\B\\", {"\\\\srv\\share\\A\\B\\", "\\\\srv\\share\\A\\B", "\\\\srv\\share\\A"}},
        {"C:\\", {}},
        {"relative\\path\\", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(folderClimb(c.path), c.folders) << c.path;
}
