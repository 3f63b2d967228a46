/*
 * Checks the table fileTypes() returns and the key helpers against fixed expectations. The table
 * must hold thirteen types in a set order, with distinct extensions and type keys, and only .kvbk
 * without an open command. The tests also fix which key paths isFileTypeValueKey accepts, and that
 * sameKey ignores ASCII case only.
 */
#include "common/file_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace karvelo {
namespace {

TEST(FileTypes, ThirteenTypesInWriteOrder) {
    auto types = fileTypes();
    ASSERT_EQ(types.size(), 13u);
    EXPECT_STREQ(types[0].extension, ".docl");
    EXPECT_STREQ(types[8].typeKey, "Locked_PDF_File");
    EXPECT_EQ(types[8].icon, 4);
    EXPECT_STREQ(types[12].extension, ".kvbk");
    // The .kvbk type uses its type key as its description.
    EXPECT_STREQ(types[12].description, types[12].typeKey);
    EXPECT_FALSE(types[12].openCommand);
    std::set<std::string> extensions, keys;
    for (const FileType& t : types) {
        extensions.insert(t.extension);
        keys.insert(t.typeKey);
        // Every type except .kvbk has an open command.
        EXPECT_EQ(t.openCommand, std::string(t.extension) != ".kvbk") << t.extension;
    }
    EXPECT_EQ(extensions.size(), 13u);
    EXPECT_EQ(keys.size(), 13u);
}

TEST(FileTypes, ValueKeysAreTheFourSetupWritesPerType) {
    struct Case {
        const char* key;
        bool accepted;
    };
    // Accepted keys are an extension key, a type key, its DefaultIcon, and shell\open\command
    // where the type has one, in any ASCII case. Refused are the keys between those, deeper keys,
    // extra leading or trailing backslashes, and keys of other types.
    const Case cases[] = {
        {".pdfl", true},
        {".PDFL", true},
        {"Locked_PDF_File", true},
        {"locked_pdf_file\\SHELL\\open\\command", true},
        {"Locked_PDF_File\\DefaultIcon", true},
        {"Karvelo_BackupFile\\DefaultIcon", true},
        {"Karvelo_BackupFile\\shell\\open\\command", false},  // that type has no open command
        {"Locked_PDF_File\\shell", false},
        {"Locked_PDF_File\\shell\\open", false},
        {"Locked_PDF_File\\DefaultIcon\\x", false},
        {"\\.pdfl", false},
        {".pdfl\\", false},
        {".txt", false},
        {"txtfile\\shell\\open\\command", false},
        {"", false},
        {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isFileTypeValueKey(c.key), c.accepted) << c.key;
}

TEST(FileTypes, SameKeyIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(sameKey("Software\\Classes", "SOFTWARE\\classes"));
    // A trailing backslash alone makes two keys different.
    EXPECT_FALSE(sameKey("Software\\Classes", "Software\\Classes\\"));
    EXPECT_FALSE(sameKey("\xC4", "\xE4"));  // not ASCII: left as it is
}

}  // namespace
}  // namespace karvelo
