/*
 * Integration tests that run runInstall against the real Windows platform. A RecordingPlatform
 * wraps it to record the messages shown and to carry the administrator flag, and a HeadlessWizard
 * stands in for the pages. The WindowsInstall fixture clears the test's Start menu group, desktop
 * shortcut and Documents fallback folder before and after each test; expectInstalled checks files,
 * shortcuts, log and registry after a complete install. Subclasses of RecordingPlatform delay or
 * fail single calls, and SmallDrive fills a small real drive with a ballast file so writes run out
 * of space at chosen points.
 */
#include "platform/Win32RegistryAccess.h"
#include "setup/engine/install_state.h"
#include "setup/engine/registry_entries.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/payload/payload_manifest.h"
#include "tests/native/engine/expected_install_log.h"
#include "ui/UniqueHandle.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace setup::testing {
namespace {

const std::string uninstallKey = UninstallKeyPath;
// SetUp puts the shortcuts under this group, which is removed before and after each test, so
// nothing lands in the user's own Start menu group.
const std::string testGroup = "Karvelo Engine Test";

class WindowsInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop falls back to the desktop directory when desktopFolder gives nothing. The
        // fallback is the Documents folder that a user without administrator rights is moved to
        // after a failure.
        programs = real.specialFolderPath(CsidlPrograms);
        desktop = real.desktopFolder();
        if (desktop.empty()) desktop = real.specialFolderPath(CsidlDesktopDirectory);
        fallback = real.specialFolderPath(CsidlPersonal) + "\\Halcyra Soft";
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(desktop.empty());
        // Cleaning up first as well as in TearDown keeps shortcuts or a fallback folder left by an
        // aborted run from changing the results.
        removeInstallTraces(programs + "\\" + testGroup, desktop + "\\Karvelo.lnk");
        removeTree(fallback);
        state.startMenuGroup = testGroup + "\\Karvelo";
    }
    void TearDown() override {
        removeInstallTraces(programs + "\\" + testGroup, desktop + "\\Karvelo.lnk");
        removeTree(fallback);
    }
    // Installs into <destination>\Karvelo\ and returns that folder.
    std::string install(const std::string& destination) {
        // The outcome of runInstall is not returned; callers read state, messages and pages
        // instead. The returned folder is built the same way whether or not the install succeeded:
        // "C:\T\Mine" gives "C:\T\Mine\Karvelo\".
        state.destinationText = state.confirmedDestination = destination;
        runInstall(state, platform, wizard);
        return withTrailingBackslash(destination) + "Karvelo\\";
    }
    void expectInstalled(const std::string& folder, bool admin);
    // Makes the folder and holds the program file in it open without sharing, as another
    // program would; the handle is invalid when either fails.
    ui::UniqueFile holdProgramFile(const std::string& folder) {
        if (!real.forceDirectories(folder)) return {};
        // Share mode 0 with CREATE_ALWAYS makes every other open of the file fail until this
        // handle closes; the folder stays behind as one that existed before the install.
        return ui::UniqueFile(::CreateFileA((folder + "Karvelo.exe").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, 0, nullptr));
    }

    Win32SetupPlatform real;
    // Tests set admin on this wrapper and read informs from it; real is used directly for
    // arranging and checking.
    RecordingPlatform platform{real};
    HeadlessWizard wizard;
    InstallState state;
    // Each test gets a fresh temporary folder as the base of its destinations.
    TempFolder temp;
    std::string programs, desktop, fallback;
};

void expectString(HKEY root, const std::string& key, const std::string& name, const std::string& text) {
    const auto v = readRegistryValue(root, key, name);
    // An ASSERT here only leaves this helper, so the caller's later checks still run.
    ASSERT_TRUE(v) << key << " [" << name << "] missing";
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ)) << key << " [" << name << "]";
    EXPECT_EQ(v->text, text) << key << " [" << name << "]";
}

// Windows keeps a web address given to SetPath as it is; Wine takes it for a path
// relative to the current folder ("T:\...\http:\www.halcyrasoft.com\karvelo\").
bool sameLinkTarget(const std::string& actual, const std::string& expected) {
    if (actual == expected || !expected.starts_with("http://")) return actual == expected;
    std::string asPath = "http:" + expected.substr(6);
    for (char& c : asPath)
        if (c == '/') c = '\\';
    return actual.ends_with("\\" + asPath);
}

void WindowsInstall::expectInstalled(const std::string& folder, bool admin) {
    EXPECT_EQ(wizard.pages.back(), WizardPage::Finish);
    // The progress bar runs from 1 to 4, one step per payload file, and must end full.
    EXPECT_EQ(wizard.minimum, 1);
    EXPECT_EQ(wizard.maximum, 4);
    EXPECT_EQ(wizard.position, 4);
    // The file line still shows the last payload file written.
    EXPECT_EQ(wizard.currentFileLine, folder + "Fileoperation.DLL");
    EXPECT_EQ(state.installFolder, folder);
    EXPECT_TRUE(platform.informs.empty());

    // Payload byte for byte against the files it was made from.
    EXPECT_EQ(readFile(folder + "Help.CHM"), readFile(KARVELO_FIXTURES "\\Help.CHM"));
    EXPECT_EQ(readFile(folder + "Karvelo.exe"), readFile(KARVELO_BINARY_FIXTURE));
    EXPECT_EQ(readFile(folder + "unin00000.exe"), readFile(KARVELO_FIXTURES "\\unin00000.exe"));
    EXPECT_EQ(readFile(folder + "Fileoperation.DLL"), readFile(KARVELO_FIXTURES "\\Fileoperation.DLL"));
    EXPECT_TRUE(folderExists(folder + "Data"));
    EXPECT_TRUE(folderExists(folder + "Cache"));

    const std::string menu = programs + "\\" + testGroup + "\\Karvelo\\";
    // The log on disk is compared line by line, with CRLF endings, against the log expected for
    // this folder, desktop shortcut and menu folder.
    EXPECT_EQ(crlfLines(readFile(folder + "Uninstall.txt")), fullInstallLog(folder, desktop + "\\Karvelo.lnk", menu));

    struct Link {
        std::string path, target, workingFolder;
    } links[] = {
        {desktop + "\\Karvelo.lnk", folder + "Karvelo.exe", folder},
        {menu + "Karvelo.lnk", folder + "Karvelo.exe", folder},
        {menu + "Help.lnk", folder + "Help.CHM", folder},
        {menu + "Uninstall.lnk", folder + "unin00000.exe", folder},
        {menu + "Karvelo on the web.lnk", "http://www.halcyrasoft.com/karvelo/", "http:"},
        {menu + "Buy Karvelo on online.lnk", "http://www.halcyrasoft.com/karvelo/buy.html", "http:"},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.path);
        ASSERT_TRUE(fileExists(l.path));
        const LinkInfo info = readShellLink(l.path);
        EXPECT_PRED2(sameLinkTarget, info.target, l.target);
        EXPECT_EQ(info.workingFolder, l.workingFolder);
        EXPECT_EQ(info.arguments, "");
        EXPECT_EQ(info.description, "");
    }
    EXPECT_FALSE(fileExists(desktop + "\\Karvelo")) << "renamed to .lnk";

    // The expected uninstall values come from the same list the engine writes; the two values that
    // carry the folder are checked separately with explicit quoting.
    for (const RegistryWrite& w : uninstallEntryWrites(folder))
        expectString(HKEY_CURRENT_USER, w.keyPath, w.valueName, w.text);
    expectString(HKEY_CURRENT_USER, uninstallKey, "UninstallString", "\"" + folder + "unin00000.exe\"");
    expectString(HKEY_CURRENT_USER, uninstallKey, "InstallLocation", folder);

    const auto noDrives = readRegistryValue(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives");
    const std::string program = "\"" + folder + "Karvelo.exe\" \"%1\"";
    // Without administrator rights, neither the drive policy nor any file-type key may appear.
    if (!admin) {
        EXPECT_FALSE(noDrives);
        EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, ".docl"));
        EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Karvelo_BackupFile"));
        return;
    }
    ASSERT_TRUE(noDrives);
    EXPECT_EQ(noDrives->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(noDrives->number, 0x03C00000u);
    int commands = 0;
    // Only string writes are checked, each as the default value of its key. Twelve of them are
    // open commands, and each must start the installed program with the quoted "%1".
    for (const RegistryWrite& w : administratorWrites(folder)) {
        if (w.kind != RegistryKind::String) continue;
        expectString(HKEY_CLASSES_ROOT, w.keyPath, "", w.text);
        if (w.keyPath.ends_with("\\shell\\open\\command")) {
            EXPECT_EQ(w.text, program);
            ++commands;
        }
    }
    EXPECT_EQ(commands, 12);
    // DefaultIcon takes the usual "file,index" form: icon 4 inside the installed DLL.
    expectString(HKEY_CLASSES_ROOT, "Locked_PDF_File\\DefaultIcon", "", folder + "Fileoperation.DLL,4");
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Karvelo_BackupFile\\shell"));
}

TEST_F(WindowsInstall, AdministratorInstallsEverythingAndInstallsAgain) {
    const std::string folder = install(temp.path() + "\\Program Files\\Halcyra Soft");
    expectInstalled(folder, true);

    // Again into the same place: folders reused, everything overwritten.
    std::string changed = "changed by the user";
    // The user's change to the program file must be overwritten: expectInstalled compares it byte
    // for byte with the fixture again.
    real.writeFile(folder + "Karvelo.exe", std::as_bytes(std::span(changed.data(), changed.size())));
    // The wizard is reset so that the second run's pages and progress are checked on their own.
    wizard = {};
    // The trailing backslash must lead to the same folder as the first install.
    install(temp.path() + "\\Program Files\\Halcyra Soft\\");
    expectInstalled(folder, true);
}

TEST_F(WindowsInstall, NonAdministratorWritesOnlyTheUninstallEntry) {
    platform.admin = false;
    expectInstalled(install(temp.path() + "\\Mine"), false);
}

TEST_F(WindowsInstall, DestinationThatCannotBeCreated) {
    // A file where a folder should be: nothing can be created below it.
    const std::string blocked = temp.path() + "\\blocked";
    // An empty file where the folder should be makes every folder creation below it fail.
    real.writeFile(blocked, {});
    for (bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "administrator" : "user");
        platform.admin = admin;
        // Messages pile up on the platform, so each pass starts from an empty list.
        platform.informs.clear();
        wizard = {};
        install(blocked + "\\Halcyra Soft");
        EXPECT_EQ(platform.informs, std::vector<std::string>{CreateFolderFailedMessage});
        EXPECT_EQ(wizard.pages, std::vector<WizardPage>{WizardPage::Destination});
        // An administrator keeps the typed destination; a user is offered the Documents fallback
        // instead, but that folder is not created.
        EXPECT_EQ(state.destinationText, admin ? blocked + "\\Halcyra Soft" : fallback);
        EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));
    }
    EXPECT_FALSE(folderExists(fallback)) << "the user only gets the proposal";
}

TEST_F(WindowsInstall, ProgramFileHeldForGoodTakesTheFailurePathNamingIt) {
    const std::string destination = temp.path() + "\\Locked";
    const std::string folder = destination + "\\Karvelo\\";
    // Another program holds the file open without sharing for the whole install.
    ui::UniqueFile held = holdProgramFile(folder);
    ASSERT_TRUE(held);

    platform.admin = true;
    install(destination);
    // The handle stays open for the whole install, so the failure path must report this file once
    // and send the wizard back from Installing to Destination.
    ASSERT_EQ(platform.informs.size(), 1u);
    EXPECT_TRUE(platform.informs[0].starts_with("An installation error has occurred.\rThe file \"" + folder +
                                                "Karvelo.exe\" is in use by another program.\r"))
        << platform.informs[0];
    EXPECT_EQ(wizard.pages, (std::vector<WizardPage>{WizardPage::Installing, WizardPage::Destination}));
    EXPECT_EQ(state.destinationText, fallback);
    EXPECT_EQ(wizard.destinationField, fallback);
    // Files and folders made before the failure are removed, while the folder itself stays because
    // holdProgramFile created it first.
    EXPECT_FALSE(fileExists(folder + "Help.CHM")) << "the file written before is taken back";
    EXPECT_FALSE(folderExists(folder + "Data"));
    EXPECT_TRUE(folderExists(folder)) << "the folder was there before";
    EXPECT_FALSE(fileExists(folder + "unin00000.exe"));
    EXPECT_FALSE(fileExists(folder + "Uninstall.txt"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));

    // A user is moved to the Documents folder silently and the install completes there.
    platform.admin = false;
    platform.informs.clear();
    wizard = {};
    install(destination);
    EXPECT_EQ(wizard.pages,
              (std::vector<WizardPage>{WizardPage::Installing, WizardPage::Installing, WizardPage::Finish}));
    EXPECT_EQ(state.confirmedDestination, fallback);
    expectInstalled(fallback + "\\Karvelo\\", false);
}

TEST_F(WindowsInstall, BuiltPayloadMatchesItsChecksums) { EXPECT_TRUE(payloadIntact(productManifest(), real)); }

// Signals when the write of one file starts, so a test can let go of it afterwards.
class WriteWatch : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    std::string watched;
    // A manual-reset event stays signalled, so the scanner thread sees the first attempt however
    // late it starts waiting, and repeated attempts do no harm.
    ui::UniqueKernelHandle started{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    void writeFile(const std::string& path, std::span<const std::byte> bytes) override {
        // The signal comes before the write is forwarded, so it marks the start of the first try,
        // not its end.
        if (path == watched) ::SetEvent(started.get());
        RecordingPlatform::writeFile(path, bytes);
    }
};

TEST_F(WindowsInstall, FileHeldForAMomentIsWaitedFor) {
    const std::string destination = temp.path() + "\\Briefly";
    const std::string folder = destination + "\\Karvelo\\";
    ui::UniqueFile held = holdProgramFile(folder);
    ASSERT_TRUE(held);
    WriteWatch watch(real);
    watch.watched = folder + "Karvelo.exe";
    // Like a virus scanner: lets go 300 ms after setup first tries the file.
    std::thread scanner([&] {
        ::WaitForSingleObject(watch.started.get(), INFINITE);
        ::Sleep(300);
        // Closing the handle from this thread lets setup's later retries succeed; the test expects
        // no message, so setup must keep trying for at least 300 ms.
        held.reset();
    });
    state.destinationText = state.confirmedDestination = destination;
    const InstallOutcome outcome = runInstall(state, watch, wizard);
    // Joining before the checks keeps held alive while the thread can still reset it.
    scanner.join();
    EXPECT_EQ(outcome, InstallOutcome::Installed);
    EXPECT_TRUE(watch.informs.empty());
    EXPECT_EQ(readFile(folder + "Karvelo.exe"), readFile(KARVELO_BINARY_FIXTURE));
}

TEST_F(WindowsInstall, MissingPayloadResourceIsADamagedSetupAndLeavesNothing) {
    PayloadManifest five = productManifest();
    five.push_back("Extra.bin");  // no resource "a5" in this program
    state.destinationText = state.confirmedDestination = temp.path() + "\\Five";
    // The extra manifest entry has no resource, so the payload counts as damaged: the wizard
    // returns to Ready and the typed destination is kept.
    EXPECT_EQ(runInstall(state, platform, wizard, five), InstallOutcome::DamagedSetup);
    EXPECT_EQ(platform.informs, std::vector<std::string>{DamagedSetupMessage});
    EXPECT_EQ(wizard.pages.back(), WizardPage::Ready);
    EXPECT_EQ(state.destinationText, temp.path() + "\\Five");
    EXPECT_FALSE(folderExists(temp.path() + "\\Five")) << "every file and folder the attempt made is taken back";
}

// Fails one registry key's writes, as a key the user may not change would.
class RefusingKey : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    std::string refused;
    void registryWriteString(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& text) override {
        // The thrown error stands for a failed registry write; every other key passes through to
        // the recording platform.
        if (key == refused) throw SetupError("Failed to set data for '" + name + "'");
        RecordingPlatform::registryWriteString(root, key, name, text);
    }
};

TEST_F(WindowsInstall, AnotherProgramsAssociationIsRecordedAndGivenBackByRollback) {
    // Another program owns ".pdfl".
    real.registryWriteString(RegistryRoot::ClassesRoot, ".pdfl", "", "OtherReader.Document");
    const std::string destination = temp.path() + "\\Registry";

    // A failure at the very last value: everything written is given back.
    RefusingKey refusing(real);
    refusing.admin = true;
    refusing.refused = "Karvelo_BackupFile\\DefaultIcon";
    state.destinationText = state.confirmedDestination = destination;
    // The failure at the last value comes after the files, shortcuts and other registry values
    // were written, so every one of them must be undone.
    EXPECT_EQ(runInstall(state, refusing, wizard), InstallOutcome::Failed);
    ASSERT_EQ(refusing.informs.size(), 1u);
    EXPECT_TRUE(refusing.informs[0].ends_with(TakenBackLine)) << refusing.informs[0];
    expectString(HKEY_CLASSES_ROOT, ".pdfl", "", "OtherReader.Document");
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, ".docl"));
    EXPECT_FALSE(registryKeyExists(HKEY_CLASSES_ROOT, "Locked_PDF_File"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey)) << "with its restore records";
    EXPECT_FALSE(readRegistryValue(HKEY_CURRENT_USER, ExplorerPolicyKeyPath, "NoDrives"));
    EXPECT_FALSE(folderExists(destination));

    // A complete install keeps a record of it under the uninstall key.
    platform.admin = true;
    // This run goes through the fixture's plain platform, with no refused key, so the install
    // completes.
    const std::string folder = install(destination);
    expectString(HKEY_CLASSES_ROOT, ".pdfl", "", "Locked_PDF_File");
    karvelo::Win32RegistryAccess registry;
    const auto records = karvelo::readRestoreRecords(registry);
    EXPECT_EQ(records.size(), 51u) << "every file-type value; no NoDrives record, as there was none";
    const auto pdfl = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.key == ".pdfl"; });
    ASSERT_NE(pdfl, records.end());
    EXPECT_EQ(pdfl->oldValue, setup::RegistryValue::text("OtherReader.Document"));
    EXPECT_EQ(pdfl->newValue, setup::RegistryValue::text("Locked_PDF_File"));
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, ".pdfl");
}

// On a drive that really runs out of space (with-drive.sh small maps a small tmpfs
// as S: and names it in KARVELO_SMALL_DRIVE).
class SmallDrive : public WindowsInstall {
protected:
    void SetUp() override {
        // Without the variable the test is skipped. root then stays empty, and TearDown, which
        // gtest still calls, returns before touching any path.
        const char* drive = std::getenv("KARVELO_SMALL_DRIVE");
        if (!drive) GTEST_SKIP() << "runs under tests/win32/support/with-drive.sh small";
        root = std::string(drive) + "\\";
        WindowsInstall::SetUp();
        // The small-drive tests install as administrator, so the registry writes are reached too.
        platform.admin = true;
    }
    void TearDown() override {
        if (root.empty()) return;
        removeTree(root + "Apps");
        ::DeleteFileA(ballast().c_str());
        WindowsInstall::TearDown();
    }
    std::string ballast() const { return root + "ballast.bin"; }
    std::uint64_t freeBytes() const {
        ULARGE_INTEGER available{};
        ::GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr);
        // If the query fails, the value stays 0.
        return available.QuadPart;
    }
    // Fills the drive until `left` bytes remain free.
    void leaveFree(std::uint64_t left) {
        // The ballast file is written without sharing and closed when this helper returns.
        ui::UniqueFile file(::CreateFileA(ballast().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        const std::string chunk(4096, 'b');
        // Free space falls in 4096-byte steps, so the exact check below can only pass when left is
        // reachable that way. For example, 1,056,768 bytes free and left 8192 takes 256 chunks.
        while (freeBytes() > left) {
            DWORD written = 0;
            ASSERT_TRUE(::WriteFile(file.get(), chunk.data(), 4096, &written, nullptr));
        }
        ASSERT_EQ(freeBytes(), left);
    }
    // The folder holds nothing but the ballast afterwards.
    void expectOnlyBallast() {
        WIN32_FIND_DATAA found;
        std::vector<std::string> names;
        ui::UniqueFind find(::FindFirstFileA((root + "*").c_str(), &found));
        // Names starting with a dot are skipped, which leaves out "." and "..".
        if (find) do
                if (found.cFileName[0] != '.') names.push_back(found.cFileName);
            while (::FindNextFileA(find.get(), &found));
        EXPECT_EQ(names, std::vector<std::string>{"ballast.bin"});
    }
    std::string root;
};

// Rounds a file's size up to whole 4096-byte units: 5000 gives 8192, 4096 gives 4096 and 0 gives
// 0.
std::uint64_t pagesOf(const std::string& path) { return (readFile(path).size() + 4095) / 4096 * 4096; }

TEST_F(SmallDrive, AWriteThatRunsOutOfSpaceLeavesNoPartialFile) {
    // 8192 free bytes cannot hold 40000, so both ways of writing must fail with DiskFull naming
    // the path, leave no file and hand every byte back.
    leaveFree(8192);
    const std::string big(40000, 'x');
    for (bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "saveLines" : "writeFile");
        const std::string path = root + "big.bin";
        try {
            if (lines)
                real.saveLines(path, {big});
            else
                real.writeFile(path, std::as_bytes(std::span(big.data(), big.size())));
            ADD_FAILURE() << "no error";
        } catch (const SetupError& e) {
            EXPECT_EQ(e.cause(), FailureCause::DiskFull) << e.what();
            EXPECT_EQ(e.path(), path);
        }
        EXPECT_FALSE(fileExists(path));
        EXPECT_EQ(freeBytes(), 8192u);
    }
}

TEST_F(SmallDrive, PayloadThatDoesNotFitLeavesNothingAndSaysTheDiskIsFull) {
    leaveFree(8192);  // less than the program file
    const std::string folder = install(root + "Apps");
    ASSERT_EQ(platform.informs.size(), 1u);
    EXPECT_TRUE(platform.informs[0].starts_with("An installation error has occurred.\rThe disk is full: \"" + folder +
                                                "Karvelo.exe\" could not be written.\r"))
        << platform.informs[0];
    // A disk-full failure takes the same path back to Destination as any other install error.
    EXPECT_EQ(wizard.pages, (std::vector<WizardPage>{WizardPage::Installing, WizardPage::Destination}));
    EXPECT_EQ(state.destinationText, fallback);
    expectOnlyBallast();
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));
}

TEST_F(SmallDrive, PayloadThatFitsWithoutItsLogLeavesNothingAndSaysTheDiskIsFull) {
    std::uint64_t payload = 0;
    for (const char* f : {KARVELO_FIXTURES "\\Help.CHM", KARVELO_BINARY_FIXTURE, KARVELO_FIXTURES "\\unin00000.exe",
                          KARVELO_FIXTURES "\\Fileoperation.DLL"})
        payload += pagesOf(f);
    // Free space equals the payload rounded to whole units, so the four files fit exactly and the
    // next write, the log, fails.
    leaveFree(payload);  // every payload file fits, "Uninstall.txt" does not
    const std::string folder = install(root + "Apps");
    ASSERT_EQ(platform.informs.size(), 1u);
    EXPECT_TRUE(platform.informs[0].starts_with("An installation error has occurred.\rThe disk is full: \"" + folder +
                                                "Uninstall.txt\" could not be written.\r"))
        << platform.informs[0];
    EXPECT_EQ(wizard.pages, (std::vector<WizardPage>{WizardPage::Installing, WizardPage::Destination}));
    EXPECT_EQ(wizard.position, 0) << "the bar ran back";
    expectOnlyBallast();
    // Shortcuts are made after the log and must not exist, and neither must their group.
    EXPECT_FALSE(fileExists(desktop + "\\Karvelo.lnk"));
    EXPECT_FALSE(folderExists(programs + "\\" + testGroup));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, uninstallKey));

    // With room again the same install completes.
    ASSERT_TRUE(::DeleteFileA(ballast().c_str()));
    platform.informs.clear();
    wizard = {};
    expectInstalled(install(root + "Apps"), true);
}

TEST_F(WindowsInstall, NonAsciiDestination) {
    // The narrow name is UTF-8, so the ANSI code page must be UTF-8 for the A functions to keep it
    // intact.
    ASSERT_EQ(::GetACP(), 65001u);
    const std::string name =
        "\xC3\x9Cn\xC3\xAF"
        "c\xC3\xB8"
        "d\xC3\xA9 \xE2\x9C\x93 \xE6\xB8\xAC\xE8\xA9\xA6";  // Ünïcødé ✓ 測試
    const std::string folder = install(temp.path() + "\\" + name);
    expectInstalled(folder, true);

    // The wide name on disk is the real one, not mojibake.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, (folder + "Karvelo.exe").c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, (folder + "Karvelo.exe").c_str(), -1, wide.data(), n);
    EXPECT_NE(wide.find(L"\u00DCn\u00EFc\u00F8d\u00E9 \u2713 \u6E2C\u8A66\\Karvelo\\Karvelo.exe"), std::wstring::npos);
    // Finding the file by its wide name shows it was created under the real characters.
    EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace setup::testing
