// Every page of the wizard as the live window shows it, against the page layout.
#include "WizardHarness.h"
#include "setup/wizard/LicenseText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace wizardtest {
namespace {

using namespace guitest;

// Each kind maps to the face/height string given by FontName. None turns off the font comparison
// for that row.
enum FontKind : char { None = '-', Default = 'D', Body = 'B', Title = 'T', Headline = 'H' };
// As a width, Auto only requires a width greater than zero. As a height, Auto skips the check
// entirely.
constexpr int Auto = 0;  // sized by its text: only the position is fixed
// Any value other than NoCheck is compared against the button state: 1 means checked and 0 means
// unchecked.
constexpr int NoCheck = -1;

// One expected child control of a page. It is matched by class, text and top-left corner, and the
// remaining fields are then compared.
struct Row {
    int page;
    const char* cls;
    const char* text;
    int x, y, w, h;
    bool enabled;
    int checked;
    FontKind font;
};

// Title, subtitle, product icon, button-face body and the rule above the buttons.
std::vector<Row> Frame(int page, const char* title, const char* subtitle) {
    // Coordinates are compared with BoundsIn(control, form). They are therefore relative to the
    // form, which lets values such as x = -1 appear.
    return {
        {page, "Static", title, 20, 9, Auto, Auto, true, NoCheck, Title},
        {page, "Static", subtitle, 36, 32, Auto, Auto, true, NoCheck, Body},
        {page, "UiImage", "", 444, 12, 32, 32, true, NoCheck, None},
        {page, "UiShape", "", -1, 58, 498, 306, true, NoCheck, None},
        {page, "UiBevel", "", -1, 312, 498, 2, true, NoCheck, None},
    };
}

// Side banner and the button-face band under it.
std::vector<Row> BannerFrame(int page) {
    // Used only for pages 0 and 7, which have the banner layout instead of the title frame.
    return {
        {page, "UiImage", "", 0, 0, 164, 312, true, NoCheck, None},
        {page, "UiShape", "", -1, 312, 498, 51, true, NoCheck, None},
    };
}

// Compared byte for byte with the Edit's text, so the CRLF breaks and trailing spaces must stay
// exactly as written.
const char* const kTips =
    "Several functions (lock, hide, and encrypt) of this program can only be available \r\n"
    "for user with administrator privilege. Now we check that you are not logging on as \r\n"
    "the administrator account. Please follow these steps to resolve this problem. ";

// Every bottom-row button shares y = 328, a 75×21 size and the Default font. Only x and enabled
// vary; for example, page 1's Next starts disabled.
Row Btn(int page, const char* text, int x, bool enabled = true) {
    return {page, "Button", text, x, 328, 75, 21, enabled, NoCheck, Default};
}

// Row order does not matter, because each row is looked up with find_if. Only the per-page row
// count is compared with the number of children.
std::vector<Row> Layout() {
    std::vector<Row> rows;
    // Appends a copy of each page's rows to the single flat list.
    auto add = [&](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };

    add(BannerFrame(0));
    add({
        {0, "Static", "Welcome to the Karvelo", 176, 16, Auto, Auto, true, NoCheck, Headline},
        {0, "Static", "Setup Wizard", 176, 40, Auto, Auto, true, NoCheck, Headline},
        {0, "Static", "This will install Karvelo 1.2 on your computer.", 176, 88, Auto, Auto, true, NoCheck, Body},
        {0, "Static", "Click Next to continue,or Cancel to exit Setup.", 176, 120, Auto, Auto, true, NoCheck, Body},
        Btn(0, "Next >", 320),
        Btn(0, "Cancel", 408),
    });

    add(Frame(1, "License Agreement", "Please read the following important information before continuing."));
    add({
        {1, "Static", "Please read the following License Agreement. You must accept the terms of this", 32, 68, Auto,
         Auto, true, NoCheck, Body},
        {1, "Static", "agreement before continuing with the installation.", 32, 84, Auto, Auto, true, NoCheck, Body},
        {1, "Edit", setup::LicenseText, 32, 104, 425, 153, true, NoCheck, Default},
        {1, "Button", "I accept the agreement", 32, 264, Auto, 17, true, 0, Body},
        {1, "Button", "I do not accept the agreement", 32, 284, Auto, 17, true, 1, Body},
        Btn(1, "< Back", 240),
        Btn(1, "Next >", 320, false),
        Btn(1, "Cancel", 408),
    });

    add(Frame(2, "Select Destination Location", "Where should Karvelo be install?"));
    add({
        {2, "UiImage", "", 40, 83, 24, 24, true, NoCheck, None},
        {2, "Static", "Setup will install Karvelo into the following folder.", 72, 88, Auto, Auto, true, NoCheck, Body},
        {2, "Static", "To continue, click Next, If you would like to select a different folder, click Browse.", 32, 120,
         Auto, Auto, true, NoCheck, Body},
        {2, "Edit", "C:\\Program Files\\Halcyra Soft", 32, 144, 353, 21, true, NoCheck, Default},
        {2, "Button", "Browse...", 392, 144, 75, 21, true, NoCheck, Default},
        {2, "Static", "Space available:", 43, 272, Auto, Auto, true, NoCheck, Body},
        {2, "Static", "The program requires at least 15 MB of disk space.", 43, 290, Auto, Auto, true, NoCheck, Body},
        Btn(2, "< Back", 240),
        Btn(2, "Next >", 320),
        Btn(2, "Cancel", 408),
    });

    add(Frame(3, "Choose Start Menu Folder", "Choose a Start Menu folder for the Karvelo shortcuts."));
    add({
        {3, "Static", "Select the Start Menu folder in which you would like to create the program's shortcuts. You", 34,
         68, Auto, Auto, true, NoCheck, Body},
        {3, "Static", "can also enter a name to create a new folder.", 34, 84, Auto, Auto, true, NoCheck, Body},
        {3, "Edit", "Karvelo", 34, 108, 425, 21, true, NoCheck, Default},
        {3, "ListBox", "", 34, 136, 425, 145, true, NoCheck, Default},
        {3, "Button", "Do not create shortcuts", 34, 288, Auto, 17, true, 0, Body},
        Btn(3, "< Back", 240),
        Btn(3, "Next >", 320),
        Btn(3, "Cancel", 408),
    });

    add(Frame(4, "Select Additional Tasks", "which additional tasks should be performed?"));
    add({
        {4, "Static", "Select the additional tasks you would like setup to perform while installing Karvelo,", 34, 68,
         Auto, Auto, true, NoCheck, Body},
        {4, "Static", "then click Next.", 34, 84, Auto, Auto, true, NoCheck, Body},
        {4, "Static", "Additional icons:", 34, 136, Auto, Auto, true, NoCheck, Body},
        {4, "Button", "Create a desktop icon", 47, 158, Auto, 17, true, 1, Body},
        Btn(4, "< Back", 240),
        Btn(4, "Next >", 320),
        Btn(4, "Cancel", 408),
    });

    add(Frame(5, "Ready to install", "Setup now ready to begin installing Karvelo on your computer."));
    add({
        {5, "Static", "Click install to continue with the installation,or click Back if you want to review or", 34, 68,
         Auto, Auto, true, NoCheck, Body},
        {5, "Static", "change any settings.", 34, 84, Auto, Auto, true, NoCheck, Body},
        {5, "Edit", "", 45, 120, 412, 177, true, NoCheck, Body},
        Btn(5, "< Back", 240),
        Btn(5, "Install", 320),
        Btn(5, "Cancel", 408),
    });

    add(Frame(6, "Installing", "Please wait while Setup installs Karvelo on your Computer."));
    add({
        {6, "Static", "Extracting files...", 27, 80, Auto, Auto, true, NoCheck, Body},
        {6, "Static", "", 27, 100, 440, 14, true, NoCheck, Body},
        {6, "msctls_progress32", "", 28, 120, 437, 17, true, NoCheck, None},
        Btn(6, "Cancel", 408),
    });

    add(BannerFrame(7));
    add({
        {7, "Static", "Completing the Karvelo ", 176, 16, Auto, Auto, true, NoCheck, Headline},
        {7, "Static", "Setup Wizard.", 176, 40, Auto, Auto, true, NoCheck, Headline},
        {7, "Static", "Setup has finished installing Karvelo on your ", 176, 88, Auto, Auto, true, NoCheck, Body},
        {7, "Static", "computer.The application may be launched by selecting the", 176, 104, Auto, Auto, true, NoCheck,
         Body},
        {7, "Static", "installed icon.", 176, 120, Auto, Auto, true, NoCheck, Body},
        {7, "Static", "Click Finish to exit Setup", 176, 160, Auto, Auto, true, NoCheck, Body},
        {7, "Button", "Launch Karvelo", 179, 208, Auto, 17, true, 1, Body},
        {7, "Button", "Finish", 328, 328, 75, 21, true, NoCheck, Default},
    });

    add(Frame(8, "Tips", "Please read the following information carefully."));
    add({
        {8, "Edit", kTips, 32, 72, 441, 65, true, NoCheck, Body},
        {8, "Static", "Right click the installer > Select the operation to 'Run as administrator'  > ", 32, 150, Auto,
         Auto, true, NoCheck, Body},
        {8, "Static", "Install the program.", 32, 166, Auto, Auto, true, NoCheck, Body},
        Btn(8, "Continue >", 320),
        Btn(8, "Cancel", 408),
    });
    return rows;
}

// A snapshot of one child control. The handle is kept so its font can be read later, and only for
// rows that check it.
struct Seen {
    std::string cls, text;
    RECT r;
    bool enabled;
    bool checked;
    HWND h;
};

// Formats the font as face/height[/bold]. A negative lfHeight gives the character height, so -12
// becomes "12". Returns "none" when the control has no font or GetObjectA fails.
std::string FontOf(HWND h) {
    auto font = reinterpret_cast<HFONT>(::SendMessageA(h, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (!font || !::GetObjectA(font, sizeof lf, &lf)) return "none";
    // Only weights of FW_BOLD (700) or more count as bold, so a semibold weight of 600 would
    // report plain.
    return std::string(lf.lfFaceName) + "/" + std::to_string(-lf.lfHeight) + (lf.lfWeight >= FW_BOLD ? "/bold" : "");
}

// Returns the exact strings that FontOf builds. The empty string for None is never compared,
// because such rows skip the font check.
std::string FontName(FontKind k) {
    switch (k) {
    case Default: return "Microsoft Sans Serif/11";
    case Body: return "MS Sans Serif/12";
    case Title: return "MS Sans Serif/12/bold";
    case Headline: return "Microsoft Sans Serif/17";
    default: return "";
    }
}

class WizardLayout : public WizardTest {};

// Checks the top-level window: caption, class, screen position, client size, style bits, font,
// page container, icons and list item height.
TEST_F(WizardLayout, WindowGeometryStyleAndContainer) {
    Wizard w(platform, real);
    HWND h = w.Handle();
    EXPECT_EQ(Text(h), "Setup-Karvelo");
    EXPECT_EQ(ClassName(h), "UiForm");
    RECT wr, cr;
    ::GetWindowRect(h, &wr);
    ::GetClientRect(h, &cr);
    EXPECT_EQ(wr.left, 420);
    EXPECT_EQ(wr.top, 223);
    EXPECT_EQ(cr.right, 496);
    EXPECT_EQ(cr.bottom, 362);
    LONG style = ::GetWindowLongA(h, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(FontOf(h), FontName(Default));

    // Pages fill the window; no tab strip anywhere.
    HWND pc = w.Form().PageControl1.Handle();
    EXPECT_EQ(ClassName(pc), "UiPageControl");
    RECT pr = BoundsIn(pc, h);
    // The page control starts left of and above the client area and is 504 wide against a 496-wide
    // client, so its own edges fall outside the visible area.
    EXPECT_EQ(pr.left, -4);
    EXPECT_EQ(pr.top, -6);
    EXPECT_EQ(pr.right - pr.left, 504);
    // The expected height works out to 379.
    EXPECT_EQ(pr.bottom - pr.top, 399 - 20);
    EXPECT_EQ(FindChild(h, "SysTabControl32", nullptr, false), nullptr);
    // Nine sheets: pages 0 to 7 plus page 8, the tips page. Each sheet must start at the form
    // origin and cover at least the 496×362 client area.
    EXPECT_EQ(w.Form().PageControl1.PageCount(), 9);
    for (int i = 0; i < 9; ++i) {
        RECT r = BoundsIn(w.Form().PageControl1.Page(i).Handle(), h);
        EXPECT_EQ(r.left, 0) << "page " << i;
        EXPECT_EQ(r.top, 0) << "page " << i;
        EXPECT_GE(r.right, 496) << "page " << i;
        EXPECT_GE(r.bottom, 362) << "page " << i;
    }
    // With the default platform the wizard opens on the welcome page.
    EXPECT_EQ(w.Page(), 0);
    // Pictures came with the program.
    for (ui::Image* img : {&w.Form().Image1, &w.Form().Image2, &w.Form().Image3}) EXPECT_FALSE(img->Empty());
    // The title bar's icon is the small image of the icon, not the large one made smaller.
    for (auto [which, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        auto icon = reinterpret_cast<HICON>(::SendMessageA(h, WM_GETICON, static_cast<WPARAM>(which), 0));
        ICONINFO info{};
        // GetIconInfo gives the caller both the colour and the mask bitmaps. They are held in
        // UniqueGdiObject handles for the rest of this iteration.
        ASSERT_TRUE(icon && ::GetIconInfo(icon, &info)) << which;
        ui::UniqueGdiObject colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        ::GetObjectA(info.hbmColor, sizeof bm, &bm);
        // The GetObjectA result is not checked. Because bm starts zeroed, a failure shows up as a
        // width of 0 and fails this comparison.
        EXPECT_EQ(bm.bmWidth, ::GetSystemMetrics(size)) << which;
    }
    EXPECT_EQ(w.Form().ListBox3.ItemHeight(), 13);
}

TEST_F(WizardLayout, EveryPageShowsItsControlsWhereTheyBelong) {
    Wizard w(platform, real);
    HWND form = w.Handle();
    const std::vector<Row> rows = Layout();
    // All nine pages are inspected without navigating. The children of hidden sheets can still be
    // enumerated and measured.
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<Seen> seen;
        HWND sheet = w.Form().PageControl1.Page(page).Handle();
        // Only direct children of the sheet are listed, so controls nested inside another child
        // are neither counted nor matched.
        for (HWND c = ::GetWindow(sheet, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            seen.push_back({ClassName(c), Text(c), BoundsIn(c, form), bool(::IsWindowEnabled(c)), IsChecked(c), c});
        int expected = 0;
        for (const Row& row : rows) {
            if (row.page != page) continue;
            ++expected;
            SCOPED_TRACE(std::string(row.cls) + " \"" + row.text + "\"");
            // The first matching child wins. Two identical rows could both be satisfied by the
            // same control, while the count check at the end still catches missing ones.
            auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
                return s.cls == row.cls && s.text == row.text && s.r.left == row.x && s.r.top == row.y;
            });
            if (it == seen.end()) {
                // On a miss, this lists same-class controls that share either the text or the
                // position, so the failure shows whether the control moved or its text changed.
                std::ostringstream similar;
                for (const Seen& s : seen)
                    if (s.cls == row.cls && (s.text == row.text || (s.r.left == row.x && s.r.top == row.y)))
                        similar << " [" << s.text << " at " << s.r.left << "," << s.r.top << "]";
                ADD_FAILURE() << "not on the page at " << row.x << "," << row.y << "; similar:" << similar.str();
                continue;
            }
            // Width and height come from the bounds measured relative to the form.
            const int width = it->r.right - it->r.left, height = it->r.bottom - it->r.top;
            if (row.w != Auto) {
                EXPECT_EQ(width, row.w);
            } else {
                EXPECT_GT(width, 0);
            }
            if (row.h != Auto) {
                EXPECT_EQ(height, row.h);
            }
            EXPECT_EQ(it->enabled, row.enabled);
            if (row.checked != NoCheck) {
                EXPECT_EQ(it->checked, row.checked == 1);
            }
            if (row.font != None) {
                EXPECT_EQ(FontOf(it->h), FontName(row.font));
            }
        }
        // The number of children must equal the page's row count, so an extra control fails even
        // when every row matched.
        EXPECT_EQ(int(seen.size()), expected) << "controls on the page";
    }
}

// All three memos must be read-only and multiline. The licence memo scrolls and has a sunken edge,
// the tips memo has no border, and both path edits stay editable.
TEST_F(WizardLayout, MemosAreReadOnlyAndTheTipsBoxIsBorderless) {
    Wizard w(platform, real);
    auto style = [](ui::Window& c) { return ::GetWindowLongA(c.Handle(), GWL_STYLE); };
    auto exStyle = [](ui::Window& c) { return ::GetWindowLongA(c.Handle(), GWL_EXSTYLE); };
    for (ui::Edit* memo : {&w.Form().Memo1, &w.Form().Memo2, &w.Form().Memo3}) {
        EXPECT_TRUE(style(*memo) & ES_READONLY);
        EXPECT_TRUE(style(*memo) & ES_MULTILINE);
    }
    EXPECT_TRUE(style(w.Form().Memo1) & WS_VSCROLL);
    EXPECT_TRUE(exStyle(w.Form().Memo1) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(exStyle(w.Form().Memo3) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(style(w.Form().Memo3) & WS_BORDER);
    EXPECT_FALSE(style(w.Form().Edit1) & ES_READONLY);
    EXPECT_FALSE(style(w.Form().Edit2) & ES_READONLY);
}

}  // namespace
}  // namespace wizardtest
