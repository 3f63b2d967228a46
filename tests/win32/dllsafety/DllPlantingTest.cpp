// Libraries planted beside a program: marker libraries named like system
// libraries that are not "known DLLs" are put beside a copy of each program,
// with Wine told to prefer a library found there (the order in which Windows
// searches), and the program is walked through its main path. A marker that
// gets loaded leaves a file beside itself (MarkerLibrary.c).
#include "tests/win32/support/ChildProcess.h"
#include "tests/win32/engine/win32_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace guitest;
using setup::testing::TempFolder;

namespace {

const char* const kPlanted[] = {"version.dll", "netapi32.dll", "uxtheme.dll", "dwmapi.dll"};
// Wine's load order for them, native (beside the program) before builtin: set
// by the test's CMake entry for this process and the programs it starts.
constexpr char kPreferPlanted[] = "version,netapi32,uxtheme,dwmapi=n,b";

using Names = std::set<std::string>;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string stagingFolder() {
    char self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    return path.substr(0, path.rfind('\\') + 1) + "dllsafety\\";
}

// A fresh folder holding the markers and a copy of one program: a downloads
// folder after a visit to the wrong page.
class PlantedFolder {
public:
    explicit PlantedFolder(const std::string& program) : folder_("karvelo-planted"), path_(folder_.path() + "\\") {
        const std::string staged = stagingFolder();
        for (const char* name : kPlanted)
            EXPECT_TRUE(::CopyFileA((staged + "markers\\" + name).c_str(), (path() + name).c_str(), FALSE)) << name;
        EXPECT_TRUE(::CopyFileA((staged + program).c_str(), (path() + program).c_str(), FALSE)) << program;
    }
    const std::string& path() const { return path_; }  // ends in a backslash

    // The libraries that left this mark, by lower-case name.
    Names marked(const char* mark) const {
        Names names;
        WIN32_FIND_DATAA data;
        ui::UniqueFind find(::FindFirstFileA((path() + "*" + mark).c_str(), &data));
        if (!find) return names;
        do {
            std::string name = data.cFileName;
            names.insert(lower(name.substr(0, name.size() - std::strlen(mark))));
        } while (::FindNextFileA(find.get(), &data));
        return names;
    }

private:
    TempFolder folder_;
    std::string path_;
};

std::string describe(const Names& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? "none" : s;
}

// Points the program's entry at a return instruction of its own code: the
// process starts with the same imports and manifest, then ends before any
// code of the program has run.
void neutraliseEntry(const std::string& exe) {
    ui::UniqueFile file(
        ::CreateFileA(exe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file) << exe;
    std::string bytes(::GetFileSize(file.get(), nullptr), '\0');
    DWORD done = 0;
    ASSERT_TRUE(::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(bytes.data());
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    DWORD entry = 0;
    for (int i = 0; i < nt->FileHeader.NumberOfSections && !entry; ++i, ++section) {
        if (!(section->Characteristics & IMAGE_SCN_MEM_EXECUTE)) continue;
        const auto at = bytes.find('\xC3', section->PointerToRawData);
        if (at != std::string::npos && at < section->PointerToRawData + section->SizeOfRawData)
            entry = static_cast<DWORD>(section->VirtualAddress + (at - section->PointerToRawData));
    }
    ASSERT_NE(entry, 0u) << "no return instruction in " << exe;
    nt->OptionalHeader.AddressOfEntryPoint = entry;
    ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    ASSERT_TRUE(::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
}

struct Outcome {
    Names loaded;   // let in by the program, or by the system after the program started
    Names startup;  // pulled in by the system's own libraries' imports at the start
};

// Runs one program from its planted folder (also its working folder, as when
// it is opened there) and walks it; returns what the markers saw.
Outcome runPlanted(const std::string& program, const std::string& arguments,
                   const std::function<void(ChildProcess&)>& walk, bool entryNeutralised = false) {
    PlantedFolder folder(program);
    if (entryNeutralised) neutraliseEntry(folder.path() + program);
    {
        ChildProcess process(folder.path() + program, arguments, folder.path());
        walk(process);
    }
    return {folder.marked(".loaded"), folder.marked(".startup")};
}

// Walks the program with the markers beside it and expects that nothing of
// its own let one in. What the same program gets before any code of its own
// runs is the system's doing: under Wine the common controls' start-up loads
// the theme library by bare name; Windows does no such thing.
void expectNothingLetIn(const std::string& program, const std::function<void(ChildProcess&)>& walk) {
    const Outcome before = runPlanted(
        program, "", [](ChildProcess& p) { EXPECT_NE(p.WaitForExit(), -1); }, true);
    const Outcome run = runPlanted(program, "", walk);
    Names extra;
    for (const auto& name : run.loaded)
        if (!before.loaded.count(name)) extra.insert(name);
    EXPECT_TRUE(extra.empty()) << "planted libraries loaded: " << describe(extra);
    std::printf("  loaded before the program's own code: %s; pulled in by system imports: %s\n",
                describe(before.loaded).c_str(), describe(run.startup).c_str());
}

// --- reference: each way of loading on its own ------------------------------------------

TEST(DllPlanting, RunsWithPlantedLibrariesPreferred) {
    char order[512] = "";
    ::GetEnvironmentVariableA("WINEDLLOVERRIDES", order, sizeof order);
    EXPECT_NE(std::string(order).find(kPreferPlanted), std::string::npos)
        << "WINEDLLOVERRIDES is \"" << order << "\": run this test through CTest";
}

struct ProbeCase {
    const char* how;
    const char* library;
    Names planted;  // markers that must appear, no more
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, LoadsFromTheProgramFolderOnlyWithoutProtection) {
    const ProbeCase& c = GetParam();
    long exitCode = -2;
    const Outcome run = runPlanted("probe.exe", std::string(c.how) + " " + c.library,
                                   [&](ChildProcess& p) { exitCode = p.WaitForExit(); });
    EXPECT_EQ(exitCode, 0) << "the load failed";
    EXPECT_EQ(run.loaded, c.planted) << describe(run.loaded);
    EXPECT_TRUE(run.startup.empty()) << describe(run.startup);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProbeTest,
                         ::testing::Values(
                             // A bare name without protection takes the planted library: the markers do work.
                             ProbeCase{"bare", "version.dll", {"version.dll"}},
                             ProbeCase{"bare", "uxtheme.dll", {"uxtheme.dll"}},
                             ProbeCase{"restricted", "version.dll", {}}, ProbeCase{"restricted", "netapi32.dll", {}},
                             ProbeCase{"system", "netapi32.dll", {}}, ProbeCase{"system", "dwmapi.dll", {}},
                             ProbeCase{"afterbare", "netapi32.dll", {"netapi32.dll"}},
                             // The theme library imports version.dll: a plain load by full path would
                             // still take that one from beside the program.
                             ProbeCase{"bypath", "uxtheme.dll", {}}, ProbeCase{"bypath", "netapi32.dll", {}}),
                         [](const auto& c) { return std::string(c.param.how) + "_" + std::to_string(c.index); });

// --- the shipped programs, walked -------------------------------------------------------

TEST(DllPlanting, SetupToTheBrowseDialog) {
    expectNothingLetIn("Setup.exe", [](ChildProcess& p) {
        HWND form = WaitForTopWindowOf(p.Id(), "UiForm", "Setup-Karvelo");
        ASSERT_TRUE(form);
        HWND browse = WalkWizardToDestination(form);
        ASSERT_TRUE(browse);
        Click(browse);
        HWND dialog = WaitForTopWindowOf(p.Id(), "UiForm", "Browse for Folder");
        ASSERT_TRUE(dialog);
        HWND tree = FindChild(dialog, WC_TREEVIEWA, nullptr);
        ASSERT_TRUE(tree);
        EXPECT_TRUE(WaitFor([&] { return TreeCaret(tree) != nullptr; }));
        Click(FindChild(dialog, "Button", "Cancel"));
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }));
        Click(FindChild(form, "Button", "Cancel"));
        MessageBoxSeen box = WaitForMessageBoxOf(p.Id());
        ASSERT_TRUE(box);
        EXPECT_TRUE(AnswerMessageBox(box, IDYES));
        EXPECT_EQ(p.WaitForExit(), 0);
    });
}

TEST(DllPlanting, UninstallerToItsFirstQuestion) {
    expectNothingLetIn("unin00000.exe", [](ChildProcess& p) {
        MessageBoxSeen box = WaitForMessageBoxOf(p.Id());
        ASSERT_TRUE(box);
        EXPECT_EQ(box.Caption, "Tip");
        EXPECT_TRUE(AnswerMessageBox(box, IDNO));
        EXPECT_EQ(p.WaitForExit(), 2);  // cancelled by the user
    });
}

TEST(DllPlanting, KarveloStartAndClose) {
    expectNothingLetIn("Karvelo.exe", [](ChildProcess& p) {
        HWND window = WaitForTopWindowOf(p.Id(), "KarveloMainWindow", nullptr);
        ASSERT_TRUE(window);
        ::PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(p.WaitForExit(), 0);
    });
}

}  // namespace
