/*
 * Tests InstallJournal through JournalingPlatform, which wraps a FakeSetupPlatform and puts each
 * folder, file, link and registry value it makes into the journal before passing the call on. Each
 * test writes through the wrapper, changes the fake directly where a user or another program
 * would, then calls rollback and checks both the journal's entries and what the fake is left
 * holding. The fake's call lines show the order in which rollback undoes things.
 */
#include "fake_setup_platform.h"
#include "setup/engine/install_journal.h"

#include <gtest/gtest.h>

namespace setup::testing {
namespace {

using Kind = InstallJournal::Kind;

class Journal : public ::testing::Test {
protected:
    // D: and D:\Apps exist before each test, so only the folder levels below them count as made by
    // the journal's writes.
    void SetUp() override { p.dirs = {"D:", "D:\\Apps"}; }
    // The span points into s, so it is only valid while s lives; the temporaries passed in the
    // tests last until the end of the writeFile statement.
    std::span<const std::byte> bytes(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }
    FakeSetupPlatform p;
    InstallJournal journal;
    // Writes through j are journaled; writes straight to p are not, which is how the tests play a
    // user or another program.
    JournalingPlatform j{p, journal};
};

// The trailing backslash still gives two levels: D:\Apps exists, so only Halcyra Soft and Karvelo
// are recorded, outermost first.
TEST_F(Journal, RecordsOnlyTheFolderLevelsItMakes) {
    ASSERT_TRUE(j.forceDirectories("D:\\Apps\\Halcyra Soft\\Karvelo\\"));
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal.entries()[0].path, "D:\\Apps\\Halcyra Soft");
    EXPECT_EQ(journal.entries()[1].path, "D:\\Apps\\Halcyra Soft\\Karvelo");
    j.makeDirectory("D:\\Apps\\Halcyra Soft\\Karvelo\\Data");
    EXPECT_EQ(journal.entries()[2].kind, Kind::Folder);

    // Rollback removes the folders innermost first, the reverse of how they were made, and leaves
    // the journal empty.
    journal.rollback(p);
    EXPECT_EQ(p.dirs, (std::set<std::string>{"D:", "D:\\Apps"}));
    EXPECT_EQ(p.callsStartingWith("removeDirectory"),
              (std::vector<std::string>{"removeDirectory D:\\Apps\\Halcyra Soft\\Karvelo\\Data",
                                        "removeDirectory D:\\Apps\\Halcyra Soft\\Karvelo",
                                        "removeDirectory D:\\Apps\\Halcyra Soft"}));
    EXPECT_EQ(journal.size(), 0u);
}

// old.txt existed before its write, so rollback leaves it, with the new content; user.doc appears
// later and keeps New from being removed.
TEST_F(Journal, FilesThatWereThereStayAndFoldersWithSomethingInThemStay) {
    ASSERT_TRUE(j.forceDirectories("D:\\Apps\\New"));
    p.files["D:\\Apps\\old.txt"] = "old";
    j.writeFile("D:\\Apps\\old.txt", bytes("new"));
    j.writeFile("D:\\Apps\\New\\a.bin", bytes("a"));
    j.saveLines("D:\\Apps\\New\\list.txt", {"x"});
    p.files["D:\\Apps\\New\\user.doc"] = "made by the user meanwhile";

    // Entry 0 is the New folder, 1 the overwrite of old.txt, 2 the new a.bin.
    EXPECT_TRUE(journal.entries()[1].existed);
    EXPECT_FALSE(journal.entries()[2].existed);
    journal.rollback(p);
    EXPECT_EQ(p.files, (std::map<std::string, std::string>{{"D:\\Apps\\old.txt", "new"},
                                                           {"D:\\Apps\\New\\user.doc", "made by the user meanwhile"}}));
    EXPECT_TRUE(p.dirs.count("D:\\Apps\\New"));
}

// The write that threw is still journaled, so rollback deletes whatever part of it may have
// reached the disk.
TEST_F(Journal, AFailedWriteIsRecordedSoItsPartIsTakenBack) {
    p.fullDiskFiles = {"D:\\Apps\\big.bin"};
    EXPECT_THROW(j.writeFile("D:\\Apps\\big.bin", bytes("big")), SetupError);
    ASSERT_EQ(journal.size(), 1u);
    journal.rollback(p);
    EXPECT_EQ(p.callsStartingWith("deleteFile"), std::vector<std::string>{"deleteFile D:\\Apps\\big.bin"});
}

TEST_F(Journal, ReplacedLinkKeepsItsPlaceAndTheRenamedOneGoesWhenNew) {
    // The desktop routine: save under a bare name, delete the old link, rename.
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "link was there" : "new link");
        p.files.clear();
        if (existed) p.files["D:\\Apps\\K.lnk"] = "old link";
        // A fresh journal per pass, so the second pass does not undo the first pass's entries.
        InstallJournal attempt;  // one attempt
        JournalingPlatform recorded(p, attempt);
        // Saved under the bare name K, then the old K.lnk is deleted and K is renamed onto it.
        recorded.saveShellLink({"D:\\Apps\\K", "t", {}, {}, {}, false, true});
        recorded.deleteFile("D:\\Apps\\K.lnk");
        recorded.renameFile("D:\\Apps\\K", "D:\\Apps\\K.lnk");
        attempt.rollback(p);
        // When K.lnk was there before, a file stays at that name; when it was new, neither name is
        // left.
        EXPECT_EQ(p.files.count("D:\\Apps\\K.lnk"), existed ? 1u : 0u);
        EXPECT_EQ(p.files.count("D:\\Apps\\K"), 0u);
    }
}

// Each entry keeps the value it replaced and the outermost key its write created, so rollback can
// restore the one and delete the other.
TEST_F(Journal, RegistryValuesAreGivenBackUnlessChangedSince) {
    const auto cr = RegistryRoot::ClassesRoot;
    p.setValue(cr, ".pdfl", "", RegistryValue::text("OtherReader.Document"));
    j.registryWriteString(cr, ".pdfl", "", "Locked_PDF_File");
    j.registryWriteString(cr, "Locked_PDF_File\\shell\\open\\command", "", "\"k.exe\" \"%1\"");
    j.registryWriteString(cr, "Locked_PDF_File", "", "Locked PDF File");
    j.registryWriteInteger(cr, "Other", "n", 7);

    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal.entries()[0].value.oldValue, RegistryValue::text("OtherReader.Document"));
    EXPECT_EQ(journal.entries()[0].value.createdKey, std::nullopt);
    EXPECT_EQ(journal.entries()[1].value.oldValue, std::nullopt);
    EXPECT_EQ(journal.entries()[1].value.createdKey, "Locked_PDF_File");
    // Locked_PDF_File was created by the previous write's createdKey, so this write created no key
    // of its own.
    EXPECT_EQ(journal.entries()[2].value.createdKey, std::nullopt) << "made by the write before";
    EXPECT_EQ(journal.entries()[3].value.newValue, RegistryValue::dword(7));

    // Someone else changes one value after the install wrote it.
    p.setValue(cr, "Other", "n", RegistryValue::dword(8));
    // n now holds 8, not the 7 the install wrote, so rollback leaves it; .pdfl gets its old text
    // back; the created Locked_PDF_File tree goes.
    journal.rollback(p);
    EXPECT_EQ(p.values(), (std::map<FakeSetupPlatform::ValueId, RegistryValue>{
                              {{cr, ".pdfl", ""}, RegistryValue::text("OtherReader.Document")},
                              {{cr, "Other", "n"}, RegistryValue::dword(8)}}));
    EXPECT_FALSE(p.keyExists(cr, "Locked_PDF_File"));
    EXPECT_FALSE(p.keyExists(cr, "Locked_PDF_File\\shell"));
    EXPECT_TRUE(p.keyExists(cr, "Other"));
}

// The mark is the journal size after the first write (1), so rollback undoes only the entries from
// index 1 on.
TEST_F(Journal, RollbackToAMarkKeepsWhatCameBefore) {
    j.writeFile("D:\\Apps\\first", bytes("1"));
    const size_t mark = journal.size();
    j.writeFile("D:\\Apps\\second", bytes("2"));
    std::vector<size_t> remaining;
    journal.rollback(p, mark, [&](size_t n) { remaining.push_back(n); });
    // With one entry after the mark, the callback is called once, with 1.
    EXPECT_EQ(remaining, std::vector<size_t>{1});
    EXPECT_TRUE(p.files.count("D:\\Apps\\first"));
    EXPECT_FALSE(p.files.count("D:\\Apps\\second"));
    EXPECT_EQ(journal.size(), 1u);
}

// Rollback runs newest first, so the failing registry restore comes before the file delete and
// must not stop it.
TEST_F(Journal, OneThingThatCannotBeTakenBackDoesNotStopTheRest) {
    const auto cu = RegistryRoot::CurrentUser;
    p.setValue(cu, "K", "v", RegistryValue::dword(1));
    j.writeFile("D:\\Apps\\a", bytes("a"));
    j.registryWriteInteger(cu, "K", "v", 2);
    p.failingValues = {"v"};  // giving the old value back fails
    journal.rollback(p);
    EXPECT_FALSE(p.files.count("D:\\Apps\\a"));
}

}  // namespace
}  // namespace setup::testing
