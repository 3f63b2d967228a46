/*
 * Tests the registry restore records against FakeRegistry. Before each write, setup calls
 * recordBeforeWrite to capture the value it replaces and the outermost key the write will create,
 * then appendRestoreRecord stores that record under the restore key in numbered subkeys.
 * readRestoreRecords reads them back and drops stored records that are malformed.
 * restoreFromRecords puts old values back and removes keys setup created, leaves values the user
 * changed since, skips records isAcceptableRecord rejects, and returns how many records failed.
 * The helpers below replay setup's writes in its order, so whole install and restore runs can be
 * checked on a machine that holds other programs' entries.
 */
#include "common/registry_restore.h"

#include "common/FakeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace karvelo {
namespace {

using testing::FakeRegistry;

const auto cu = RegistryRoot::CurrentUser;
const auto cr = RegistryRoot::ClassesRoot;
const std::string policy(kExplorerPolicyKeyPath);
const std::string restoreKey(kRestoreKeyPath);
// The folder ends in a backslash because setup's values are built by appending file names to it.
const std::string folder = "C:\\Apps\\Karvelo\\";

// What setup does for one value: keep the record, then write.
void setupWrite(FakeRegistry& reg, RegistryRoot root, const std::string& key, const std::string& name,
                const RegistryValue& value) {
    // The record must be taken before the write. Taken after, it would hold setup's own value as
    // the old one and see no key as created.
    appendRestoreRecord(reg, recordBeforeWrite(reg, root, key, name, value));
    reg.writeValue(root, key, name, value);
}

// The writes of one file type, in setup's order.
void setupWritesFileType(FakeRegistry& reg, const FileType& t, const std::string& installFolder) {
    // This makes four writes per type, or three when the type has no open command: extension to
    // type name, open command, description, then icon.
    const std::string type = t.typeKey;
    setupWrite(reg, cr, t.extension, "", RegistryValue::text(type));
    if (t.openCommand)
        setupWrite(reg, cr, type + "\\shell\\open\\command", "",
                   RegistryValue::text("\"" + installFolder + "Karvelo.exe\" \"%1\""));
    setupWrite(reg, cr, type, "", RegistryValue::text(t.description));
    setupWrite(reg, cr, type + "\\DefaultIcon", "",
               RegistryValue::text(installFolder + "Fileoperation.DLL," + std::to_string(t.icon)));
}

void setupWritesEverything(FakeRegistry& reg, const std::string& installFolder) {
    // NoDrives is written first, so on a fresh restore key it gets record 000.
    setupWrite(reg, cu, policy, "NoDrives", RegistryValue::dword(0x03C00000));
    for (const FileType& t : fileTypes()) setupWritesFileType(reg, t, installFolder);
}

// A machine with another program's .pdfl association, a txt type and a NoDrives of its own.
FakeRegistry someoneElsesMachine() {
    FakeRegistry reg;
    // Only the default value of .pdfl is ever written by setup. Content Type, NoRun and txtfile
    // are there to show that the restore touches nothing else.
    reg.writeValue(cr, ".pdfl", "", RegistryValue::text("OtherApp.Document"));
    reg.writeValue(cr, ".pdfl", "Content Type", RegistryValue::text("application/x-other"));
    reg.writeValue(cr, "OtherApp.Document\\shell\\open\\command", "", RegistryValue::text("other.exe \"%1\""));
    reg.writeValue(cr, "txtfile", "", RegistryValue::text("Text Document"));
    reg.writeValue(cu, policy, "NoDrives", RegistryValue::dword(4));
    reg.writeValue(cu, policy, "NoRun", RegistryValue::dword(0));
    return reg;
}

// This relies on entry 8 of fileTypes() being the .pdfl type.
const FileType& pdfl() { return fileTypes()[8]; }

TEST(RegistryValue, TextAndDwordAreStoredAsWindowsStoresThem) {
    // Text is stored as REG_SZ with its terminating zero, and a dword as 4 little-endian bytes.
    // asText refuses an inner zero or another value type, asDword refuses data that is not 4
    // bytes, and empty REG_SZ data reads as empty text.
    EXPECT_EQ(RegistryValue::text("ab"), (RegistryValue{kRegSz, std::string("ab\0", 3)}));
    EXPECT_EQ(RegistryValue::dword(0x03C00000), (RegistryValue{kRegDword, std::string("\0\0\xC0\x03", 4)}));
    EXPECT_EQ(RegistryValue::dword(0x03C00000).asDword(), 0x03C00000u);
    EXPECT_EQ(RegistryValue::text("ab").asText(), "ab");
    EXPECT_EQ((RegistryValue{kRegSz, ""}).asText(), "");
    EXPECT_EQ((RegistryValue{kRegSz, std::string("a\0b", 3)}).asText(), std::nullopt);
    EXPECT_EQ((RegistryValue{2, "a"}).asText(), std::nullopt);
    EXPECT_EQ((RegistryValue{kRegDword, "abc"}).asDword(), std::nullopt);
}

TEST(RegistryRestore, RecordBeforeWriteKeepsTheOldValueAndTheOutermostMissingKey) {
    FakeRegistry reg = someoneElsesMachine();
    // A value that is replaced keeps its old data in the record, and no key is created.
    RestoreRecord replaced = recordBeforeWrite(reg, cr, ".pdfl", "", RegistryValue::text("Locked_PDF_File"));
    EXPECT_EQ(replaced.oldValue, RegistryValue::text("OtherApp.Document"));
    EXPECT_EQ(replaced.createdKey, std::nullopt);

    RestoreRecord fresh =
        recordBeforeWrite(reg, cr, "Locked_PDF_File\\shell\\open\\command", "", RegistryValue::text("x"));
    EXPECT_EQ(fresh.oldValue, std::nullopt);
    EXPECT_EQ(fresh.createdKey, "Locked_PDF_File");

    // Once the type key exists, the next missing level, DefaultIcon, is the one recorded. A key
    // that exists but has no value yields neither an old value nor a created key.
    reg.createKey(cr, "Locked_PDF_File");
    RestoreRecord deeper = recordBeforeWrite(reg, cr, "Locked_PDF_File\\DefaultIcon", "", RegistryValue::text("x"));
    EXPECT_EQ(deeper.createdKey, "Locked_PDF_File\\DefaultIcon");
    RestoreRecord noValue = recordBeforeWrite(reg, cr, "Locked_PDF_File", "", RegistryValue::text("x"));
    EXPECT_EQ(noValue.oldValue, std::nullopt);
    EXPECT_EQ(noValue.createdKey, std::nullopt);
}

TEST(RegistryRestore, RecordsAreStoredInWriteOrderAndReadBack) {
    FakeRegistry reg = someoneElsesMachine();
    // The fields are, in order, root, key, name, new value, old value and created key.
    RestoreRecord a{cu, policy, "NoDrives", RegistryValue::dword(0x03C00000), RegistryValue::dword(4), std::nullopt};
    RestoreRecord b{cr,           "Locked_PDF_File\\DefaultIcon",
                    "",           RegistryValue::text(folder + "Fileoperation.DLL,4"),
                    std::nullopt, "Locked_PDF_File"};
    EXPECT_EQ(appendRestoreRecord(reg, a), "000");
    EXPECT_EQ(appendRestoreRecord(reg, b), "001");
    // The root is stored as a dword: 0 for CurrentUser and 1 for ClassesRoot, as the two records
    // show. An absent old value or created key is not stored at all.
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\000", "Root"), RegistryValue::dword(0));
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\000", "Old"), RegistryValue::dword(4));
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\001", "Root"), RegistryValue::dword(1));
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\001", "Name"), RegistryValue::text(""));
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\001", "Old"), std::nullopt);
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\001", "CreatedKey"), RegistryValue::text("Locked_PDF_File"));
    EXPECT_EQ(reg.readValue(cu, restoreKey + "\\000", "CreatedKey"), std::nullopt);
    EXPECT_EQ(readRestoreRecords(reg), (std::vector<RestoreRecord>{a, b}));
}

TEST(RegistryRestore, RecordNumbersGoOnPastOldRecordsAndPastOneThousand) {
    // Numbering goes on after the highest numeric subkey (998 gives 999) and passes over "stray".
    // Names are padded to three digits but grow beyond that, so 1000 follows 999.
    FakeRegistry reg;
    reg.createKey(cu, restoreKey + "\\998");
    reg.createKey(cu, restoreKey + "\\stray");
    RestoreRecord r{cu, policy, "NoDrives", RegistryValue::dword(1), std::nullopt, std::nullopt};
    EXPECT_EQ(appendRestoreRecord(reg, r), "999");
    EXPECT_EQ(appendRestoreRecord(reg, r), "1000");
    EXPECT_EQ(recordName(7), "007");
}

TEST(RegistryRestore, AnInstallAndItsRestoreLeaveTheMachineAsItWas) {
    FakeRegistry reg = someoneElsesMachine();
    setupWritesEverything(reg, folder);
    ASSERT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("Locked_PDF_File"));
    std::vector<RestoreRecord> records = readRestoreRecords(reg);
    // One NoDrives record plus the file-type writes, counted as 13 × 4 − 1 since each type gives
    // three or four writes.
    EXPECT_EQ(records.size(), 1u + 13 * 4 - 1);

    // The return value is the number of records that failed to restore.
    EXPECT_EQ(restoreFromRecords(reg, records), 0);

    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("OtherApp.Document"));
    EXPECT_EQ(reg.readValue(cr, ".pdfl", "Content Type"), RegistryValue::text("application/x-other"));
    EXPECT_EQ(reg.readValue(cu, policy, "NoDrives"), RegistryValue::dword(4));
    EXPECT_EQ(reg.readValue(cu, policy, "NoRun"), RegistryValue::dword(0));
    for (const FileType& t : fileTypes()) {
        EXPECT_FALSE(reg.keyExists(cr, t.typeKey)) << t.typeKey;
        // .pdfl existed before setup, so its key stays with the other program's values. Every
        // other extension key was created by setup and must be gone.
        if (std::string(t.extension) != ".pdfl") {
            EXPECT_FALSE(reg.keyExists(cr, t.extension)) << t.extension;
        }
    }
    EXPECT_EQ(reg.readValue(cr, "txtfile", ""), RegistryValue::text("Text Document"));
}

TEST(RegistryRestore, NoDrivesThatDidNotExistIsNotRecordedAndStays) {
    // Setup records NoDrives only where it existed; where it did not, the value stays.
    FakeRegistry reg;
    // Written directly, this value leaves no record behind.
    reg.writeValue(cu, policy, "NoDrives", RegistryValue::dword(0x03C00000));
    for (const FileType& t : fileTypes()) setupWritesFileType(reg, t, folder);
    EXPECT_EQ(restoreFromRecords(reg, readRestoreRecords(reg)), 0);
    EXPECT_EQ(reg.readValue(cu, policy, "NoDrives"), RegistryValue::dword(0x03C00000));
}

// A value is put back only if it still holds the data the record says setup wrote; anything the
// user changed since is left alone.
TEST(RegistryRestore, ValuesChangedSinceTheInstallAreLeftAlone) {
    FakeRegistry reg = someoneElsesMachine();
    setupWritesEverything(reg, folder);
    // Afterwards the user points .pdfe elsewhere, changes the PDF icon and NoDrives.
    reg.writeValue(cr, ".pdfe", "", RegistryValue::text("Mine.pdfe"));
    reg.writeValue(cr, "Locked_PDF_File\\DefaultIcon", "", RegistryValue::text("C:\\icons\\pdf.ico"));
    reg.writeValue(cu, policy, "NoDrives", RegistryValue::dword(0));

    EXPECT_EQ(restoreFromRecords(reg, readRestoreRecords(reg)), 0);

    EXPECT_EQ(reg.readValue(cr, ".pdfe", ""), RegistryValue::text("Mine.pdfe"));
    EXPECT_EQ(reg.readValue(cu, policy, "NoDrives"), RegistryValue::dword(0));
    // The changed icon keeps its key; the values around it that still held setup's data go.
    EXPECT_EQ(reg.readValue(cr, "Locked_PDF_File\\DefaultIcon", ""), RegistryValue::text("C:\\icons\\pdf.ico"));
    EXPECT_EQ(reg.readValue(cr, "Locked_PDF_File", ""), std::nullopt);
    EXPECT_EQ(reg.readValue(cr, "Locked_PDF_File\\shell\\open\\command", ""), std::nullopt);
    // Only the user's icon value is left under the created key, so that key is kept rather than
    // deleted with the user's value in it.
    EXPECT_EQ(reg.valuesInTree(cr, "Locked_PDF_File"), 1);
    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("OtherApp.Document"));
}

TEST(RegistryRestore, AValueAddedInACreatedKeyKeepsThatKey) {
    FakeRegistry reg;
    setupWritesFileType(reg, pdfl(), folder);
    // This is written by hand after setup, so it has no record and keeps the created type key
    // alive. .pdfl did not exist on this blank machine, so its key goes.
    reg.writeValue(cr, "Locked_PDF_File\\shell\\edit\\command", "", RegistryValue::text("editor \"%1\""));
    EXPECT_EQ(restoreFromRecords(reg, readRestoreRecords(reg)), 0);
    EXPECT_TRUE(reg.keyExists(cr, "Locked_PDF_File"));
    EXPECT_EQ(reg.valuesInTree(cr, "Locked_PDF_File"), 1);
    EXPECT_FALSE(reg.keyExists(cr, ".pdfl"));
}

// The second install's records hold the first install's data as their old values. Together the two
// sets lead back to what the machine held before either install.
TEST(RegistryRestore, AReinstallIntoAnotherFolderChainsBackToTheFirstOldValues) {
    FakeRegistry reg = someoneElsesMachine();
    setupWritesEverything(reg, folder);
    setupWritesEverything(reg, "D:\\Other\\Karvelo\\");
    EXPECT_EQ(restoreFromRecords(reg, readRestoreRecords(reg)), 0);
    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("OtherApp.Document"));
    EXPECT_EQ(reg.readValue(cu, policy, "NoDrives"), RegistryValue::dword(4));
    EXPECT_FALSE(reg.keyExists(cr, "Locked_PDF_File"));
    EXPECT_FALSE(reg.keyExists(cr, ".docl"));
}

TEST(RegistryRestore, AFailingRecordIsCountedAndTheOthersStillRestore) {
    FakeRegistry reg = someoneElsesMachine();
    setupWritesEverything(reg, folder);
    // A failed write on .pdfl counts once, and the remaining records, NoDrives and the created
    // keys among them, are still restored.
    reg.readOnlyKeys.insert({cr, ".pdfl"});
    EXPECT_EQ(restoreFromRecords(reg, readRestoreRecords(reg)), 1);
    EXPECT_EQ(reg.readValue(cr, ".pdfl", ""), RegistryValue::text("Locked_PDF_File"));
    EXPECT_EQ(reg.readValue(cu, policy, "NoDrives"), RegistryValue::dword(4));
    EXPECT_FALSE(reg.keyExists(cr, "Locked_PDF_File"));
}

// A record stored by hand, value by value, so single values can be spoilt.
struct StoredRecord {
    // An empty optional means that value is not stored at all. The defaults describe a record for
    // txtfile under root 1.
    std::string subkey = "000";
    std::optional<RegistryValue> root = RegistryValue::dword(1);
    std::optional<RegistryValue> key = RegistryValue::text("txtfile");
    std::optional<RegistryValue> name = RegistryValue::text("");
    std::optional<RegistryValue> newValue = RegistryValue::text("Text Document");
    std::optional<RegistryValue> oldValue;
    std::optional<RegistryValue> createdKey;

    // Only the values present are written, so a record can be stored with any field missing.
    void store(FakeRegistry& reg) const {
        const std::string k = restoreKey + "\\" + subkey;
        reg.createKey(cu, k);
        auto put = [&](const char* n, const std::optional<RegistryValue>& v) {
            if (v) reg.writeValue(cu, k, n, *v);
        };
        put("Root", root);
        put("Key", key);
        put("Name", name);
        put("New", newValue);
        put("Old", oldValue);
        put("CreatedKey", createdKey);
    }
};

TEST(RegistryRestore, TamperedRecordsAreIgnored) {
    // This is one byte over the largest value a stored record may hold.
    const std::string huge(kMaxRecordValueBytes + 1, 'x');
    struct Case {
        const char* what;
        std::function<void(StoredRecord&)> spoil;
    };
    // Each case starts from a well-formed record for ".pdfl" whose restore would delete
    // its value, then spoils it; the value must survive.
    const Case cases[] = {
        {"nothing wrong (control)", [](StoredRecord&) {}},
        {"root 2", [](StoredRecord& r) { r.root = RegistryValue::dword(2); }},
        {"root as text", [](StoredRecord& r) { r.root = RegistryValue::text("1"); }},
        {"root of 8 bytes",
         [](StoredRecord& r) {
             r.root = RegistryValue{11, std::string(8, '\0')};
         }},
        {"no root", [](StoredRecord& r) { r.root.reset(); }},
        {"no key", [](StoredRecord& r) { r.key.reset(); }},
        {"no name", [](StoredRecord& r) { r.name.reset(); }},
        {"no new", [](StoredRecord& r) { r.newValue.reset(); }},
        {"key outside the table", [](StoredRecord& r) { r.key = RegistryValue::text("txtfile"); }},
        {"key with a trailing backslash", [](StoredRecord& r) { r.key = RegistryValue::text(".pdfl\\"); }},
        {"key as binary",
         [](StoredRecord& r) {
             r.key = RegistryValue{3, ".pdfl"};
         }},
        {"key with a zero inside",
         [](StoredRecord& r) {
             r.key = RegistryValue{kRegSz, std::string(".pdfl\0x", 7)};
         }},
        {"file type under HKCU", [](StoredRecord& r) { r.root = RegistryValue::dword(0); }},
        {"named value of a file type", [](StoredRecord& r) { r.name = RegistryValue::text("Content Type"); }},
        {"new value of the wrong type", [](StoredRecord& r) { r.newValue = RegistryValue::dword(1); }},
        {"huge new value", [&](StoredRecord& r) { r.newValue = RegistryValue::text(huge); }},
        {"huge old value", [&](StoredRecord& r) { r.oldValue = RegistryValue::text(huge); }},
        {"created key off the path", [](StoredRecord& r) { r.createdKey = RegistryValue::text("txtfile"); }},
        {"created key as a number", [](StoredRecord& r) { r.createdKey = RegistryValue::dword(0); }},
        {"subkey name not a number", [](StoredRecord& r) { r.subkey = "abc"; }},
        {"subkey name not canonical", [](StoredRecord& r) { r.subkey = "0000"; }},
        {"subkey name too short", [](StoredRecord& r) { r.subkey = "7"; }},
        {"subkey name negative", [](StoredRecord& r) { r.subkey = "-01"; }},
    };
    // Each case gets a fresh machine. The unspoilt record names .pdfl with no old value and no
    // created key, so restoring it deletes the value. The txtfile check shows that no spoilt
    // record reaches that value either.
    for (const Case& c : cases) {
        FakeRegistry reg = someoneElsesMachine();
        reg.writeValue(cr, "txtfile", "", RegistryValue::text("Text Document"));
        reg.writeValue(cr, ".pdfl", "", RegistryValue::text("Locked_PDF_File"));
        StoredRecord record;
        record.key = RegistryValue::text(".pdfl");
        record.newValue = RegistryValue::text("Locked_PDF_File");
        c.spoil(record);
        record.store(reg);
        // The control case is found by the prefix of its name, so it must stay first and keep that
        // wording.
        const bool control = std::string(c.what).starts_with("nothing");
        EXPECT_EQ(readRestoreRecords(reg).size(), control ? 1u : 0u) << c.what;
        // Restore runs even when no records were read, so the checks below also cover an empty
        // list.
        restoreFromRecords(reg, readRestoreRecords(reg));
        EXPECT_EQ(reg.readValue(cr, ".pdfl", ""),
                  control ? std::nullopt : std::optional(RegistryValue::text("Locked_PDF_File")))
            << c.what;
        EXPECT_EQ(reg.readValue(cr, "txtfile", ""), RegistryValue::text("Text Document")) << c.what;
    }
}

TEST(RegistryRestore, PolicyRecordsNameNoDrivesAndAKeyNoHigherThanPolicies) {
    // policies is the key one level above the policy key.
    const std::string policies = policy.substr(0, policy.rfind('\\'));
    struct Case {
        RestoreRecord record;
        bool accepted;
    };
    const auto dword = RegistryValue::dword(0x03C00000);
    // A policy record is accepted only under CurrentUser, at the policy key, for a dword named
    // NoDrives in any letter case. Its created key may be the policy key or its parent, but
    // nothing higher. Every other name, value type, root or key is refused, the restore key itself
    // included.
    const Case cases[] = {
        {{cu, policy, "NoDrives", dword, RegistryValue::dword(4), std::nullopt}, true},
        {{cu, policy, "nodrives", dword, std::nullopt, policy}, true},
        {{cu, policy, "NoDrives", dword, std::nullopt, policies}, true},
        {{cu, policy, "NoDrives", dword, std::nullopt, "SOFTWARE"}, false},
        {{cu, policy, "NoDrives", dword, std::nullopt, "SOFTWARE\\Microsoft"}, false},
        {{cu, policy, "NoRun", dword, std::nullopt, std::nullopt}, false},
        {{cu, policy, "NoDrives", RegistryValue::text("x"), std::nullopt, std::nullopt}, false},
        {{cr, policy, "NoDrives", dword, std::nullopt, std::nullopt}, false},
        {{cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "NoDrives", dword, std::nullopt, std::nullopt},
         false},
        {{cu, std::string(kRestoreKeyPath), "", RegistryValue::text("x"), std::nullopt, std::nullopt}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAcceptableRecord(c.record), c.accepted)
            << c.record.key << " " << c.record.name << " " << c.record.createdKey.value_or("-");
}

TEST(RegistryRestore, RestoreSkipsUnacceptableRecordsHandedToIt) {
    // The bad record is handed over directly, not read from the registry, so only restore's own
    // check can stop it.
    FakeRegistry reg;
    reg.writeValue(cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Tool", RegistryValue::text("t.exe"));
    RestoreRecord bad{cu,           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                      "Tool",       RegistryValue::text("t.exe"),
                      std::nullopt, "SOFTWARE"};
    // The skipped record is not counted as a failure, and the Run value it names is untouched.
    EXPECT_EQ(restoreFromRecords(reg, {bad}), 0);
    EXPECT_EQ(reg.readValue(cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Tool"),
              RegistryValue::text("t.exe"));
}

}  // namespace
}  // namespace karvelo
