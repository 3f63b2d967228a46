// "Browse..." on the wizard's destination page, driven as a user would.
#include "setup/engine/install_state.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/wizard/Unit1.h"
#include "shellpicker/UPTShellUtils.h"
#include "tests/win32/support/GuiDriver.h"
#include "tests/win32/support/TestFiles.h"
#include "win32_test_support.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <filesystem>

using namespace guitest;
namespace fs = std::filesystem;

namespace {

std::string CaretText(HWND tree) { return TreeItemText(tree, TreeCaret(tree)); }

// The number of a "Space available: 123.45 MB" line; 0 for any other text.
double MegabytesOf(const std::string& line) {
    const std::string prefix = "Space available: ";
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 3 || line.substr(line.size() - 3) != " MB")
        return 0;
    return std::atof(line.substr(prefix.size(), line.size() - prefix.size() - 3).c_str());
}

// The name the shell shows for a special folder.
std::string DisplayName(int csidl) {
    LPITEMIDLIST list = nullptr;
    if (::SHGetSpecialFolderLocation(nullptr, csidl, &list) != S_OK) return "";
    SHFILEINFOA info{};
    ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
    ::CoTaskMemFree(list);
    return info.szDisplayName;
}

TEST(WizardBrowse, BrowseReadsAndWritesTheDestinationField) {
    ui::Application().Initialize();
    const karvelo::testing::TempFolder temp("wizbrowse");
    const fs::path dir = temp.path();
    temp.dir("Chosen");

    std::atomic<bool> stop{false};
    std::atomic<DWORD> uiThread{0};
    std::atomic<setup::testing::DiskFreeRecorder*> figures{nullptr};
    UiThread wizard([&] {
        uiThread = ::GetCurrentThreadId();
        shellpicker::ShellControlsUnit unit;
        setup::Win32SetupPlatform platform("Setup");
        setup::testing::DiskFreeRecorder recorder(platform);
        figures = &recorder;
        setup::TForm1 form(recorder);
        platform.setOwnerWindow(form.Handle());
        form.Show();
        while (!stop) ui::Application().HandleMessage();
    });
    HWND form = WaitForTopWindow("UiForm", nullptr);
    ASSERT_TRUE(form);
    HWND browse = WalkWizardToDestination(form);
    ASSERT_TRUE(browse);
    HWND edit = FindChild(form, "Edit", nullptr);
    ASSERT_TRUE(edit);

    enum Leave { Ok, Cancel, Esc };
    // Opens the dialog, lets `choose` move the selection, leaves it the given
    // way; returns the folder the dialog opened on.
    auto open = [&](Leave leave, const std::function<void(HWND tree)>& choose = {}) {
        Click(browse);
        HWND dlg = WaitForTopWindow("UiForm", "Browse for Folder");
        if (!dlg) return std::string("no dialog");
        HWND tree = FindChild(dlg, WC_TREEVIEWA, nullptr);
        EXPECT_TRUE(WaitFor([&] { return !CaretText(tree).empty(); }));
        std::string opened = CaretText(tree);
        if (choose) choose(tree);
        if (leave == Esc) {
            ::PostMessageA(tree, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            ::PostMessageA(tree, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        } else {
            Click(FindChild(dlg, "Button", leave == Ok ? "OK" : "Cancel"));
        }
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); })) << "the dialog closes";
        return opened;
    };
    // Selects the child of the selected node with this name.
    auto select = [](const std::string& name) {
        return [name](HWND tree) {
            auto caret = ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
            ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, caret);
            for (auto child = ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, caret); child;
                 child = ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, child)) {
                ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, child);
                if (CaretText(tree) == name) return;
            }
            ADD_FAILURE() << "no folder " << name << " under the selection";
        };
    };

    // An existing destination is selected in the tree; OK writes the chosen folder.
    SetEditText(edit, dir.string());
    EXPECT_EQ(open(Ok, select("Chosen")), dir.filename().string());
    EXPECT_TRUE(WaitFor([&] { return fs::path(Text(edit)) == dir / "Chosen"; })) << Text(edit);
    // The line made from the figure the wizard got for the new folder's drive: other
    // programs may have written to the disk since.
    const std::string expected = figures.load()->LineFrom(Text(edit));
    std::string shown;
    for (HWND h : Descendants(form))
        if (ClassName(h) == "Static" && ::IsWindowVisible(h) && MegabytesOf(Text(h)) > 0) shown = Text(h);
    EXPECT_GT(MegabytesOf(expected), 0);
    EXPECT_EQ(shown, expected) << "the free-space line follows the field";

    // Cancel and Esc leave the field alone, also after another folder was selected.
    const std::string before = Text(edit);
    EXPECT_EQ(open(Cancel), "Chosen");
    EXPECT_EQ(Text(edit), before);
    SetEditText(edit, dir.string());
    EXPECT_EQ(open(Esc, select("Chosen")), dir.filename().string());
    EXPECT_EQ(fs::path(Text(edit)), dir);

    // A destination that does not exist opens on the desktop root.
    SetEditText(edit, (dir / "missing").string());
    const std::string desktopName = DisplayName(CSIDL_DESKTOP);
    EXPECT_EQ(open(Cancel), desktopName);
    EXPECT_EQ(fs::path(Text(edit)), dir / "missing");

    // A folder without a file-system path gives an empty field.
    EXPECT_EQ(open(Ok, select(DisplayName(CSIDL_DRIVES))), desktopName);
    EXPECT_TRUE(WaitFor([&] { return Text(edit).empty(); })) << Text(edit);

    stop = true;
    ::PostThreadMessageA(uiThread, WM_NULL, 0, 0);
    EXPECT_TRUE(wizard.Join());
}

}  // namespace
