// The shell tree on a real window over the real shell namespace, in a folder
// tree made for each test.
#include "ShellEnvironment.h"
#include "ShellFixture.h"
#include "shellpicker/SysImageList.h"
#include "shellpicker/UPTShellControls.h"
#include "tests/win32/support/GuiDriver.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <thread>

using namespace shellpicker;
using namespace shellpicker::test;

namespace {

// Registered during static initialization, before the tests run; gtest owns the environment and
// sets it up before the first test.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

// Each test gets a fresh form, tree and folder; the tree lives on the heap so TearDown can destroy
// it before the form.
class ShellTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Create({.Caption = "Shell tree test", .Left = 40, .Top = 40, .ClientWidth = 420, .ClientHeight = 640});
        form.Show();
        tree = std::make_unique<TPTShellTree>();
        // Both counters count events, and tests reset them just before the action they measure.
        tree->OnChange = [this](TTreeNode*) { ++changes; };
        tree->OnFillStart = [this](TPTCustomShellTree*) { ++fills; };
    }
    void TearDown() override {
        tree.reset();
        form.Destroy();
    }

    // Options are set before Create. The ASSERT inside this void helper ends only makeTree on
    // failure, not the calling test.
    void makeTree(TPTShellTreeOptions options = kQuietTreeOptions) {
        tree->SetOptions(options);
        tree->Create(form.Handle(), {8, 8, 400, 620});
        tree->BaseFolder().SetPath(fx.path());
        ASSERT_NE(tree->RootNode(), nullptr) << "base folder change fills the tree";
    }

    // The node reached from the root through these texts, or null.
    TTreeNode* node(std::initializer_list<std::string> names) {
        // Walks one name per level; once a name is missing, n stays null for the rest of the walk.
        TTreeNode* n = tree->RootNode();
        for (const auto& name : names) {
            TTreeNode* c = n ? n->GetFirstChild() : nullptr;
            while (c && c->Text() != name) c = c->GetNextSibling();
            n = c;
        }
        return n;
    }
    // The children in the tree's order, which must be the order the control shows.
    std::vector<std::string> childTexts(TTreeNode* n) {
        std::vector<std::string> out;
        // Checks the node model against the control's own HTREEITEM chain: every child must be at
        // the same place, and the control may not show extra children.
        HTREEITEM shown = n ? TreeView_GetChild(tree->Handle(), n->ItemId) : nullptr;
        for (TTreeNode* c = n ? n->GetFirstChild() : nullptr; c; c = c->GetNextSibling()) {
            EXPECT_EQ(shown, c->ItemId) << "the control shows " << c->Text() << " elsewhere";
            shown = shown ? TreeView_GetNextSibling(tree->Handle(), shown) : nullptr;
            out.push_back(c->Text());
        }
        EXPECT_EQ(shown, nullptr) << "the control shows more children";
        return out;
    }
    void click(TTreeNode* n) {
        RECT r = n->DisplayRect(true);
        // Posts a click at the centre of the text rectangle, e.g. left 10, right 90, top 20,
        // bottom 36 gives (50, 28); posted messages are only handled when the test pumps.
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::PostMessageA(tree->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageA(tree->Handle(), WM_LBUTTONUP, 0, at);
    }
    // The key-down lParam carries repeat count 1; the key-up value sets the previous-state and
    // transition bits a real key release has.
    void key(WORD vk) {
        ::SetFocus(tree->Handle());
        ::PostMessageA(tree->Handle(), WM_KEYDOWN, vk, 1);
        ::PostMessageA(tree->Handle(), WM_KEYUP, vk, 0xC0000001);
    }

    TempFolder fx{"tree"};
    ui::Form form;
    std::unique_ptr<TPTShellTree> tree;
    int changes = 0;
    int fills = 0;
};

}  // namespace

// With no base folder set, the tree roots itself at the desktop; the fill comes later, hence the
// pumping.
TEST_F(ShellTreeTest, DefaultOptionsAndDesktopRoot) {
    // The default options are checked as a single whole value.
    EXPECT_EQ(tree->Options(), 0x3BB);
    tree->Create(form.Handle(), {8, 8, 400, 620});
    ASSERT_TRUE(pumpUntil([&] { return tree->RootNode() != nullptr; })) << "an empty tree fills itself";
    TTreeNode* root = tree->RootNode();
    EXPECT_EQ(root->Text(), RootDisplayName(nullptr));
    EXPECT_TRUE(root->Expanded());
    EXPECT_GT(root->Count(), 0);
    EXPECT_EQ(tree->Selected(), root);
    EXPECT_EQ(tree->SelectedFolder().IdList(), nullptr) << "the desktop is held as no list";
}

TEST_F(ShellTreeTest, FillsLazilyAndButtonsComeFromAttributes) {
    fx.dir("Alpha\\One");
    fx.dir("Alpha\\Two");
    fx.dir("Bravo");
    fx.file("Bravo\\file.txt");
    fx.file("notes.txt");
    makeTree();
    TTreeNode* root = tree->RootNode();
    // Root text is the last path component, e.g. a path ending "\tree1" gives "tree1".
    EXPECT_EQ(root->Text(), fx.path().substr(fx.path().rfind('\\') + 1));
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(childTexts(root), (std::vector<std::string>{"Alpha", "Bravo"})) << "folders only, shell order";
    EXPECT_EQ(fills, 1) << "only the root was enumerated";
    TTreeNode* alpha = node({"Alpha"});
    EXPECT_TRUE(alpha->HasChildren());
    EXPECT_EQ(alpha->GetFirstChild(), nullptr) << "the button is a promise; children come on expansion";

    alpha->Expand(false);
    EXPECT_EQ(childTexts(alpha), (std::vector<std::string>{"One", "Two"}));
    // fills counts OnFillStart: one for the root, one for Alpha's expansion.
    EXPECT_EQ(fills, 2);
    TTreeNode* bravo = node({"Bravo"});
    bravo->Expand(false);
    EXPECT_FALSE(bravo->HasChildren()) << "a folder without subfolders loses its button";
    EXPECT_EQ(bravo->GetFirstChild(), nullptr);
    bravo->Expand(false);
    // Bravo's first expansion was a read (fills 3) even with no subfolders; the second adds none.
    EXPECT_EQ(fills, 3) << "expanding again reads nothing new";

    tree->SetOptions(kQuietTreeOptions | ptsto(ptstoIncludeNonFolders));
    tree->Fill();
    // Three children: Alpha, Bravo and notes.txt.
    EXPECT_EQ(childTexts(tree->RootNode()).size(), 3u) << "with non-folders the file is listed too";
}

TEST_F(ShellTreeTest, AnExpandedNodeShowsTheShellsNamesAndIconsAndIsPaintedAgain) {
    fx.dir("Alpha\\One");
    fx.dir("Alpha\\Two");
    // A name outside the ANSI code page comes through as the shell gives it.
    const std::wstring greek = L"Omega \x03A9";
    // The wide API creates the name without any ANSI conversion.
    ASSERT_TRUE(::CreateDirectoryW((ui::Widen(fx.path("Alpha")) + L"\\" + greek).c_str(), nullptr));
    makeTree();
    TTreeNode* alpha = node({"Alpha"});
    alpha->Expand(false);
    // One, Two and the Greek-named folder.
    ASSERT_EQ(alpha->Count(), 3);
    EXPECT_TRUE(::IsWindowVisible(tree->Handle())) << "painting resumes once the expansion is done";
    ::UpdateWindow(tree->Handle());

    wchar_t text[64] = L"";
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = alpha->GetFirstChild()->ItemId;
    item.pszText = text;
    item.cchTextMax = 64;
    // Reading the text back through TVM_GETITEMW shows the control holds the exact Unicode name;
    // the first child is the Greek one because "Om" sorts before "On".
    ASSERT_TRUE(::SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(text), greek);

    // The icons are those the shell gives each folder by its absolute list.
    for (TTreeNode* c = alpha->GetFirstChild(); c; c = c->GetNextSibling()) {
        TPTShTreeData* d = TPTCustomShellTree::DataOf(c);
        EXPECT_EQ(c->ImageIndex, SysIconIndex(d->AbsIdList(), SHGFI_SMALLICON)) << c->Text();
    }
    // Third child, since the Greek folder comes first and One second.
    TTreeNode* two = alpha->GetFirstChild()->GetNextSibling()->GetNextSibling();
    ASSERT_EQ(two->Text(), "Two");
    tree->SetSelected(two);
    ::UpdateWindow(tree->Handle());
    TPTShTreeData* d = TPTCustomShellTree::DataOf(two);
    EXPECT_EQ(two->SelectedIndex, SysIconIndex(d->AbsIdList(), SHGFI_SMALLICON | SHGFI_OPENICON));
    // The open icon index is only checked after the node was selected and painted.
    EXPECT_NE(two->SelectedIndex, 0);

    tree->Refresh();
    EXPECT_TRUE(::IsWindowVisible(tree->Handle())) << "and so does a refresh";
    // Same node pointer after the refresh, so the selected node object survives it.
    EXPECT_EQ(tree->Selected(), two);
}

TEST_F(ShellTreeTest, HiddenFoldersFollowTheOptionAndAreReachedOnDemand) {
    fx.dir("Plain");
    fx.dir("Secret\\Inner", 0);
    ::SetFileAttributesA(fx.path("Secret").c_str(), FILE_ATTRIBUTE_HIDDEN);
    makeTree();
    TTreeNode* secret = node({"Secret"});
    ASSERT_NE(secret, nullptr) << "ptstoShowHidden is on by default";
    EXPECT_TRUE(secret->Cut()) << "hidden items are ghosted";
    EXPECT_FALSE(node({"Plain"})->Cut());

    // Clears only the ShowHidden bit; Fill rereads with it off.
    tree->SetOptions(kQuietTreeOptions & ~ptsto(ptstoShowHidden));
    tree->Fill();
    EXPECT_EQ(childTexts(tree->RootNode()), (std::vector<std::string>{"Plain"}));

    changes = 0;
    tree->SetSelectedPath(fx.path("Secret\\Inner"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "Inner");
    EXPECT_EQ(tree->SelectedPath(), fx.path("Secret\\Inner"));
    // One OnChange for the whole multi-level walk, not one per level.
    EXPECT_EQ(changes, 1);
    EXPECT_NE(node({"Secret"}), nullptr) << "the hidden element was added for the walk";
}

TEST_F(ShellTreeTest, SelectsDeepFoldersClicksAndParents) {
    std::string deep = "L1\\L2\\L3\\L4\\L5\\L6";
    fx.dir(deep);
    fx.dir("Side");
    makeTree();
    changes = 0;
    tree->SetSelectedPath(fx.path(deep));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "L6");
    EXPECT_EQ(tree->SelectedPath(), fx.path(deep));
    EXPECT_EQ(tree->SelectedFolder().Path(), fx.path(deep));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(node({"L1", "L2", "L3", "L4", "L5"})->Expanded());

    click(node({"Side"}));
    ASSERT_TRUE(pumpUntil([&] { return tree->SelectedPath() == fx.path("Side"); }));
    EXPECT_EQ(tree->SelectedFolder().Path(), fx.path("Side"));

    tree->SetSelectedPath(fx.path(deep));
    // Two levels up from L6 gives L4.
    tree->SelectParent(2);
    EXPECT_EQ(tree->SelectedPath(), fx.path("L1\\L2\\L3\\L4"));
    // A count beyond the depth stops at the root.
    tree->SelectParent(99);
    EXPECT_EQ(tree->Selected(), tree->RootNode()) << "never above the root";

    // At or above the base folder, and the desktop, select the root.
    tree->SetSelectedPath(fx.path("L1"));
    // above is handed to SelectIdList after the desktop case to cover the base folder itself.
    UniqueIdList above(CopyIdList(nullptr, tree->BaseFolder().IdList()));
    tree->SelectIdList(nullptr);
    EXPECT_EQ(tree->Selected(), tree->RootNode());
    tree->SetSelectedPath(fx.path("L1"));
    tree->SelectIdList(above.get());
    EXPECT_EQ(tree->Selected(), tree->RootNode());
}

TEST_F(ShellTreeTest, RefreshFollowsOutsideChangesAndKeepsTheSelection) {
    fx.dir("Keep\\Doomed\\Below");
    fx.dir("Keep\\Old");
    fx.dir("Keep\\Stay");
    fx.dir("Unread\\Child");
    makeTree();
    tree->SetSelectedPath(fx.path("Keep\\Doomed\\Below"));
    ASSERT_EQ(tree->Selected()->Text(), "Below");
    ASSERT_TRUE(node({"Keep"})->Expanded());

    fx.dir("Keep\\Added");
    ASSERT_TRUE(::MoveFileA(fx.path("Keep\\Old").c_str(), fx.path("Keep\\Renamed").c_str()));
    // Below was selected, so its node disappears with Doomed.
    ASSERT_TRUE(removeTree(fx.path("Keep\\Doomed")));
    fx.dir("Unread\\Later");
    changes = 0;
    fills = 0;
    tree->Refresh();
    // Added, Renamed and Stay, in that order.
    EXPECT_EQ(childTexts(node({"Keep"})), (std::vector<std::string>{"Added", "Renamed", "Stay"}));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->SelectedPath(), fx.path("Keep")) << "the nearest surviving ancestor";
    EXPECT_EQ(changes, 1) << "OnChange once, for the reselected node";
    // Unread got a new folder on disk, yet its node was never expanded and is not read by the
    // refresh.
    EXPECT_EQ(node({"Unread"})->GetFirstChild(), nullptr) << "unread nodes are not enumerated";

    // Nothing selected stays nothing selected.
    { tree->SetSelected(nullptr); }
    changes = 0;
    tree->Refresh();
    EXPECT_EQ(tree->Selected(), nullptr);
    // With no selection there is no node to reselect, so no OnChange.
    EXPECT_EQ(changes, 0);
}

TEST_F(ShellTreeTest, RenamesThroughLabelEditing) {
    fx.dir("Before\\Child");
    makeTree();
    EXPECT_FALSE(tree->RootNode()->EditText()) << "the root cannot be renamed";
    tree->SetSelectedPath(fx.path("Before\\Child"));
    TTreeNode* before = node({"Before"});
    ASSERT_TRUE(before->EditText());
    HWND edit = TreeView_GetEditControl(tree->Handle());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(guitest::Text(edit), "Before");
    ::SetWindowTextA(edit, "  After  ");
    // FALSE accepts the edit, which renames the folder on disk.
    TreeView_EndEditLabelNow(tree->Handle(), FALSE);
    EXPECT_TRUE(pathExists(fx.path("After")));
    EXPECT_FALSE(pathExists(fx.path("Before")));
    EXPECT_EQ(before->Text(), "After");
    EXPECT_EQ(TPTCustomShellTree::DataOf(node({"After", "Child"}))->Path(), fx.path("After\\Child"))
        << "descendants follow";
    EXPECT_EQ(tree->SelectedPath(), fx.path("After\\Child"));
    EXPECT_TRUE(tree->SkipNextNotification());
}

TEST_F(ShellTreeTest, CreatesNewFolderWithTheNextFreeName) {
    fx.dir("Home\\New Folder");
    fx.dir("Home\\New Folder (2)");
    makeTree();
    tree->SetSelectedPath(fx.path("Home"));
    EXPECT_TRUE(tree->CreateNewFolder());
    // "New Folder" and "(2)" exist, so the next free name is "(3)".
    EXPECT_TRUE(pathExists(fx.path("Home\\New Folder (3)")));
    EXPECT_TRUE(tree->IsEditing()) << "the new folder is opened for renaming";
    HWND edit = TreeView_GetEditControl(tree->Handle());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(guitest::Text(edit), "New Folder (3)");
    // TRUE cancels the edit, keeping "New Folder (3)".
    TreeView_EndEditLabelNow(tree->Handle(), TRUE);
    EXPECT_EQ(childTexts(node({"Home"})), (std::vector<std::string>{"New Folder", "New Folder (2)", "New Folder (3)"}));
}

TEST_F(ShellTreeTest, InvokesVerbsByName) {
    fx.dir("Victim");
    fx.dir("Bystander");
    makeTree();
    // Both the root and an unknown verb give S_FALSE; below, "DELETE" in capitals still matches.
    EXPECT_EQ(tree->InvokeVerb(tree->RootNode(), "delete"), S_FALSE) << "the root runs nothing";
    EXPECT_EQ(tree->InvokeVerb(node({"Victim"}), "no-such-verb"), S_FALSE);
    // The shell asks before deleting; answer it from another thread.
    std::thread answer([] {
        auto box = guitest::WaitForMessageBox();
        if (box) guitest::AnswerMessageBox(box, IDYES);
    });
    HRESULT hr = tree->InvokeVerb(node({"Victim"}), "DELETE");
    // Joined before the checks so the thread never outlives the test.
    answer.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(pathExists(fx.path("Victim")));
    EXPECT_EQ(childTexts(tree->RootNode()), (std::vector<std::string>{"Bystander"})) << "refreshed after the verb";
}

TEST_F(ShellTreeTest, DefaultKeysFollowTheOption) {
    fx.dir("Spot");
    makeTree();
    // 0xFFFF marks that OnKeyDown was never called.
    WORD seen = 0xFFFF;
    tree->OnKeyDown = [&](WORD& k, ui::TShiftState) { seen = k; };
    tree->SetSelectedPath(fx.path("Spot"));

    fx.dir("Fresh");
    key(VK_F5);
    ASSERT_TRUE(pumpUntil([&] { return node({"Fresh"}) != nullptr; })) << "F5 refreshes";
    EXPECT_EQ(seen, VK_F5) << "OnKeyDown runs before the default handling";

    key(VK_F2);
    ASSERT_TRUE(pumpUntil([&] { return tree->IsEditing(); })) << "F2 edits the label";
    TreeView_EndEditLabelNow(tree->Handle(), TRUE);
    // Waits for the edit to close before the options change.
    pumpUntil([&] { return !tree->IsEditing(); });

    tree->SetOptions(kQuietTreeOptions & ~ptsto(ptstoDefaultKeyHandling));
    fx.dir("Ignored");
    seen = 0;
    key(VK_F5);
    // OnKeyDown still runs with default handling off.
    ASSERT_TRUE(pumpUntil([&] { return seen == VK_F5; }));
    // A predicate that never holds just pumps for the given time, leaving room for a refresh to
    // show if one happened.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(node({"Ignored"}), nullptr) << "without the option F5 does nothing";
}

TEST_F(ShellTreeTest, NewFolderWarnsWhenEveryNameIsTaken) {
    fx.dir("Full");
    // Fifty "New Folder" names plus fifty "fldr" names.
    for (int i = 1; i <= 50; ++i) {
        fx.dir(i == 1 ? "Full\\New Folder" : "Full\\New Folder (" + std::to_string(i) + ")");
        fx.dir(i == 1 ? "Full\\fldr" : "Full\\fldr" + std::to_string(i));
    }
    makeTree();
    tree->SetSelectedPath(fx.path("Full"));
    // Written by the thread and read only after join.
    guitest::MessageBoxSeen seen;
    std::thread answer([&] {
        seen = guitest::WaitForMessageBox();
        if (seen) guitest::AnswerMessageBox(seen, IDOK);
    });
    EXPECT_FALSE(tree->CreateNewFolder());
    answer.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen.Caption, "Setup");
    EXPECT_NE(seen.Text.find("Unable to create the folder 'New Folder'"), std::string::npos) << seen.Text;
    EXPECT_NE(seen.Text.find(SysErrorMessage(ERROR_ALREADY_EXISTS)), std::string::npos) << seen.Text;
    // The folder was never read, and nothing was added.
    EXPECT_EQ(node({"Full"})->Count(), 0) << "nothing was read or created";
}

TEST_F(ShellTreeTest, TheWheelGoesToTheShellTreeUnderTheMouse) {
    // 80 rows so a 300-high tree has something to scroll.
    for (int i = 0; i < 80; ++i) fx.dir("Row" + std::to_string(100 + i));
    makeTree();
    tree->SetBounds({8, 8, 200, 300});
    TPTShellTree second;
    second.Create(form.Handle(), {212, 8, 200, 300});
    second.BaseFolder().SetPath(fx.path());
    ::SetFocus(tree->Handle());

    RECT r;
    ::GetWindowRect(second.Handle(), &r);
    LPARAM over = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), over);
    EXPECT_GT(::GetScrollPos(second.Handle(), SB_VERT), 0) << "the tree under the mouse scrolled";
    EXPECT_EQ(::GetScrollPos(tree->Handle(), SB_VERT), 0) << "the focused one did not";

    ::GetWindowRect(tree->Handle(), &r);
    over = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), over);
    EXPECT_GT(::GetScrollPos(tree->Handle(), SB_VERT), 0) << "over itself the tree scrolls itself";
}

TEST_F(ShellTreeTest, ShiftDelDeletesLikeDel) {
    fx.dir("Gone");
    fx.dir("Stays");
    makeTree();
    tree->SetSelectedPath(fx.path("Gone"));
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // Shift is marked down in this thread's keyboard state, which the tree reads when handling the
    // posted Delete.
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    std::thread answer([] {
        auto box = guitest::WaitForMessageBox();
        if (box) guitest::AnswerMessageBox(box, IDYES);
    });
    key(VK_DELETE);
    // The result is kept so Shift is released before anything is checked.
    bool gone = pumpUntil([&] { return !pathExists(fx.path("Gone")); });
    answer.join();
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_TRUE(gone);
    ASSERT_TRUE(pumpUntil([&] { return node({"Gone"}) == nullptr; })) << "the tree refreshed after the verb";
    EXPECT_NE(node({"Stays"}), nullptr);
}

TEST_F(ShellTreeTest, PaintsInTheWindowColourAndLeavesTheSharedImageListAlone) {
    // Checked before the window exists.
    EXPECT_EQ(tree->Color(), ui::clWindow) << "the tree's own colour, not the dialog's button face";
    // The shared list's background colour is read before painting, during each custom draw and
    // after.
    HIMAGELIST shared = SysImageList(0);
    const COLORREF before = ImageList_GetBkColor(shared);
    std::vector<COLORREF> duringPaint;
    tree->OnCustomDrawSh = [&](TPTCustomShellTree*, TPTCustomDraw*, TTreeNode*, TPTShTreeData*) {
        duringPaint.push_back(ImageList_GetBkColor(shared));
    };
    makeTree();
    ::RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    ASSERT_FALSE(duringPaint.empty()) << "the tree painted its items";
    for (COLORREF c : duringPaint) EXPECT_EQ(c, before) << "icons of other controls keep their background";
    EXPECT_EQ(ImageList_GetBkColor(shared), before);
}

TEST_F(ShellTreeTest, TheFormPassesSystemColourChangesToTheTree) {
    makeTree();
    // A red background is set so the reset to the window colour can be seen.
    TreeView_SetBkColor(tree->Handle(), RGB(200, 10, 10));
    ASSERT_EQ(TreeView_GetBkColor(tree->Handle()), RGB(200, 10, 10));
    ::SendMessageA(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(TreeView_GetBkColor(tree->Handle()), ::GetSysColor(COLOR_WINDOW))
        << "the tree heard of the change through its form and took the window colour again";
}
