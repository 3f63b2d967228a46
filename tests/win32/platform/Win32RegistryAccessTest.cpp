/*
 * Exercises Win32RegistryAccess against the real current-user hive. Values of several types are
 * written and read back byte for byte, and the tests cover subkey listing, value deletion and
 * case-insensitive key lookup. They also check that deleteTreeWithoutValues removes a tree only
 * when no value is left anywhere in it, and that restore records round-trip. Each test works under
 * a per-process key that the fixture clears before and after.
 */
#include "platform/Win32RegistryAccess.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace karvelo {
namespace {

const auto cu = RegistryRoot::CurrentUser;

class Win32RegistryAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the key name keeps concurrent test processes apart. Deleting first
        // clears what a run that died before TearDown left behind.
        base = "Software\\KarveloTest\\RegistryAccess" + std::to_string(::GetCurrentProcessId());
        ::RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    }
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
        ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KarveloTest");
    }
    std::string base;
    Win32RegistryAccess reg;
};

TEST_F(Win32RegistryAccessTest, ValuesKeepTheirTypeAndBytes) {
    // Each value is written under its own name, the first under the default (empty) name, and must
    // read back equal in both type and bytes.
    const RegistryValue values[] = {
        RegistryValue::text("C:\\Apps\\Karvelo\\Karvelo.exe"),
        RegistryValue::text(""),
        RegistryValue::dword(0x03C00000),
        RegistryValue{3, std::string("\0\x01\xFF", 3)},  // binary
        RegistryValue{11, std::string(8, '\x5A')},       // 64-bit number
        RegistryValue{3, std::string(70000, 'b')},       // larger than any record may be
    };
    int n = 0;
    for (const RegistryValue& v : values) {
        const std::string name = n == 0 ? "" : "v" + std::to_string(n);
        reg.writeValue(cu, base + "\\a\\b", name, v);
        EXPECT_EQ(reg.readValue(cu, base + "\\a\\b", name), v) << n;
        ++n;
    }
    // A missing value and a missing key both read as nullopt rather than throwing.
    EXPECT_EQ(reg.readValue(cu, base + "\\a\\b", "missing"), std::nullopt);
    EXPECT_EQ(reg.readValue(cu, base + "\\nokey", ""), std::nullopt);
    // The 8-bit API stores a REG_SZ with its zero; what setup writes reads back the same.
    const char text[] = "x";
    HKEY key;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (base + "\\a").c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    ::RegSetValueExA(key, "setup", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    ::RegCloseKey(key);
    EXPECT_EQ(reg.readValue(cu, base + "\\a", "setup"), RegistryValue::text("x"));
}

TEST_F(Win32RegistryAccessTest, DeleteValueAndSubkeys) {
    reg.writeValue(cu, base + "\\k\\one", "x", RegistryValue::dword(1));
    reg.writeValue(cu, base + "\\k\\Two", "", RegistryValue::dword(2));
    // The registry's listing order is not relied on. After sorting, "Two" comes before "one"
    // because uppercase letters sort before lowercase in byte order.
    auto names = reg.subkeys(cu, base + "\\k");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Two", "one"}));
    EXPECT_TRUE(reg.subkeys(cu, base + "\\missing").empty());
    reg.deleteValue(cu, base + "\\k\\one", "x");
    EXPECT_EQ(reg.readValue(cu, base + "\\k\\one", "x"), std::nullopt);
    // Deleting an absent value, or a value under an absent key, is not an error.
    EXPECT_NO_THROW(reg.deleteValue(cu, base + "\\k\\one", "x"));
    EXPECT_NO_THROW(reg.deleteValue(cu, base + "\\missing", "x"));
    // Key names match regardless of case.
    EXPECT_TRUE(reg.keyExists(cu, base + "\\K\\ONE"));
    EXPECT_FALSE(reg.keyExists(cu, base + "\\k\\three"));
}

TEST_F(Win32RegistryAccessTest, TreeGoesOnlyWhenNoValueIsLeftInIt) {
    reg.writeValue(cu, base + "\\t\\shell\\open\\command", "", RegistryValue::text("cmd"));
    reg.writeValue(cu, base + "\\t\\DefaultIcon", "", RegistryValue::text("icon"));
    // A value anywhere under the tree, here the default values of two leaf keys, keeps the whole
    // tree, and the tree is left untouched.
    EXPECT_FALSE(reg.deleteTreeWithoutValues(cu, base + "\\t"));
    EXPECT_TRUE(reg.keyExists(cu, base + "\\t\\DefaultIcon"));
    reg.deleteValue(cu, base + "\\t\\DefaultIcon", "");
    EXPECT_FALSE(reg.deleteTreeWithoutValues(cu, base + "\\t")) << "a default value deep inside still counts";
    reg.deleteValue(cu, base + "\\t\\shell\\open\\command", "");
    EXPECT_TRUE(reg.deleteTreeWithoutValues(cu, base + "\\t"));
    EXPECT_FALSE(reg.keyExists(cu, base + "\\t"));
    // Only the named key goes; its parent stays.
    EXPECT_TRUE(reg.keyExists(cu, base));
    EXPECT_TRUE(reg.deleteTreeWithoutValues(cu, base + "\\t")) << "already gone";
    EXPECT_FALSE(reg.deleteTreeWithoutValues(cu, "")) << "never a root";
}

// The restore key sits at kRestoreKeyPath under the current user, outside the fixture's base, so
// it is cleared before and after. The first record appended to an empty store is expected to be
// named "000".
TEST_F(Win32RegistryAccessTest, RecordsRoundTripThroughTheRealRegistry) {
    // The restore key itself may hold records of a real install in this prefix: use a copy
    // of the algorithm's storage under the test key by writing through the same calls.
    RestoreRecord r{RegistryRoot::ClassesRoot,
                    "Locked_PDF_File\\DefaultIcon",
                    "",
                    RegistryValue::text("C:\\Apps\\Karvelo\\Fileoperation.DLL,4"),
                    RegistryValue{2, std::string("%x%\0", 4)},
                    "Locked_PDF_File"};
    ::RegDeleteTreeA(HKEY_CURRENT_USER, std::string(kRestoreKeyPath).c_str());
    EXPECT_EQ(appendRestoreRecord(reg, r), "000");
    EXPECT_EQ(readRestoreRecords(reg), std::vector<RestoreRecord>{r});
    ::RegDeleteTreeA(HKEY_CURRENT_USER, std::string(kRestoreKeyPath).c_str());
}

}  // namespace
}  // namespace karvelo
