// The wizard on a display scaled to 144 DPI (the test runs with the prefix set so):
// every figure of the 96-DPI layout is 1.5 times as large, rounded as MulDiv does,
// fonts included, and nothing sticks out of the window.
#include "WizardHarness.h"
#include "shellpicker/FPTFolderBrowseDlg.h"
#include "shellpicker/UPTShellUtils.h"

#include <gtest/gtest.h>

namespace wizardtest {
namespace {

using namespace guitest;

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}

Rect In(HWND h, HWND form) {
    RECT r = BoundsIn(h, form);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int FontHeight(HWND h) {
    auto font = reinterpret_cast<HFONT>(::SendMessageA(h, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (!font || !::GetObjectA(font, sizeof lf, &lf)) return 0;
    return -lf.lfHeight;
}

class WizardAt144 : public WizardTest {
protected:
    void SetUp() override {
        HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        ASSERT_EQ(dpi, 144) << "the test must run on a display scaled to 144 DPI";
    }
};

TEST_F(WizardAt144, WindowAndControlsAreOneAndAHalfTimesTheirDesignSize) {
    Wizard w(platform, real);
    setup::TForm1& f = w.Form();
    HWND form = w.Handle();
    RECT client, window;
    ::GetClientRect(form, &client);
    ::GetWindowRect(form, &window);
    EXPECT_EQ(client.right, 744);   // 496
    EXPECT_EQ(client.bottom, 543);  // 362
    EXPECT_EQ(window.left, 630);    // 420
    EXPECT_EQ(window.top, 335);     // 223

    struct Case {
        const char* what;
        ui::Window& control;
        Rect expected;  // design figures in the comment
    };
    const Case cases[] = {
        {"banner", f.Image1, {0, 0, 246, 468}},                          // 0,0 164x312
        {"Next on the welcome page", f.Button1, {480, 492, 113, 32}},    // 320,328 75x21
        {"Cancel on the welcome page", f.Button2, {612, 492, 113, 32}},  // 408,328
        {"licence text", f.Memo1, {48, 156, 638, 230}},                  // 32,104 425x153
        {"accept", f.RadioButton1, {48, 396, 0, 26}},                    // 32,264 auto x17
        {"destination", f.Edit1, {48, 216, 530, 32}},                    // 32,144 353x21
        {"Browse...", f.Button9, {588, 216, 113, 32}},                   // 392,144 75x21
        {"Start-menu list", f.ListBox3, {51, 204, 638, 218}},            // 34,136 425x145
        {"progress", f.ProgressBar1, {42, 180, 656, 26}},                // 28,120 437x17
        {"current file", f.Label2, {41, 150, 660, 21}},                  // 27,100 440x14
        {"tips", f.Memo3, {48, 108, 662, 98}},                           // 32,72 441x65
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect seen = In(c.control.Handle(), form);
        if (c.expected.w == 0) seen.w = 0;  // sized by its caption
        EXPECT_EQ(seen, c.expected);
    }

    // Pictures drawn for 150 %, not the 96-DPI ones stretched.
    for (auto [image, width] : {std::pair{&f.Image1, 246}, {&f.Image2, 246}, {&f.Image3, 36}}) {
        BITMAP bm{};
        ASSERT_TRUE(::GetObjectA(image->Bitmap(), sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, width);
    }

    // Fonts: 11, 12 and 17 pixels at 96 DPI.
    EXPECT_EQ(FontHeight(form), 17);
    EXPECT_EQ(FontHeight(f.Button1.Handle()), 17);
    EXPECT_EQ(FontHeight(f.Memo2.Handle()), 18);
    EXPECT_EQ(FontHeight(f.CheckBox2.Handle()), 18);
    EXPECT_EQ(f.ListBox3.ItemHeight(), 20);  // 13
    HWND headline = FindChild(f.PageControl1.Page(0).Handle(), "Static", "Welcome to the Karvelo", false);
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(FontHeight(headline), 26);
    EXPECT_EQ(In(headline, form), (Rect{264, 24, In(headline, form).w, In(headline, form).h}));  // 176,16
    EXPECT_GE(In(headline, form).h, 26);
}

// Texts take the width of their words in the font the system has for the face
// (at 96 DPI too), so only controls with a size of their own are checked here.
bool SizedByText(HWND h) { return ClassName(h) == "Static" && !(::GetWindowLongA(h, GWL_STYLE) & SS_PATHELLIPSIS); }

TEST_F(WizardAt144, NoControlLeavesItsPage) {
    Wizard w(platform, real);
    HWND form = w.Handle();
    RECT client;
    ::GetClientRect(form, &client);
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        HWND sheet = w.Form().PageControl1.Page(page).Handle();
        int controls = 0;
        for (HWND c = ::GetWindow(sheet, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT), ++controls) {
            // Body and rule run edge to edge by design.
            if (ClassName(c) == "UiShape" || ClassName(c) == "UiBevel" || SizedByText(c)) continue;
            Rect r = In(c, form);
            SCOPED_TRACE(ClassName(c) + " \"" + Text(c).substr(0, 40) + "\"");
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.w, client.right);
            EXPECT_LE(r.y + r.h, client.bottom);
        }
        EXPECT_GT(controls, 2);
    }
}

// The folder dialog that Browse... opens, laid out at 144 DPI.
TEST_F(WizardAt144, FolderDialogScalesItsLayoutFontAndButtonPictures) {
    ui::ComInit com;
    shellpicker::ShellControlsUnit unit;
    shellpicker::TPTFrmFolderBrowseDlg dlg;
    HWND h = dlg.Handle();
    RECT client;
    ::GetClientRect(h, &client);
    EXPECT_EQ(client.right, 537);                                               // 358
    EXPECT_EQ(client.bottom, 470);                                              // 313
    EXPECT_EQ(In(dlg.PTShellTree1.Handle(), h), (Rect{12, 42, 512, 368}));      // 8,28 341x245
    EXPECT_EQ(In(dlg.ButtonPanel.Handle(), h), (Rect{0, 417, 537, 53}));        // 0,278 358x35
    EXPECT_EQ(In(dlg.OkBtn.Handle(), h), (Rect{18, 426, 113, 35}));             // 12,6 75x23 on the panel
    EXPECT_EQ(In(dlg.CreateNewFolderBtn.Handle(), h), (Rect{443, 5, 35, 33}));  // 295,3 23x22
    EXPECT_EQ(FontHeight(h), 17);
    EXPECT_EQ(FontHeight(dlg.OkBtn.Handle()), 17);
    EXPECT_EQ(FontHeight(dlg.PTShellTree1.Handle()), 17);
    // The button pictures are the ones drawn for 150 %, not the 16-pixel ones stretched.
    for (shellpicker::TPTSpeedButton* b : {&dlg.CreateNewFolderBtn, &dlg.DeleteFolderBtn}) {
        BITMAP bm{};
        ASSERT_TRUE(::GetObjectA(b->Glyph(0), sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, 24);
        EXPECT_EQ(bm.bmHeight, 24);
    }
}

}  // namespace
}  // namespace wizardtest
