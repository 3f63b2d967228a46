// The tree-view base: custom-draw objects and their Apply, the object-based
// custom draw on a real control, and the keyboard rules of the node menu.
#include "shellpicker/UPTShellUtils.h"
#include "shellpicker/UPTTreeList.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <vector>

using namespace shellpicker;

namespace {

// A memory DC with distinct text and background colours, so the tests can tell which DC colour
// feeds the font and which the brush. result starts at a sentinel, so a value left untouched can
// be seen.
struct DrawRig {
    DrawRig() : dc(::CreateCompatibleDC(nullptr)) {
        ::SetTextColor(dc.get(), RGB(1, 2, 3));
        ::SetBkColor(dc.get(), RGB(4, 5, 6));
        // As the control does: its font is selected before it asks.
        ::SelectObject(dc.get(), ::GetStockObject(DEFAULT_GUI_FONT));
        rec.nmcd.hdc = dc.get();
    }
    ui::UniqueDc dc;
    NMTVCUSTOMDRAW rec{};
    LRESULT result = 0x7777;
};

// Exposes the protected key hook.
class KeyTree : public TPTCustomTreeView {
public:
    // Calls the protected KeyDown directly, so the node-menu rules are tested without real key
    // input.
    void Press(WORD key, ui::TShiftState shift) { KeyDown(key, shift); }
};

}  // namespace

TEST(TPTCustomDraw, StagesAndStartingState) {
    struct Case {
        DWORD stage;
        int want;
    };
    // Control pre-paint, post-paint, item pre-paint and item post-paint map to 1, 2, 4 and 5, and
    // both erase stages, item or not, map to 0.
    const Case cases[] = {{CDDS_PREPAINT, 1},      {CDDS_POSTPAINT, 2}, {CDDS_ITEMPREPAINT, 4},
                          {CDDS_ITEMPOSTPAINT, 5}, {CDDS_PREERASE, 0},  {CDDS_ITEM | CDDS_PREERASE, 0}};
    for (const auto& c : cases) {
        // Each case gets a fresh rig, so nothing one case sets reaches the next.
        DrawRig r;
        r.rec.nmcd.dwDrawStage = c.stage;
        TPTTvCustomDraw cd(r.rec, r.result, nullptr);
        EXPECT_EQ(cd.DrawStage(), c.want) << c.stage;
        EXPECT_FALSE(cd.FontChanged);
        EXPECT_FALSE(cd.BrushChanged);
        EXPECT_EQ(cd.Font()->Color(), RGB(1, 2, 3)) << "the font takes the DC's text colour";
        EXPECT_EQ(cd.Brush()->Color(), RGB(4, 5, 6)) << "the brush takes the DC's background colour";
    }
}

TEST(TPTCustomDraw, ApplyRules) {
    enum Change { None, FontColour, FontFace, BrushColour };
    struct Case {
        const char* what;
        DWORD stage;
        bool notifyItems, skip, fixed;
        Change change;
        LRESULT want;
    };
    // A fixed result keeps the sentinel even when skipping default drawing. A colour-only change
    // needs no new font, a change of weight does, and the post-paint stage adds nothing whatever
    // was set.
    const Case cases[] = {
        {"control pre-paint asks for items", CDDS_PREPAINT, true, false, false, None, CDRF_NOTIFYITEMDRAW},
        {"control pre-paint without items", CDDS_PREPAINT, false, false, false, None, CDRF_DODEFAULT},
        {"fixed result stays", CDDS_PREPAINT, true, false, true, None, 0x7777},
        {"skip default", CDDS_ITEMPREPAINT, false, true, false, None, CDRF_SKIPDEFAULT},
        {"skip default with a fixed result", CDDS_ITEMPREPAINT, false, true, true, None, 0x7777},
        {"colour only: no new font", CDDS_ITEMPREPAINT, false, false, false, FontColour, CDRF_DODEFAULT},
        {"another face selects a font", CDDS_ITEMPREPAINT, false, false, false, FontFace, CDRF_NEWFONT},
        {"post-paint does nothing more", CDDS_ITEMPOSTPAINT, true, true, false, FontFace, CDRF_DODEFAULT},
    };
    for (const auto& c : cases) {
        DrawRig r;
        r.rec.nmcd.dwDrawStage = c.stage;
        TPTTvCustomDraw cd(r.rec, r.result, nullptr);
        cd.NotifyItems = c.notifyItems;
        cd.SkipDefault = c.skip;
        cd.ResultFixed = c.fixed;
        if (c.change == FontColour) cd.Font()->SetColor(RGB(200, 0, 0));
        // Modify() gives write access to the font's LOGFONT, so a heavier weight counts as a
        // different face.
        if (c.change == FontFace) cd.Font()->Modify().lfWeight = FW_BOLD;
        cd.Apply();
        EXPECT_EQ(r.result, c.want) << c.what;
        if (c.change == FontColour) {
            // A colour-only change is passed through the record's clrText field.
            EXPECT_EQ(r.rec.clrText, RGB(200, 0, 0)) << c.what;
        }
    }
    DrawRig r;
    r.rec.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    TPTTvCustomDraw cd(r.rec, r.result, nullptr);
    // Setting the brush colour marks BrushChanged, and Apply then writes the colour into
    // clrTextBk.
    cd.Brush()->SetColor(RGB(9, 9, 9));
    EXPECT_TRUE(cd.BrushChanged);
    cd.Apply();
    EXPECT_EQ(r.rec.clrTextBk, RGB(9, 9, 9));
}

class TreeListWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::Application().Initialize(); }
    // Each test gets a new form with a tree of alpha (holding child) and beta. alpha is expanded
    // so child is visible and gets its own item notifications.
    void SetUp() override {
        form.Create({.Caption = "tree list", .Left = 20, .Top = 20, .ClientWidth = 300, .ClientHeight = 300});
        form.Show();
        tree.CreateTree(form.Handle(), {0, 0, 300, 300});
        a = tree.AddChild(nullptr, "alpha");
        tree.AddChild(a, "child");
        tree.AddChild(nullptr, "beta");
        a->Expand(false);
    }
    // Invalidating and then calling UpdateWindow makes the tree paint, and so raise its
    // custom-draw notifications, before paint() returns.
    void paint() {
        ::InvalidateRect(tree.Handle(), nullptr, TRUE);
        ::UpdateWindow(tree.Handle());
    }
    ui::Form form;
    KeyTree tree;
    TTreeNode* a = nullptr;
};

TEST_F(TreeListWindow, ObjectCustomDrawRunsUntilAFrameworkEventIsSet) {
    std::vector<int> stages;
    std::vector<std::string> items;
    tree.OnTvCustomDrawEx = [&](TPTCustomTreeView*, TPTCustomDraw* cd, TTreeNode* n) {
        stages.push_back(cd->DrawStage());
        if (n) items.push_back(n->Text());
    };
    paint();
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), 1) << "control pre-paint first";
    // Stage 4 appearing shows the control pre-paint answer asked the control for item
    // notifications.
    EXPECT_NE(std::find(stages.begin(), stages.end(), 4), stages.end()) << "item notifications were asked for";
    EXPECT_NE(std::find(items.begin(), items.end(), "child"), items.end());

    stages.clear();
    // Once the framework's own OnCustomDrawItem is set, the object-based handler no longer runs at
    // all.
    tree.OnCustomDrawItem = [](TTreeNode*, NMTVCUSTOMDRAW&, bool&) {};
    paint();
    EXPECT_TRUE(stages.empty()) << "the framework's own event switches the objects off";
}

TEST_F(TreeListWindow, KeyboardMenuKeys) {
    std::vector<TTreeNode*> asked;
    POINT at{};
    tree.OnNodeContextMenu = [&](TPTCustomTreeView*, TTreeNode* n, POINT& p, ui::TPopupMenu*&) {
        asked.push_back(n);
        at = p;
    };
    // 0xFFFF is a value no case uses, so a key OnKeyDown never saw can be told apart.
    WORD seen = 0xFFFF;
    tree.OnKeyDown = [&](WORD& k, ui::TShiftState) { seen = k; };
    TTreeNode* b = a->GetNextSibling();
    tree.SetSelected(b);

    struct Case {
        WORD key;
        ui::TShiftState shift;
        bool opens;
    };
    // Shift+F10 and the Apps key open the menu. Adding Ctrl to either, or F10 alone, does not.
    const Case cases[] = {
        {VK_F10, ui::ssShift, true},  {VK_APPS, 0, true}, {VK_F10, ui::ssShift | ui::ssCtrl, false},
        {VK_APPS, ui::ssCtrl, false}, {VK_F10, 0, false},
    };
    for (const auto& c : cases) {
        asked.clear();
        tree.Press(c.key, c.shift);
        EXPECT_EQ(asked.size(), c.opens ? 1u : 0u) << c.key << "/" << c.shift;
        // When the menu opens, the key is set to 0 before OnKeyDown runs, so the normal handler
        // sees nothing.
        EXPECT_EQ(seen, c.opens ? 0 : c.key) << "OnKeyDown sees the key cleared when the menu took it";
        if (c.opens && !asked.empty()) {
            EXPECT_EQ(asked[0], b);
            RECT r = b->DisplayRect(true);
            // The menu is placed at the centre of the node's text rectangle: a rectangle from 20
            // to 60 across gives x = 40.
            EXPECT_EQ(at.x, (r.left + r.right) / 2);
            EXPECT_EQ(at.y, (r.top + r.bottom) / 2);
        }
    }
    // Nothing selected and no popup menu: nothing happens.
    tree.SetSelected(nullptr);
    asked.clear();
    // With nothing selected, the Apps key opens no menu for any node.
    tree.Press(VK_APPS, 0);
    EXPECT_TRUE(asked.empty());
}
