// Logs that are not what setup writes: rejected at the first line, or handled entry by
// entry without a crash and without touching anything the log does not name.
#include "uninstaller/Uninstaller.h"

#include "uninstaller/FakeUninstallPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

using namespace uninstall;
using uninstall::testing::FakeUninstallPlatform;

namespace {

// The first line a log must carry. The cases without it are the ones expected to fail startUp.
const std::string kTitle = "Karvelo Uninstall\r\n";

std::string randomBytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    // Each character takes the low 8 bits of one draw. A fixed seed gives the same bytes on every
    // run.
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Lines that look half like log entries: real paths, markers in odd places, dots,
// wildcards, relative paths, control characters.
std::string randomLines(std::mt19937& rng, std::size_t count) {
    const char* parts[] = {"C:", "D:", "\\", "\\\\", "..", ".",  "Karvelo", "Program Files", "<DIR>", "<SDIR>",
                           "*",  "?",  "/",  ":",    " ",  "\t", "Data",    "x.exe",         "\x01",  "\xE9"};
    std::string text = kTitle;
    for (std::size_t i = 0; i < count; ++i) {
        // Lines of 0 to 7 pieces, so empty lines occur. One in three ends with a bare "\n", so
        // both line endings get exercised.
        std::size_t n = rng() % 8;
        for (std::size_t k = 0; k < n; ++k) text += parts[rng() % std::size(parts)];
        text += (rng() % 3 == 0) ? "\n" : "\r\n";
    }
    return text;
}

// Paths a log may lead to, worked out without the code under test: a line, a line
// after a leading marker, and every parent of a setup-folder line.
class NamedBy {
public:
    // Index 0 is the title and is skipped. A marked line is kept both verbatim and without its
    // marker.
    explicit NamedBy(const std::vector<std::string>& lines) {
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            exact_.insert(line);
            if (line.rfind("<DIR>", 0) == 0) exact_.insert(line.substr(5));
            if (line.rfind("<SDIR>", 0) == 0) setupFolders_.push_back(line.substr(6));
        }
    }
    // A path also counts as named when it is a proper prefix of a setup folder and the next
    // character is a backslash, that is, when it is an ancestor. With the folder "C:\AB\X\", the
    // path "C:\AB" counts but "C:\A" does not.
    bool operator()(const std::string& path) const {
        if (exact_.count(path)) return true;
        for (const auto& folder : setupFolders_)
            if (folder.size() > path.size() && folder.compare(0, path.size(), path) == 0 && folder[path.size()] == '\\')
                return true;
        return false;
    }

private:
    std::set<std::string> exact_;
    std::vector<std::string> setupFolders_;
};

}  // namespace

TEST(BadLog, IsRejectedOrHandledEntryByEntryTouchingOnlyWhatItNames) {
    std::mt19937 rng(20240611);
    struct Case {
        const char* name;
        std::function<std::string()> log;
        bool accepted;
        bool entriesAllInvalid = false;  // then not even a listed path may be touched
    };
    // Some log builders draw from the shared rng, so each case's bytes depend on the order of the
    // cases.
    const Case cases[] = {
        {"random bytes", [&] { return randomBytes(rng, 64 * 1024); }, false},
        {"zero bytes", [] { return std::string(4096, '\0'); }, false},
        {"title then zero bytes", [] { return kTitle + std::string(4096, '\0') + "C:\\Windows\\win.ini"; }, true, true},
        {"title then random bytes", [&] { return kTitle + randomBytes(rng, 256 * 1024); }, true},
        {"1 MB line", [] { return kTitle + std::string(1 << 20, 'A') + "\r\n"; }, true, true},
        {"1 MB path", [] { return kTitle + "C:\\" + std::string(1 << 20, 'k') + "\r\n"; }, true, true},
        {"1 MB setup folder", [] { return kTitle + "<SDIR>C:\\" + std::string(1 << 20, '\\'); }, true, true},
        {"100,000 odd lines", [&] { return randomLines(rng, 100000); }, true},
        {"100,000 blank lines", [] { return kTitle + std::string(100000, '\n'); }, true, true},
        {"relative and dotted",
         [] {
             return kTitle +
                    "Karvelo.exe\r\n<SDIR>..\\..\\\r\n<DIR>Data\r\n<SDIR>C:\\Users\\me\\Desktop\\..\\\r\n"
                    "C:\\Windows\\*.*\r\n<SDIR>\\\r\n<SDIR>C:\\\r\n\\\\?\\C:\\Windows\\win.ini\r\n";
         },
         true, true},
    };
    // Each case gets a fresh platform with a file outside setup's folders, the program file, and
    // the desktop folder. The log is stored as raw content, not through writeLog, so its bytes
    // reach the splitter unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUninstallPlatform p;
        p.folder = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
        p.addFile("C:\\Windows\\win.ini", {"[windows]"});
        p.addFile("C:\\Program Files\\Halcyra Soft\\Karvelo\\Karvelo.exe", {"MZ"});
        p.addFolder("C:\\Users\\me\\Desktop");
        p.addFile(p.folder + "Uninstall.txt", {c.log()});
        const auto before = p.files;
        Uninstaller u(p);
        ASSERT_EQ(u.startUp(), c.accepted);
        // The removal runs even after a refusal, so the refused cases also prove that nothing gets
        // changed.
        u.runRemoval(u.lines(), p);

        if (!c.accepted) {
            EXPECT_TRUE(p.changes().empty());
            continue;
        }
        if (c.entriesAllInvalid) {
            // With only invalid entries, registry calls are the only changes allowed, and no file
            // is ever shown as current.
            for (const auto& change : p.changes())
                EXPECT_EQ(change.rfind("deleteRegistryTree ", 0), 0u) << change.substr(0, 200);
            EXPECT_TRUE(p.callsStartingWith("showCurrentFile").empty());
        }
        // Any line that names something and was refused keeps the run from claiming success.
        bool refusedSome = false;
        // Starts at 1 to skip the title. Blank lines do not count as refusals.
        for (std::size_t i = 1; i < u.lines().size(); ++i)
            refusedSome =
                refusedSome || (!u.lines()[i].empty() && classifyEntry(u.lines()[i]).kind == EntryKind::Invalid);
        if (refusedSome) {
            EXPECT_EQ(u.outcome(), UninstallOutcome::Leftovers);
            EXPECT_TRUE(p.callsStartingWith("deleteRegistryTree").empty());
            ASSERT_EQ(p.callsStartingWith("alert").size(), 1u);
            EXPECT_EQ(p.callsStartingWith("alert Tip: " + std::string(kLeftoversText)).size(), 1u);
            // Holds even for the 1 MB lines, so the message must shorten what it quotes.
            EXPECT_LT(p.callsStartingWith("alert").front().size(), 8u * 1024) << "the message stays readable";
        }
        const NamedBy named(u.lines());
        std::size_t unexpected = 0;
        for (const auto& change : p.changes()) {
            if (change.rfind("deleteRegistryTree ", 0) == 0) continue;
            // The target is the text after the call name, for example "C:\Windows\win.ini" from
            // "deleteFile C:\Windows\win.ini".
            std::string target = change.substr(change.find(' ') + 1);
            // Every unexpected change is counted, but only the first five are reported, to keep
            // the output short.
            if (!named(target) && ++unexpected <= 5) ADD_FAILURE() << "touched " << change.substr(0, 200);
        }
        EXPECT_EQ(unexpected, 0u);
        // Any file the log does not name must still exist with its original content.
        for (const auto& [path, file] : before)
            if (!named(path)) {
                ASSERT_TRUE(p.files.count(path)) << path;
                EXPECT_EQ(p.files[path].content, file.content) << path;
            }
        EXPECT_TRUE(p.folders.count("C:\\Users\\me\\Desktop"));
        // The run must reach closeWindow even after the longest or strangest log.
        EXPECT_EQ(p.calls.back(), "closeWindow");
    }
}
