/*
 * Checks the path rule that setup and the uninstaller share. normalizePath rewrites typed text
 * into one spelling. cleanAbsoluteFolder and cleanRelativeFolder normalize a path, then judge it,
 * returning either a usable clean path or a fault with its culprit and an empty path.
 * isCleanAbsolutePath accepts only text that is already in normalized form, and isDeviceName spots
 * reserved names. The absolute check takes a lookup of existing roots and a number of bytes to
 * keep free below the folder. The relative check takes the length of the base it sits under and
 * its own reserve.
 */
#include "common/path_rule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace karvelo;

namespace {

// Drives C: and D: and the share \\srv\pub exist.
bool knownRoot(const std::string& root) {
    // The lookup is a plain set match on the root's spelling, so both letter cases are listed and
    // every root ends with a backslash. Any other drive or share, such as "Q:\", is missing.
    static const std::set<std::string> roots{"C:\\", "c:\\", "D:\\", "d:\\", "\\\\srv\\pub\\"};
    return roots.count(root) > 0;
}

// Turns a fault into its name so that EXPECT_EQ failures print words, not numbers. "?" covers a
// value outside the enumeration.
std::string describe(PathFault f) {
    switch (f) {
    case PathFault::None: return "None";
    case PathFault::Empty: return "Empty";
    case PathFault::Relative: return "Relative";
    case PathFault::MissingDrive: return "MissingDrive";
    case PathFault::ForbiddenCharacter: return "ForbiddenCharacter";
    case PathFault::DeviceName: return "DeviceName";
    case PathFault::TooLong: return "TooLong";
    case PathFault::OutsideBase: return "OutsideBase";
    }
    return "?";
}

}  // namespace

TEST(NormalizePath, GivesTheSpellingWindowsUses) {
    struct Case {
        std::string typed, clean;
    };
    // These cases show the rule's spelling. Trailing blanks and dots are cut from each name, and a
    // name that was only blanks disappears. ".." never climbs above the drive root or the share.
    // Leading blanks stay, and relative forms stay relative. In "c:\apps\..\Apps\x", the drive
    // letter keeps its case and the removed name's spelling is gone.
    const Case cases[] = {
        {"C:/Apps//Halcyra Soft ", "C:\\Apps\\Halcyra Soft"},
        {"C:\\Apps\\\\Karvelo", "C:\\Apps\\Karvelo"},
        {"C:\\Apps\\Karvelo.", "C:\\Apps\\Karvelo"},
        {"C:\\Apps\\Karvelo. . ", "C:\\Apps\\Karvelo"},
        {"c:\\apps\\..\\Apps\\x", "c:\\Apps\\x"},
        {"C:\\a\\.\\b\\", "C:\\a\\b"},
        {"C:\\..\\..\\a", "C:\\a"},  // never above the root
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:\\a\\..", "C:\\"},
        {"C:\\ lead\\x", "C:\\ lead\\x"},  // leading blanks are part of a name
        {"C:\\a\\ \\b", "C:\\a\\b"},
        {"//srv/pub/x", "\\\\srv\\pub\\x"},
        {"\\\\srv\\\\pub\\\\x\\", "\\\\srv\\pub\\x"},
        {"\\\\srv\\pub\\..\\..\\x", "\\\\srv\\pub\\x"},  // the share is the root
        {"Apps/Karvelo", "Apps\\Karvelo"},
        {"\\Apps", "\\Apps"},
        {"C:Apps", "C:Apps"},
        {"C:\\caf\xC3\xA9 ", "C:\\caf\xC3\xA9"},
        {"", ""},
    };
    // The typed text is printed beside each failure so that the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(normalizePath(c.typed), c.clean) << c.typed;
}

TEST(CleanAbsoluteFolder, UsablePathsComeBackClean) {
    struct Case {
        std::string typed, clean;
    };
    // A reserve of 20 keeps these short paths well under the limit, so only spelling is tested.
    // The root "d:\" keeps its backslash while other folders lose theirs. Names such as CONSOLE,
    // NULL, COM10 and LPT only start like device names.
    const Case cases[] = {
        {"C:/Apps//Halcyra Soft ", "C:\\Apps\\Halcyra Soft"},
        {"C:\\Apps\\Karvelo.", "C:\\Apps\\Karvelo"},
        {"d:\\", "d:\\"},
        {"\\\\srv\\pub", "\\\\srv\\pub"},
        {"//srv/pub/Apps/", "\\\\srv\\pub\\Apps"},
        {"C:\\CONSOLE\\NULL\\COM10\\LPT\\con-x", "C:\\CONSOLE\\NULL\\COM10\\LPT\\con-x"},
        {"C:\\a?\\..\\b", "C:\\b"},  // what ".." removes is never used
    };
    for (const auto& c : cases) {
        // The culprit is printed only to explain a failure; for usable paths it is not checked.
        const CleanPath r = cleanAbsoluteFolder(c.typed, knownRoot, 20);
        EXPECT_EQ(describe(r.fault), "None") << c.typed << " culprit " << r.culprit;
        EXPECT_EQ(r.path, c.clean) << c.typed;
        EXPECT_TRUE(r.usable());
    }
}

TEST(CleanAbsoluteFolder, SaysWhyAPathCannotBeUsed) {
    struct Case {
        std::string typed;
        PathFault fault;
        std::string culprit;
    };
    // The culprit depends on the fault. It is the whole typed text for Relative, the root for
    // MissingDrive, the offending character for ForbiddenCharacter (a control character shown as
    // hex, as with "0x09"), and the name for DeviceName. A leading blank, a share with no share
    // name, or a digit before the colon makes a path relative. The prefixes "\\.\" and "//?/"
    // count as device names.
    const Case cases[] = {
        {"", PathFault::Empty, ""},
        {"   ", PathFault::Empty, ""},
        {"Apps\\Karvelo", PathFault::Relative, "Apps\\Karvelo"},
        {"\\Apps", PathFault::Relative, "\\Apps"},
        {"C:Apps", PathFault::Relative, "C:Apps"},
        {"C:", PathFault::Relative, "C:"},
        {" C:\\Apps", PathFault::Relative, " C:\\Apps"},
        {"\\\\srv", PathFault::Relative, "\\\\srv"},
        {"1:\\Apps", PathFault::Relative, "1:\\Apps"},
        {"Q:\\Apps", PathFault::MissingDrive, "Q:"},
        {"\\\\other\\pub\\x", PathFault::MissingDrive, "\\\\other\\pub"},
        {"C:\\Ap?ps", PathFault::ForbiddenCharacter, "?"},
        {"C:\\a\\b:c", PathFault::ForbiddenCharacter, ":"},
        {"C:\\a<b", PathFault::ForbiddenCharacter, "<"},
        {"C:\\a|b", PathFault::ForbiddenCharacter, "|"},
        {"C:\\a\"b", PathFault::ForbiddenCharacter, "\""},
        {"C:\\a*", PathFault::ForbiddenCharacter, "*"},
        {"C:\\a\tb", PathFault::ForbiddenCharacter, "0x09"},
        {"C:\\CON", PathFault::DeviceName, "CON"},
        {"C:\\Apps\\nul.txt", PathFault::DeviceName, "nul.txt"},
        {"C:\\Apps\\Aux \\x", PathFault::DeviceName, "Aux"},
        {"C:\\com1", PathFault::DeviceName, "com1"},
        {"C:\\LPT9.log", PathFault::DeviceName, "LPT9.log"},
        {"C:\\PRN .x", PathFault::DeviceName, "PRN .x"},
        {"C:\\COM\xC2\xB9", PathFault::DeviceName, "COM\xC2\xB9"},
        {"\\\\.\\C:", PathFault::DeviceName, "\\\\.\\"},
        {"//?/C:/x", PathFault::DeviceName, "//?/"},
    };
    for (const auto& c : cases) {
        const CleanPath r = cleanAbsoluteFolder(c.typed, knownRoot, 20);
        EXPECT_EQ(describe(r.fault), describe(c.fault)) << c.typed;
        EXPECT_EQ(r.culprit, c.culprit) << c.typed;
        EXPECT_TRUE(r.path.empty()) << c.typed;
    }
}

TEST(CleanAbsoluteFolder, LengthCountsBytesAndTheRoomBelow) {
    // "C:\" + name + "\" + reserve must stay under 260 bytes.
    const std::size_t reserve = 33;
    // Taking the existing comment's 260 as MaxPath, fits is 260 − 1 − 33 − 1 − 3 = 222. "C:\" plus
    // 222 bytes, plus one backslash and the 33 reserved, comes to 259 and passes. One more byte
    // reaches 260 and is TooLong.
    const std::size_t fits = MaxPath - 1 - reserve - 1 - 3;
    EXPECT_TRUE(cleanAbsoluteFolder("C:\\" + std::string(fits, 'a'), knownRoot, reserve).usable());
    const CleanPath over = cleanAbsoluteFolder("C:\\" + std::string(fits + 1, 'a'), knownRoot, reserve);
    EXPECT_EQ(describe(over.fault), "TooLong");
    // Trailing blanks don't count: the clean form is measured.
    EXPECT_TRUE(cleanAbsoluteFolder("C:\\" + std::string(fits, 'a') + "   ", knownRoot, reserve).usable());
    // An "é" is two bytes in UTF-8.
    const std::string twoByte = "\xC3\xA9";
    // fits − 1 ASCII bytes plus the two bytes of "é" make fits + 1 bytes, one over the limit, so
    // the length is in bytes and not in characters.
    EXPECT_EQ(describe(cleanAbsoluteFolder("C:\\" + std::string(fits - 1, 'a') + twoByte, knownRoot, reserve).fault),
              "TooLong");
    EXPECT_TRUE(cleanAbsoluteFolder("C:\\" + std::string(fits - 2, 'a') + twoByte, knownRoot, reserve).usable());
    // The root keeps its backslash; nothing is added to it.
    EXPECT_TRUE(cleanAbsoluteFolder("C:\\", knownRoot, MaxPath - 4).usable());
    // With one more byte of reserve the total reaches MaxPath and is refused.
    EXPECT_EQ(describe(cleanAbsoluteFolder("C:\\", knownRoot, MaxPath - 3).fault), "TooLong");
}

TEST(CleanRelativeFolder, NestedGroupsBelowTheBase) {
    struct Case {
        std::string typed;
        PathFault fault;
        std::string result;  // the clean path, or the culprit
    };
    // The group is read below a base of 60 bytes with 25 kept free. A leading or trailing
    // backslash is dropped. Anything that normalizes to nothing is Empty. ".." that would rise
    // above the base is OutsideBase, with ".." as the culprit. A drive-qualified group fails on
    // its ":" before any check of roots.
    const Case cases[] = {
        {"Tools/Karvelo", PathFault::None, "Tools\\Karvelo"},
        {"Karvelo", PathFault::None, "Karvelo"},
        {"\\Karvelo", PathFault::None, "Karvelo"},
        {"Karvelo\\", PathFault::None, "Karvelo"},
        {"Tools\\\\Karvelo. ", PathFault::None, "Tools\\Karvelo"},
        {"Tools\\..\\Karvelo", PathFault::None, "Karvelo"},
        {"./Karvelo", PathFault::None, "Karvelo"},
        {"", PathFault::Empty, ""},
        {"\\", PathFault::Empty, ""},
        {" . ", PathFault::Empty, ""},
        {"Tools\\..", PathFault::Empty, ""},
        {"..\\Karvelo", PathFault::OutsideBase, ".."},
        {"Tools\\..\\..\\Startup", PathFault::OutsideBase, ".."},
        {"C:\\Karvelo", PathFault::ForbiddenCharacter, ":"},
        {"Tools\\Kar*velo", PathFault::ForbiddenCharacter, "*"},
        {"Tools\\CON", PathFault::DeviceName, "CON"},
        {"aux.Karvelo", PathFault::DeviceName, "aux.Karvelo"},
    };
    for (const auto& c : cases) {
        // Which field is compared depends on the outcome: the clean path when usable, the culprit
        // otherwise.
        const CleanPath r = cleanRelativeFolder(c.typed, 60, 25);
        EXPECT_EQ(describe(r.fault), describe(c.fault)) << c.typed;
        EXPECT_EQ(r.usable() ? r.path : r.culprit, c.result) << c.typed;
    }
    // base + "\" + group + "\" + reserve under 260 bytes.
    const std::size_t fits = MaxPath - 1 - 60 - 1 - 1 - 25;
    EXPECT_TRUE(cleanRelativeFolder(std::string(fits, 'g'), 60, 25).usable());
    EXPECT_EQ(describe(cleanRelativeFolder(std::string(fits + 1, 'g'), 60, 25).fault), "TooLong");
}

// The uninstaller's line check is this strict form; its own tests hold the cases of
// damaged lines, these are the ones the rule adds.
TEST(IsCleanAbsolutePath, AcceptsOnlyAbsolutePathsAlreadyClean) {
    struct Case {
        std::string path;
        bool folder;
        bool clean;
    };
    // The second field says whether the path is checked as a folder. A folder may end in one
    // backslash but not two, and a bare root or drive is not accepted. A device name anywhere in
    // the path fails, as does any path not already normalized. The length cases sit on the edge:
    // "C:\" plus 256 bytes is 259 and passes as a file, while the same with a backslash is 260 and
    // fails.
    const Case cases[] = {
        {"C:\\a\\b ", false, false},
        {"c:\\apps\\..\\Apps\\x", false, false},
        {"c:\\Apps\\x", false, true},
        {"C:\\a\\CON", false, false},
        {"C:\\a\\NUL.txt", false, false},
        {"C:\\LPT1\\x", true, false},
        {"C:\\CONSOLE\\x", true, true},
        {"\\\\server\\share\\a\\", true, true},
        {"\\\\server\\share\\a\\\\", true, false},
        {"C:\\", true, false},
        {"C:", true, false},
        {"", false, false},
        {"C:\\" + std::string(256, 'a'), false, true},
        {"C:\\" + std::string(256, 'a') + "\\", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCleanAbsolutePath(c.path, c.folder), c.clean) << c.path << " folder=" << c.folder;
}

TEST(IsCleanAbsolutePath, EveryUsableTypedPathIsCleanOnceNormalized) {
    const char* typed[] = {"C:/Apps//Halcyra Soft ", "C:\\Apps\\\\Karvelo", "C:\\Apps\\Karvelo.",
                           "c:\\apps\\..\\Apps\\x",  "//srv/pub/x/",        "D:\\caf\xC3\xA9\\ x"};
    for (const char* t : typed) {
        // A reserve of 0 means no length fault can hide a spelling fault. Each clean result must
        // pass the strict check as a folder, with "\Karvelo\" added, and as a file below that. It
        // must also come back unchanged from normalizePath.
        const CleanPath r = cleanAbsoluteFolder(t, knownRoot, 0);
        ASSERT_TRUE(r.usable()) << t;
        EXPECT_TRUE(isCleanAbsolutePath(r.path, true)) << r.path;
        EXPECT_TRUE(isCleanAbsolutePath(r.path + "\\Karvelo\\", true)) << r.path;
        EXPECT_TRUE(isCleanAbsolutePath(r.path + "\\Karvelo\\Karvelo.exe", false)) << r.path;
        EXPECT_EQ(normalizePath(r.path), r.path);
    }
}

// Matching ignores case, an extension, and blanks before the extension. COM0 counts, but COM10,
// bare COM and names with extra letters before or after do not.
TEST(IsDeviceName, ReservedNamesWithAndWithoutExtension) {
    for (const char* name : {"CON", "con", "PRN", "AUX", "NUL", "COM0", "COM9", "LPT1", "lpt9", "NUL.txt", "CON.tar.gz",
                             "AUX ", "NUL  .x", "LPT\xC2\xB3"})
        EXPECT_TRUE(isDeviceName(name)) << name;
    for (const char* name :
         {"", "CONS", "CO", "NULL", "COM", "COM10", "LPTA", "xCON", ".CON", "COM\xC2\xB4", "Karvelo"})
        EXPECT_FALSE(isDeviceName(name)) << name;
}
