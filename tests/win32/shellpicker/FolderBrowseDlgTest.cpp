// The folder-browse dialog on real windows: the run is on a UI thread of its
// own, the test drives and reads the window from outside as a user would.
#include "shellpicker/FPTFolderBrowseDlg.h"

#include "tests/win32/support/GuiDriver.h"
#include "tests/win32/support/TestFiles.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

using namespace shellpicker;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// These are the window class and default caption that DialogRun::Window looks for. A dialog with a
// custom Title must be found by that title instead.
constexpr const char* kFormClass = "UiForm";
constexpr const char* kCaption = "Browse for Folder";

class BrowseDlgTest : public ::testing::Test {
protected:
    // The application is initialised once for the whole suite, before any dialog thread is
    // started.
    static void SetUpTestSuite() { ui::Application().Initialize(); }
};

// One Execute on a UI thread of its own.
struct DialogRun {
    // Members are initialised in declaration order. `dlg` and `result` are ready before `thread`
    // starts running the lambda that uses them. `result` stays -1 until Execute returns, then
    // becomes 1 for true and 0 for false.
    TPTFolderBrowseDlg& dlg;
    std::atomic<int> result{-1};
    UiThread thread;
    explicit DialogRun(TPTFolderBrowseDlg& d)
        : dlg(d), thread([this] {
              // COM initialisation is per thread, so it is done on the thread that runs Execute.
              ui::ComInit ole(true);
              result = dlg.Execute() ? 1 : 0;
          }) {}
    HWND Window(const char* caption = kCaption) { return WaitForTopWindow(kFormClass, caption); }
    // This is true only when the thread has ended, recorded no failure, and Execute actually
    // returned, so `result` is no longer -1.
    bool Finish() { return thread.Join() && thread.Failure().empty() && result != -1; }
};

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b); }
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}
// On failure, the macro prints both rectangles as (left,top,right,bottom).
#define EXPECT_RECT(got, want) \
    EXPECT_TRUE(Same(got, want)) << #got << " is " << Show(got) << ", expected " << Show(want)

// By default, hidden buttons are skipped. ExpectLayout relies on this to show that the Create and
// Delete buttons are absent when that option is off.
HWND Button(HWND form, const char* text, bool visibleOnly = true) {
    return FindChild(form, "Button", text, visibleOnly);
}
std::vector<HWND> SpeedButtons(HWND form) {
    std::vector<HWND> v;
    for (HWND h : Descendants(form))
        if (ClassName(h) == "PTSpeedButton" && ::IsWindowVisible(h)) v.push_back(h);
    return v;
}
HWND Tree(HWND form) { return FindChild(form, WC_TREEVIEWA, nullptr); }
HWND SizeGrip(HWND form) { return FindChild(form, "ScrollBar", nullptr); }

// Where everything should be for the window's present size.
void ExpectLayout(TPTFolderBrowseDlg& dlg, HWND form, bool createDelete, bool icons) {
    RECT window, client;
    ::GetWindowRect(form, &window);
    ::GetClientRect(form, &client);
    // The tree's width comes from the outer window width W, but the button panel comes from the
    // client height. Example: at 366 outer and 358x313 client, panelTop is 278, and the tree must
    // sit at (8,33,350,270).
    const int W = window.right - window.left, cw = client.right, ch = client.bottom;
    const int panelTop = ch - 35;
    SCOPED_TRACE("outer width " + std::to_string(W) + ", client " + std::to_string(cw) + "x" + std::to_string(ch));

    EXPECT_RECT(BoundsIn(Tree(form), form), Rect(8, 33, 8 + W - 24, panelTop - 8));
    RECT ok = BoundsIn(Button(form, "OK"), form), cancel = BoundsIn(Button(form, "Cancel"), form);
    if (createDelete) {
        EXPECT_RECT(ok, Rect(8, panelTop + 6, 83, panelTop + 29));
        EXPECT_RECT(cancel, Rect(87, panelTop + 6, 162, panelTop + 29));
        EXPECT_RECT(BoundsIn(Button(form, "&Create..."), form), Rect(186, panelTop + 6, 261, panelTop + 29));
        EXPECT_RECT(BoundsIn(Button(form, "&Delete..."), form), Rect(266, panelTop + 6, 341, panelTop + 29));
    } else {
        // Without Create and Delete, the two buttons hang from the right edge, each 75 wide with a
        // 4-pixel gap. With client width 358, Cancel spans 267 to 342 and OK spans 188 to 263.
        EXPECT_RECT(cancel, Rect(cw - 16 - 75, panelTop + 6, cw - 16, panelTop + 29));
        EXPECT_RECT(ok, Rect(cw - 16 - 75 - 4 - 75, panelTop + 6, cw - 16 - 75 - 4, panelTop + 29));
        EXPECT_EQ(Button(form, "&Create..."), nullptr);
        EXPECT_EQ(Button(form, "&Delete..."), nullptr);
    }
    // x walks leftwards from a 16-pixel right margin. The delete icon takes 23 pixels, then there
    // is an 8-pixel gap, then the new-folder icon, then a 4-pixel gap, and the status text ends at
    // what is left. With a client width of 358: delete spans 319 to 342, create spans 288 to 311,
    // and the status text spans 8 to 284.
    int x = cw - 16;
    auto speed = SpeedButtons(form);
    if (icons) {
        ASSERT_EQ(speed.size(), 2u);
        // In creation order: the new-folder button, then the delete button.
        EXPECT_RECT(BoundsIn(speed[1], form), Rect(x - 23, 3, x, 25));
        x -= 23 + 8;
        EXPECT_RECT(BoundsIn(speed[0], form), Rect(x - 23, 3, x, 25));
        x -= 23 + 4;
    } else {
        EXPECT_TRUE(speed.empty());
    }
    EXPECT_RECT(dlg.Form()->StatusTxt.BoundsRect(), Rect(8, 8, x, 25));
    HWND grip = SizeGrip(form);
    ASSERT_TRUE(grip);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(grip, GWL_STYLE)), 0x56000010u);
    // The size grip is a 13x13 square in the bottom-right corner of the client area at every
    // window size.
    EXPECT_RECT(BoundsIn(grip, form), Rect(cw - 13, ch - 13, cw, ch));
}

// Only the size changes. Position and z-order stay as they were, and the window is not activated.
void Resize(HWND form, int w, int h) {
    ::SetWindowPos(form, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
SIZE OuterSize(HWND form) {
    RECT r;
    ::GetWindowRect(form, &r);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

// Besides the size and style, the first run checks where the focus starts and that the window is
// centred. Cancel must make Execute return false.
TEST_F(BrowseDlgTest, OpensWithClientSizeCaptionAndBorder) {
    TPTFolderBrowseDlg dlg;
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    RECT client;
    ::GetClientRect(form, &client);
    EXPECT_EQ(client.right, 358);
    EXPECT_EQ(client.bottom, 313);
    const LONG style = ::GetWindowLongA(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    // The focus starts in the first control, the tree.
    EXPECT_TRUE(WaitFor([&] { return FocusOf(form) == Tree(form); }));
    // Centred on the work area.
    RECT work, window;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(form, &window);
    // Centring is checked by comparing the left and right margins, then the top and bottom ones. A
    // difference of 1 pixel is allowed for an odd leftover.
    EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1);
    EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1);
    Click(Button(form, "Cancel"));
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.result, 0);
}

TEST_F(BrowseDlgTest, LayoutFollowsTheOptionsAndTheWindowSize) {
    // Each case pairs an option set with the buttons it should produce. The default options give
    // only the two icon buttons.
    const struct {
        const char* name;
        TPTFolderBrowseDlgOptions options;
        bool createDelete, icons;
    } cases[] = {
        {"create/delete buttons", OptionSet({ptfbCreateDeleteButtons, ptfbContextMenus, ptfbShowHidden}), true, false},
        {"default: icon buttons", ptfbDefaultOptions, false, true},
        {"both", OptionSet({ptfbCreateDeleteButtons, ptfbCreateFolderIcon, ptfbDeleteFolderIcon}), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPTFolderBrowseDlg dlg;
        dlg.Options = c.options;
        DialogRun run(dlg);
        HWND form = run.Window();
        ASSERT_TRUE(form);
        ExpectLayout(dlg, form, c.createDelete, c.icons);
        // The layout is checked again after growing the window, to show that each control keeps
        // its anchor.
        Resize(form, 530, 470);
        ExpectLayout(dlg, form, c.createDelete, c.icons);
        Click(Button(form, "OK"));
        ASSERT_TRUE(run.Finish());
    }
}

TEST_F(BrowseDlgTest, CannotBeMadeSmallerThanTheMinimumTrackingSize) {
    TPTFolderBrowseDlg dlg;
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    MINMAXINFO mmi{};
    ::SendMessageA(form, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // WM_GETMINMAXINFO is sent directly, so the window fills in its minimum tracking size. The
    // resize to 120x90 is then clamped to that size, and OK stores the clamped size in FormWidth
    // and FormHeight.
    EXPECT_EQ(mmi.ptMinTrackSize.x, 366);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 340);
    Resize(form, 120, 90);
    SIZE s = OuterSize(form);
    EXPECT_EQ(s.cx, 366);
    EXPECT_EQ(s.cy, 340);
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(dlg.FormWidth, 366);
    EXPECT_EQ(dlg.FormHeight, 340);
}

// A maximised window closed with OK remembers both its state and its restored size. The stored
// size is 420x390, not the maximised size. The second run reuses the same dlg object, so it starts
// from those stored values.
TEST_F(BrowseDlgTest, MaximizedWindowClosedWithOkReopensMaximizedAtRestoredSize) {
    TPTFolderBrowseDlg dlg;
    {
        DialogRun run(dlg);
        HWND form = run.Window();
        ASSERT_TRUE(form);
        Resize(form, 420, 390);
        ::SendMessageA(form, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ASSERT_TRUE(WaitFor([&] { return ::IsZoomed(form) != 0; }));
        Click(Button(form, "OK"));
        ASSERT_TRUE(run.Finish());
        EXPECT_EQ(run.result, 1);
    }
    // These fields are read only after the first run's scope has ended, so its thread has finished
    // writing them.
    EXPECT_EQ(dlg.FormWindowState, ui::wsMaximized);
    EXPECT_EQ(dlg.FormWidth, 420);
    EXPECT_EQ(dlg.FormHeight, 390);

    DialogRun again(dlg);
    HWND form = again.Window();
    ASSERT_TRUE(form);
    EXPECT_TRUE(::IsZoomed(form));
    // The show steps ran for the maximized show as well: the tree is filled.
    HWND tree = Tree(form);
    EXPECT_TRUE(WaitFor([&] { return TreeCaret(tree) != nullptr; }));
    ::SendMessageA(form, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsZoomed(form); }));
    SIZE s = OuterSize(form);
    EXPECT_EQ(s.cx, 420);
    EXPECT_EQ(s.cy, 390);
    Click(Button(form, "Cancel"));
    ASSERT_TRUE(again.Finish());
    // Closing with Cancel from the normal state also stores the state.
    EXPECT_EQ(dlg.FormWindowState, ui::wsNormal);
}

// None of the three ways of leaving makes Execute return true or change SelectedPath. The size
// from the resize is still stored in FormWidth and FormHeight each time.
TEST_F(BrowseDlgTest, CancelEscAndCloseBoxKeepSizeButNotTheFolder) {
    const char* ways[] = {"Cancel", "Esc", "close box"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        TPTFolderBrowseDlg dlg;
        char windows[MAX_PATH];
        ::GetWindowsDirectoryA(windows, MAX_PATH);
        // The Windows directory is used because it is a folder that surely exists, so `before` is
        // not empty.
        dlg.SetSelectedPath(windows);
        const std::string before = dlg.SelectedPath();
        ASSERT_FALSE(before.empty());
        DialogRun run(dlg);
        HWND form = run.Window();
        ASSERT_TRUE(form);
        HWND tree = Tree(form);
        ASSERT_TRUE(WaitFor([&] { return TreeCaret(tree) != nullptr; }));
        // Move the selection to the root, then leave without OK.
        auto root = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
        // The resize comes after the selection change, so the stored size can only have come from
        // this run.
        Resize(form, 450, 400);
        if (std::string(way) == "Cancel") {
            Click(Button(form, "Cancel"));
        } else if (std::string(way) == "Esc") {
            ::SetForegroundWindow(form);
            ::SetFocus(tree);
            ::PostMessageA(tree, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            ::PostMessageA(tree, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        } else {
            ::PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        ASSERT_TRUE(run.Finish());
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(dlg.SelectedPath(), before);
        EXPECT_EQ(dlg.FormWidth, 450);
        EXPECT_EQ(dlg.FormHeight, 400);
    }
}

TEST_F(BrowseDlgTest, ShowsTheLibraryTextsAndTitle) {
    // An empty Title leaves the default caption, so the window is searched for under kCaption. Any
    // other title becomes the caption.
    for (std::string title : {"", "Pick a folder"}) {
        TPTFolderBrowseDlg dlg;
        dlg.Title = title;
        dlg.Options = OptionSet({ptfbCreateDeleteButtons, ptfbCreateFolderIcon, ptfbDeleteFolderIcon});
        DialogRun run(dlg);
        HWND form = run.Window(title.empty() ? kCaption : title.c_str());
        ASSERT_TRUE(form) << title;
        EXPECT_TRUE(Button(form, "OK"));
        EXPECT_TRUE(Button(form, "Cancel"));
        EXPECT_TRUE(Button(form, "&Create..."));
        EXPECT_TRUE(Button(form, "&Delete..."));
        // The tooltips show the short part of the hints.
        HWND tips = dlg.Form()->ToolTips();
        ASSERT_TRUE(tips);
        auto speed = SpeedButtons(form);
        ASSERT_EQ(speed.size(), 2u);
        const char* want[] = {"Create Folder", "Delete"};
        for (int i = 0; i < 2; ++i) {
            char text[128] = "";
            TOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = form;
            ti.uId = reinterpret_cast<UINT_PTR>(speed[i]);
            ti.lpszText = text;
            ::SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&ti));
            // The tooltip shows only the part of Hint before the '|', as the Hint checks below
            // spell out.
            EXPECT_STREQ(text, want[i]);
        }
        EXPECT_EQ(dlg.Form()->CreateNewFolderBtn.Hint, "Create Folder|Creates a new, empty folder.");
        EXPECT_EQ(dlg.Form()->DeleteFolderBtn.Hint, "Delete|Deletes the selected items.");
        EXPECT_EQ(dlg.Form()->StatusTxt.Caption(), "");
        Click(Button(form, "Cancel"));
        ASSERT_TRUE(run.Finish());
    }
}

// Text on screen is shown by counting pixels that differ from the button-face colour in the first
// 60 columns of the status rectangle. More than 10 such pixels counts as drawn text. WaitFor
// repeats the count because painting may come later.
TEST_F(BrowseDlgTest, StatusLineShowsStatusTextOnScreen) {
    TPTFolderBrowseDlg dlg;
    dlg.StatusText = "Choose where Karvelo goes";
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    EXPECT_EQ(dlg.Form()->StatusTxt.Caption(), dlg.StatusText);
    ::UpdateWindow(form);
    // Text pixels inside the status rectangle, nothing but the face colour around.
    RECT status = dlg.Form()->StatusTxt.BoundsRect();
    HDC dc = ::GetDC(form);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int ink = 0;
    ASSERT_TRUE(WaitFor([&] {
        ink = 0;
        for (int y = status.top; y < status.bottom; ++y)
            for (int x = status.left; x < status.left + 60; ++x) ink += ::GetPixel(dc, x, y) != face;
        return ink > 10;
    }));
    ::ReleaseDC(form, dc);
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
}

TEST_F(BrowseDlgTest, UsesTheEightBitPicturesOnAHighColourScreen) {
    // The 8-bit pictures are chosen only on a high-colour screen. Without one, this test cannot
    // tell whether the right pictures were used.
    ASSERT_TRUE(IsHighColorScreen()) << "Xvfb runs at 24 bits";
    TPTFolderBrowseDlg dlg;
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    for (TPTSpeedButton* b : {&dlg.Form()->CreateNewFolderBtn, &dlg.Form()->DeleteFolderBtn}) {
        EXPECT_EQ(b->NumGlyphs(), 2);
        for (int i = 0; i < b->NumGlyphs(); ++i) {
            DIBSECTION ds{};
            ASSERT_EQ(::GetObjectA(b->Glyph(i), sizeof ds, &ds), static_cast<int>(sizeof ds));
            EXPECT_EQ(ds.dsBmih.biBitCount, 8);
            EXPECT_EQ(ds.dsBm.bmWidth, 16);
            EXPECT_EQ(ds.dsBm.bmHeight, 16);
        }
    }
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
}

// The order of events is recorded, along with each event's sender. OnSelChange counts only the
// calls whose sender is the form.
TEST_F(BrowseDlgTest, EventsFireWithTheirSenders) {
    TPTFolderBrowseDlg dlg;
    std::vector<std::string> seen;
    void* initialized = nullptr;
    void* shown = nullptr;
    void* closed = nullptr;
    int selChanges = 0;
    dlg.OnInitialized = [&](void* s) {
        initialized = s;
        seen.push_back("initialized");
    };
    dlg.OnFormShow = [&](void* s) {
        shown = s;
        seen.push_back("show");
    };
    dlg.OnFormClose = [&](void* s) {
        closed = s;
        seen.push_back("close");
    };
    dlg.OnSelChange = [&](void* s, LPCITEMIDLIST list) {
        selChanges += s == dlg.Form();
        EXPECT_NE(list, nullptr);
    };
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
    // `initialized` holds a void*, so &dlg is first converted to its TPTDialog base. A base
    // subobject may sit at a different address from the derived object.
    EXPECT_EQ(initialized, static_cast<TPTDialog*>(&dlg));
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(shown, closed) << "both carry the window";
    EXPECT_GE(selChanges, 1) << "the fill selects the first node";
    EXPECT_EQ(seen, (std::vector<std::string>{"initialized", "show", "close"}));
}

namespace {
// ProbeDlg only exists to make the protected DoExecute nameable from outside. It is never
// instantiated.
struct ProbeDlg : TPTFolderBrowseDlg {
    using TPTFolderBrowseDlg::DoExecute;
};
}  // namespace

// A second Execute, and a direct DoExecute, started from inside the running dialog's show event
// must both throw. The first run must still finish normally with OK and clear Form() afterwards.
TEST_F(BrowseDlgTest, SecondExecuteFromInsideARunRaisesAndTheFirstGoesOn) {
    TPTFolderBrowseDlg dlg;
    std::string nested, direct;
    dlg.OnFormShow = [&](void*) {
        try {
            dlg.Execute();
        } catch (const std::exception& e) {
            nested = e.what();
        }
        try {
            (dlg.*(&ProbeDlg::DoExecute))();
        } catch (const std::exception& e) {
            direct = e.what();
        }
    };
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    EXPECT_TRUE(::IsWindowVisible(form));
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(nested, "TPTFolderBrowseDlg already executing");
    EXPECT_EQ(direct, "TPTFolderBrowseDlg form already active");
    EXPECT_EQ(dlg.Form(), nullptr);
}

namespace {
// The parent is expanded first so its children exist, then the children are searched by display
// text. The result is null when none matches, which is why callers poll with WaitFor while the
// tree fills.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::string& name) {
    ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    for (auto h = reinterpret_cast<HTREEITEM>(
             ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
         h;
         h = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        if (TreeItemText(tree, h) == name) return h;
    return nullptr;
}
void Select(HWND tree, HTREEITEM item) {
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// A fresh folder with one subfolder, removed again at the end.
struct Fixture {
    // TempFolder is declared before `dir`, so the folder exists by the time its path is copied.
    karvelo::testing::TempFolder folder{"ptbrowse"};
    const fs::path dir = folder.path();
    // The subfolder named Victim is the one the tests select and delete.
    Fixture() { folder.dir("Victim"); }
};
}  // namespace

TEST_F(BrowseDlgTest, CreateMakesNewFolderAndDeleteRemovesTheSelectedOne) {
    Fixture fx;
    TPTFolderBrowseDlg dlg;
    dlg.Options = OptionSet({ptfbCreateDeleteButtons, ptfbContextMenus, ptfbShowHidden});
    dlg.SetSelectedPath(fx.dir.string());
    ASSERT_FALSE(dlg.SelectedPath().empty());
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    HWND tree = Tree(form);
    const std::string name = fx.dir.filename().string();
    ASSERT_TRUE(WaitFor([&] { return TreeItemText(tree, TreeCaret(tree)) == name; }))
        << TreeItemText(tree, TreeCaret(tree));
    HWND create = Button(form, "&Create..."), del = Button(form, "&Delete...");
    EXPECT_TRUE(::IsWindowEnabled(create));
    EXPECT_TRUE(::IsWindowEnabled(del));

    // Create makes "New Folder" inside the selected folder and opens its label for editing.
    // TVM_ENDEDITLABELNOW with TRUE closes the edit without renaming it.
    Click(create);
    EXPECT_TRUE(WaitFor([&] { return fs::is_directory(fx.dir / "New Folder"); }));
    EXPECT_TRUE(WaitFor([&] { return ::SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0) != 0; })) << "opened for renaming";
    ::SendMessageA(tree, TVM_ENDEDITLABELNOW, TRUE, 0);

    HTREEITEM parent = TreeCaret(tree);
    HTREEITEM victim = nullptr;
    // The parent is the caret node from before the delete. Victim is searched for under it,
    // polling while the tree refreshes after the new folder.
    ASSERT_TRUE(WaitFor([&] { return (victim = ChildNamed(tree, parent, "Victim")) != nullptr; }));
    Select(tree, victim);
    ASSERT_TRUE(WaitFor([&] { return TreeItemText(tree, TreeCaret(tree)) == "Victim" && ::IsWindowEnabled(del); }));
    Click(del);
    // The shell asks for itself; the dialog asks nothing.
    auto box = WaitForMessageBox();
    ASSERT_TRUE(box);
    HWND yes = ::GetDlgItem(box.Handle, IDYES);
    // Some shell confirmations offer Yes and others only OK, so the answer depends on which button
    // the box has.
    AnswerMessageBox(box, yes ? IDYES : IDOK);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(fx.dir / "Victim"); }));
    EXPECT_TRUE(WaitFor([&] { return TreeItemText(tree, TreeCaret(tree)) == name; })) << "moves to the parent";

    // The root: Delete off, Create on (it makes folders in the desktop directory).
    Select(tree, reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(del); }));
    EXPECT_TRUE(::IsWindowEnabled(create));
    Click(Button(form, "Cancel"));
    ASSERT_TRUE(run.Finish());
}

TEST_F(BrowseDlgTest, OkReturnsTheChosenFolderAndEmptyForOneWithoutAPath) {
    Fixture fx;
    TPTFolderBrowseDlg dlg;
    dlg.SetSelectedPath(fx.dir.string());
    {
        DialogRun run(dlg);
        HWND form = run.Window();
        ASSERT_TRUE(form);
        HWND tree = Tree(form);
        ASSERT_TRUE(WaitFor([&] { return TreeItemText(tree, TreeCaret(tree)) == fx.dir.filename().string(); }));
        HTREEITEM victim = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (victim = ChildNamed(tree, TreeCaret(tree), "Victim")) != nullptr; }));
        Select(tree, victim);
        Click(Button(form, "OK"));
        ASSERT_TRUE(run.Finish());
        EXPECT_EQ(run.result, 1);
    }
    EXPECT_EQ(fs::path(dlg.SelectedPath()), fx.dir / "Victim");

    // My Computer has no file-system path: both create buttons go off and OK gives "".
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    HWND tree = Tree(form);
    // The display name is looked up from the shell, so the test finds the node by whatever name
    // this system shows for it.
    char computer[260] = "";
    {
        LPITEMIDLIST list = nullptr;
        ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
        SHFILEINFOA info{};
        ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
        std::strcpy(computer, info.szDisplayName);
        ::CoTaskMemFree(list);
    }
    auto root = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM item = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (item = ChildNamed(tree, root, computer)) != nullptr; })) << computer;
    Select(tree, item);
    auto speed = SpeedButtons(form);
    ASSERT_EQ(speed.size(), 2u);
    // Both icon buttons go off on a node without a path.
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(speed[0]) && !::IsWindowEnabled(speed[1]); }));
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(dlg.SelectedPath(), "");
}

TEST_F(BrowseDlgTest, MissingFolderOpensOnTheDesktopRoot) {
    Fixture fx;
    TPTFolderBrowseDlg dlg;
    // For a path that does not exist, SelectedFolder holds nothing. The dialog then opens on the
    // root, and OK returns the desktop directory's path.
    dlg.SetSelectedPath((fx.dir / "not" / "there").string());
    EXPECT_FALSE(dlg.SelectedFolder().HasItems());
    DialogRun run(dlg);
    HWND form = run.Window();
    ASSERT_TRUE(form);
    HWND tree = Tree(form);
    auto root = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    EXPECT_TRUE(WaitFor([&] { return TreeCaret(tree) == root && root; }));
    Click(Button(form, "OK"));
    ASSERT_TRUE(run.Finish());
    char desktop[MAX_PATH] = "";
    ::SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    EXPECT_EQ(fs::path(dlg.SelectedPath()), fs::path(desktop));
}
