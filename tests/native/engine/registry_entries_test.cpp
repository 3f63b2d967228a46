/*
 * Tests writeRegistryEntries, whose writes the fake records as an ordered list of RegistryWrite
 * values compared field by field. Every user gets the per-user uninstall entry. Only an
 * administrator also gets an Explorer policy value and the file-type associations under the
 * classes root. Writes run in a fixed order and stop at the first failure.
 */
#include "fake_setup_platform.h"
#include "setup/engine/registry_entries.h"

#include <gtest/gtest.h>

namespace setup::testing {
namespace {

const std::string folder = "C:\\Program Files\\Halcyra Soft\\Karvelo\\";
const std::string uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Karvelo";

// A string value under the per-user uninstall key, with the integer field unused.
RegistryWrite cu(std::string name, std::string data) {
    return {RegistryRoot::CurrentUser, uninstallKey, std::move(name), RegistryKind::String, std::move(data), 0};
}
// The unnamed default string value of a classes-root key.
RegistryWrite cr(std::string key, std::string data) {
    return {RegistryRoot::ClassesRoot, std::move(key), "", RegistryKind::String, std::move(data), 0};
}

// The ten uninstall values every install writes first; the uninstaller path is quoted, and the
// quiet form adds /SILENT after the quotes.
std::vector<RegistryWrite> expectedUninstallEntry(const std::string& f) {
    return {cu("DisplayName", "Karvelo"),
            cu("DisplayVersion", "1.2"),
            cu("UninstallString", "\"" + f + "unin00000.exe\""),
            cu("QuietUninstallString", "\"" + f + "unin00000.exe\" /SILENT"),
            cu("DisplayIcon", f + "Karvelo.exe"),
            cu("InstallLocation", f),
            cu("Publisher", "Halcyra Soft"),
            cu("URLInfoAbout", "http://www.halcyrasoft.com/karvelo/"),
            cu("HelpLink", "http://www.halcyrasoft.com/karvelo/"),
            cu("URLUpdateInfo", "http://www.halcyrasoft.com/karvelo/")};
}

TEST(RegistryEntries, NonAdministratorWritesExactlyTheUninstallEntry) {
    FakeSetupPlatform p;
    p.admin = false;
    writeRegistryEntries(p, folder);
    EXPECT_EQ(p.registry, expectedUninstallEntry(folder));
}

TEST(RegistryEntries, AdministratorWritesPolicyAndThirteenFileTypesInOrder) {
    FakeSetupPlatform p;
    writeRegistryEntries(p, folder);

    std::vector<RegistryWrite> expected = expectedUninstallEntry(folder);
    expected.push_back({RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                        "NoDrives", RegistryKind::Integer, "", 62914560});
    struct Row {
        const char *ext, *type, *description;
        int icon;
    };
    const Row rows[] = {
        {".docl", "Locked_Word_File", "Locked Word File", 0},
        {".doce", "Encrypted_Word_File", "Encrypted Word File", 1},
        {".docxl", "Locked_Word_Files", "Locked Word Files", 0},
        {".docxe", "Encrypted_Word_Files", "Encrypted Word Files", 1},
        {".xlsl", "Locked_Excel_File", "Locked Excel File", 2},
        {".xlse", "Encrypted_Excel_File", "Encrypted Excel File", 3},
        {".xlsxl", "Locked_Excel_Files", "Locked Excel Files", 2},
        {".xlsxe", "Encrypted_Excel_Files", "Encrypted Excel Files", 3},
        {".pdfl", "Locked_PDF_File", "Locked PDF File", 4},
        {".pdfe", "Encrypted_PDF_File", "Encrypted PDF File", 5},
        {".pptl", "Locked_PowerPoint_File", "Locked PowerPoint File", 6},
        {".ppte", "Encrypted_PowerPoint_File", "Encrypted PowerPoint File", 7},
    };
    // Each extension gets four writes in this order: extension to type, an open command passing
    // the file quoted, the description, and an icon index into the DLL in the install folder.
    for (const Row& r : rows) {
        const std::string type = r.type;
        expected.push_back(cr(r.ext, type));
        expected.push_back(
            cr(type + "\\shell\\open\\command", "\"C:\\Program Files\\Halcyra Soft\\Karvelo\\Karvelo.exe\" \"%1\""));
        expected.push_back(cr(type, r.description));
        expected.push_back(cr(type + "\\DefaultIcon", folder + "Fileoperation.DLL," + std::to_string(r.icon)));
    }
    // The backup file has no open command and its own type key as description.
    expected.push_back(cr(".kvbk", "Karvelo_BackupFile"));
    expected.push_back(cr("Karvelo_BackupFile", "Karvelo_BackupFile"));
    expected.push_back(cr("Karvelo_BackupFile\\DefaultIcon", folder + "Fileoperation.DLL,8"));

    // 10 uninstall values, 1 policy value, 12 × 4 association writes and 3 backup writes make 62.
    ASSERT_EQ(p.registry.size(), 62u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p.registry[i], expected[i]) << "write " << i << " " << p.registry[i].keyPath;
    // Write 46 is the icon write of the ninth row, .pdfl, after 11 leading writes and 8 rows of
    // four.
    EXPECT_EQ(p.registry[11 + 4 * 8 + 3].text, folder + "Fileoperation.DLL,4") << ".pdfl icon";
}

TEST(RegistryEntries, ReinstallInAnotherFolderOverwritesEveryFolderValue) {
    FakeSetupPlatform p;
    writeRegistryEntries(p, "D:\\Other\\Karvelo\\");
    for (const RegistryWrite& w : p.registry)
        EXPECT_EQ(w.text.find("C:\\"), std::string::npos) << w.keyPath << " " << w.valueName;
    EXPECT_EQ(p.registry[5].text, "D:\\Other\\Karvelo\\") << "InstallLocation";
}

TEST(RegistryEntries, FirstFailingWriteStopsTheRest) {
    FakeSetupPlatform p;
    p.failingValues = {"Publisher"};
    try {
        writeRegistryEntries(p, folder);
        ADD_FAILURE() << "no error";
    } catch (const SetupError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Publisher'");
    }
    // Publisher is the seventh uninstall value, so six writes land before the error. The
    // administrator check is never reached because it comes after the uninstall entry.
    EXPECT_EQ(p.registry.size(), 6u);
    EXPECT_TRUE(p.callsStartingWith("isUserAdmin").empty());
}

}  // namespace
}  // namespace setup::testing
