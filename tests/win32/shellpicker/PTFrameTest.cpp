/*
 * Pixel-exact tests for the frame control: each style is painted into a memory bitmap and compared
 * with a picture built from plain line lists, without GDI. Canvas owns a 32-bit top-down DIB and
 * reads pixels back as COLORREF values. Expected rasterises polylines the way GDI draws them, and
 * expectSamePicture diffs the two. The caption tests measure the bounding box of the drawn ink
 * instead. A small host window checks which area a caption change invalidates and that repainting
 * it skips the background erase.
 */
#include "shellpicker/UPTFrame.h"

#include "ui/UniqueHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace shellpicker;

namespace {

// A fill that matches no system colour, so any pixel painted by a line or by text stands out from
// the background.
constexpr COLORREF kFill = RGB(0x12, 0x34, 0x56);
constexpr TColor kFillColor = static_cast<TColor>(kFill);

// A 32-bit top-down bitmap with its own memory DC.
class Canvas {
public:
    // The negative height makes the DIB top-down, so row 0 is the top row and pixel (x, y) sits at
    // bits_[y * w + x].
    Canvas(int w, int h) : w_(w), h_(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc_.reset(::CreateCompatibleDC(nullptr));
        bmp_.reset(::CreateDIBSection(dc_.get(), &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
        old_ = ::SelectObject(dc_.get(), bmp_.get());
        // Starts white so that anything Paint leaves untouched shows up as a mismatch against the
        // fill.
        for (int i = 0; i < w * h; ++i) bits_[i] = 0x00FFFFFF;  // white: shows what was not painted
    }
    // Selects the old bitmap back in before the members free the bitmap and the DC, so the bitmap
    // is never deleted while it is still selected.
    ~Canvas() { ::SelectObject(dc_.get(), old_); }
    HDC dc() const { return dc_.get(); }
    // Flushes GDI's batch first, because the bitmap memory may not yet hold the latest drawing.
    COLORREF at(int x, int y) const {
        ::GdiFlush();
        std::uint32_t p = bits_[y * w_ + x];
        // A 32-bit DIB pixel is 0x00RRGGBB in memory order, while COLORREF puts red in the low
        // byte, hence the swap.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    // Bounding box of pixels that differ from the colour given.
    RECT ink(COLORREF background) const {
        // If every pixel matches the background, the box stays as {w, h, -1, -1}, so right < left
        // means nothing was drawn; right and bottom are inclusive.
        RECT r{w_, h_, -1, -1};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (at(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    }
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> v;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) v.push_back(at(x, y));
        return v;
    }

private:
    int w_, h_;
    ui::UniqueDc dc_;
    ui::UniqueGdiObject bmp_;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// The picture a style should give, drawn from its line list independently of GDI:
// each polyline covers every point of its segments except its very last point.
class Expected {
public:
    Expected(int w, int h, COLORREF fill) : w_(w), h_(h), px_(w * h, fill) {}
    // Only horizontal, vertical or 45-degree segments are stepped correctly, because each step
    // moves by the sign of dx and dy.
    void polyline(int sysColor, std::vector<POINT> pts) {
        COLORREF c = ::GetSysColor(sysColor);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            POINT a = pts[i], b = pts[i + 1];
            int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
            // Each segment stops before its end point, but the next segment starts there, so only
            // the very last point of the whole polyline stays unset.
            for (POINT p = a; p.x != b.x || p.y != b.y; p.x += dx, p.y += dy) set(p.x, p.y, c);
        }
    }
    // Outline of (l,t)-(r,b), right and bottom exclusive.
    void outline(int sysColor, int l, int t, int r, int b) {
        // Returns to (l, t) and then takes one more step down, because the closing corner would
        // otherwise be left out as the excluded last point. For 0,0,20,11 this draws (0,0),
        // (19,0), (19,10), (0,10) and back.
        polyline(sysColor, {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}, {l, t + 1}});
    }
    const std::vector<COLORREF>& pixels() const { return px_; }

private:
    void set(int x, int y, COLORREF c) {
        // Points outside the bitmap are dropped, since several styles run their lines one pixel
        // past the edge, for example to R + 1 or T - 1.
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[y * w_ + x] = c;
    }
    int w_, h_;
    std::vector<COLORREF> px_;
};

constexpr int S = COLOR_BTNSHADOW, H = COLOR_BTNHIGHLIGHT, D = COLOR_3DDKSHADOW, F = COLOR_BTNFACE;

struct StyleCase {
    TPTFrameStyle style;
    const char* name;
    // Lines of the style for first/last column and row L, T, R, B.
    std::vector<std::pair<int, std::vector<POINT>>> (*lines)(int L, int T, int R, int B);
};

using Lines = std::vector<std::pair<int, std::vector<POINT>>>;
// One entry per style, with its lines in the order they are drawn: later lines overwrite earlier
// ones where they cross.
const StyleCase kStyles[] = {
    {ptfsNone, "None", [](int, int, int, int) { return Lines{}; }},
    {ptfsLowered, "Lowered",
     [](int L, int T, int R, int B) {
         // Lowered, for w = 37 and h = 23: the shadow runs from (0,21) up to (0,0) and across to
         // (35,0); the highlight runs along row 22 and up column 36, and its end point (36,-1) is
         // both excluded and clipped.
         return Lines{{S, {{L, B - 1}, {L, T}, {R, T}}},
                      {D, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 1, T + 1}}},
                      {F, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}}},
                      {H, {{L, B}, {R, B}, {R, T - 1}}}};
     }},
    {ptfsRaised, "Raised",
     [](int L, int T, int R, int B) {
         return Lines{{H, {{L, B - 1}, {L, T}, {R, T}}},
                      {F, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 1, T + 1}}},
                      {S, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}}},
                      {D, {{L, B}, {R, B}, {R, T - 1}}}};
     }},
    {ptfsDint, "Dint",
     [](int L, int T, int R, int B) {
         return Lines{{S, {{L, B - 1}, {L, T}, {R, T}}}, {H, {{L, B}, {R, B}, {R, T - 1}}}};
     }},
    {ptfsBump, "Bump",
     [](int L, int T, int R, int B) {
         return Lines{{H, {{L, B - 1}, {L, T}, {R, T}}}, {S, {{L, B}, {R, B}, {R, T - 1}}}};
     }},
    {ptfsHorzLine, "HorzLine",
     [](int L, int T, int R, int /*B*/) {
         // The end is R + 1 so that the excluded last point lies past the right edge, and column R
         // is still drawn.
         return Lines{{S, {{L, T}, {R + 1, T}}}, {H, {{L, T + 1}, {R + 1, T + 1}}}};
     }},
    {ptfsHorzEdge, "HorzEdge",
     [](int L, int T, int R, int B) {
         return Lines{{S, {{L, T}, {R + 1, T}}},
                      {S, {{L, B - 1}, {R + 1, B - 1}}},
                      {H, {{L, T + 1}, {R + 1, T + 1}}},
                      {H, {{L, B}, {R + 1, B}}}};
     }},
    {ptfsVertLine, "VertLine",
     [](int L, int T, int /*R*/, int B) {
         return Lines{{S, {{L, T}, {L, B + 1}}}, {H, {{L + 1, T}, {L + 1, B + 1}}}};
     }},
    {ptfsVertEdge, "VertEdge",
     [](int L, int T, int R, int B) {
         return Lines{{S, {{L, T}, {L, B + 1}}},
                      {S, {{R - 1, T}, {R - 1, B + 1}}},
                      {H, {{L + 1, T}, {L + 1, B + 1}}},
                      {H, {{R, T}, {R, B + 1}}}};
     }},
};

void expectSamePicture(const Canvas& got, const std::vector<COLORREF>& want, const char* what) {
    // Every mismatch is counted, but only the first five are reported, so that one wrong style
    // does not flood the output.
    int bad = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            COLORREF g = got.at(x, y), w = want[y * got.width() + x];
            if (g != w && ++bad <= 5)
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << std::hex << g << ", expected " << w;
        }
    EXPECT_EQ(bad, 0) << what;
}

TPTFrame& setUp(TPTFrame& f, int w, int h) {
    // Puts the frame at the origin, so that Paint output lines up with canvas coordinates.
    f.SetBounds(0, 0, w, h);
    f.SetColor(kFillColor);
    return f;
}

}  // namespace

TEST(TPTFrame, DefaultsAreCentredLoweredWithSpaceTwo) {
    TPTFrame f;
    EXPECT_EQ(f.Alignment(), taCenter);
    EXPECT_TRUE(f.DefaultDrawing());
    EXPECT_EQ(f.FrameSpace(), 2);
    EXPECT_EQ(f.FrameStyle(), ptfsLowered);
    EXPECT_EQ(f.Width(), 64);
    EXPECT_EQ(f.Height(), 48);
}

TEST(TPTFrame, EachStyleDrawsExactlyItsLines) {
    const int w = 37, h = 23, L = 0, T = 0, R = w - 1, B = h - 1;
    for (const auto& c : kStyles) {
        TPTFrame f;
        setUp(f, w, h).SetFrameStyle(c.style);
        int painted = 0;
        // Counts only calls whose sender is this frame; the test expects exactly one per Paint for
        // the styles listed in kStyles.
        f.OnPaint = [&](TPTCustomFrame& sender, HDC) { painted += &sender == &f; };
        Canvas canvas(w, h);
        f.Paint(canvas.dc());

        Expected want(w, h, kFill);
        for (auto& [color, pts] : c.lines(L, T, R, B)) want.polyline(color, pts);
        expectSamePicture(canvas, want.pixels(), c.name);
        EXPECT_EQ(painted, 1) << c.name;
    }
}

TEST(TPTFrame, SingleStyleOutlinesTheWholeControlInFrameColour) {
    const int w = 20, h = 11;
    TPTFrame f;
    setUp(f, w, h).SetFrameStyle(ptfsSingle);
    Canvas canvas(w, h);
    f.Paint(canvas.dc());
    Expected want(w, h, kFill);
    want.outline(COLOR_WINDOWFRAME, 0, 0, w, h);
    expectSamePicture(canvas, want.pixels(), "Single");
}

TEST(TPTFrame, GroupWithoutCaptionDrawsBoxAtTopAndSkipsOnPaint) {
    const int w = 30, h = 25, L = 0, T = 0, R = w - 1, B = h - 1, g = 1;  // h = 2 without caption
    TPTFrame f;
    setUp(f, w, h).SetFrameStyle(ptfsGroup);
    bool painted = false;
    f.OnPaint = [&](TPTCustomFrame&, HDC) { painted = true; };
    Canvas canvas(w, h);
    f.Paint(canvas.dc());
    Expected want(w, h, kFill);
    // With no caption, the box starts at the top: the highlight outline is one pixel right and
    // down from the shadow outline, whose top row is T + g - 1 = 0.
    want.outline(COLOR_BTNHIGHLIGHT, L + 1, T + g, R + 1, B + 1);
    want.outline(COLOR_BTNSHADOW, L, T + g - 1, R, B);
    expectSamePicture(canvas, want.pixels(), "Group");
    // The group style is expected to paint without calling OnPaint.
    EXPECT_FALSE(painted);
}

TEST(TPTFrame, GroupCaptionHidesTheTopLineBehindIt) {
    const int w = 120, h = 40;
    TPTFrame f;
    setUp(f, w, h).SetFrameStyle(ptfsGroup);
    f.SetCaption("Group");
    Canvas canvas(w, h);
    f.Paint(canvas.dc());
    RECT ink = canvas.ink(kFill);
    EXPECT_EQ(ink.left, 0);
    // The caption starts 8 pixels in; the shadow line's row is covered by its opaque background there.
    SIZE sz{};
    ::SelectObject(canvas.dc(), ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32A(canvas.dc(), "0", 1, &sz);
    // The top line is expected half a text height down, so that it passes through the middle of
    // the caption.
    const int lineRow = sz.cy / 2 - 1;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    SIZE text{};
    ::GetTextExtentPoint32A(canvas.dc(), "Group", 5, &text);
    // Before the caption and after it, plus a two-pixel margin, the line shows as shadow; across
    // the text width, the caption's background hides it.
    EXPECT_EQ(canvas.at(3, lineRow), shadow);
    for (int x = 8; x < 8 + text.cx; ++x) EXPECT_NE(canvas.at(x, lineRow), shadow) << x;
    EXPECT_EQ(canvas.at(8 + text.cx + 2, lineRow), shadow);
    EXPECT_EQ(canvas.at(w - 5, lineRow), shadow);
}

TEST(TPTFrame, CaptionFollowsAlignmentInsideFrameSpace) {
    const int w = 120, h = 24, space = 6;
    // With w = 120 and space = 6, the text box runs from x = 6 up to x = 113, which is exclusive.
    const int innerL = space, innerR = w - 1 - space;  // exclusive right edge of the text box
    for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
        TPTFrame f;
        setUp(f, w, h).SetFrameStyle(ptfsNone);
        f.SetFrameSpace(space);
        f.SetAlignment(a);
        f.SetCaption("WWW");
        Canvas canvas(w, h);
        f.Paint(canvas.dc());
        RECT ink = canvas.ink(kFill);
        ASSERT_GE(ink.right, ink.left) << "no caption drawn, alignment " << a;
        // Allows up to two pixels of gap, because glyphs rarely ink their full advance width.
        const int gapL = ink.left - innerL, gapR = innerR - 1 - ink.right;
        if (a == taLeftJustify) {
            EXPECT_TRUE(gapL >= 0 && gapL <= 2) << gapL;
        } else if (a == taRightJustify) {
            EXPECT_TRUE(gapR >= 0 && gapR <= 2) << gapR;
        } else {
            EXPECT_LE(std::abs(gapL - gapR), 2) << gapL << " " << gapR;
        }
        // gapB is measured from row h - 2, which leaves the last row out of the text area; four
        // pixels of slack absorbs the font's ascent and descent.
        const int gapT = ink.top, gapB = (h - 1) - 1 - ink.bottom;
        EXPECT_LE(std::abs(gapT - gapB), 4) << "vertically centred";
    }
}

TEST(TPTFrame, AmpersandMarksAMnemonicAndDoubleAmpersandDrawsOne) {
    const int w = 80, h = 24;
    // Returns the canvas in a unique_ptr: Canvas holds unique handles and declares a destructor,
    // so it can be neither copied nor moved.
    auto draw = [&](const char* caption) {
        TPTFrame f;
        setUp(f, w, h).SetFrameStyle(ptfsNone);
        f.SetCaption(caption);
        auto c = std::make_unique<Canvas>(w, h);
        f.Paint(c->dc());
        return c;
    };
    auto plain = draw("ABC"), marked = draw("&ABC"), doubled = draw("&&");
    RECT p = plain->ink(kFill), m = marked->ink(kFill);
    // An unchanged left edge and top show that the single ampersand itself is not drawn; the lower
    // bottom edge shows that the underline is.
    EXPECT_EQ(m.left, p.left);
    EXPECT_EQ(m.top, p.top);
    EXPECT_GT(m.bottom, p.bottom) << "the underline sits below the letters";
    RECT d = doubled->ink(kFill);
    EXPECT_GE(d.right, d.left) << "an ampersand is drawn";
}

TEST(TPTFrame, LongCaptionShowsItsStartFollowedByEllipsis) {
    const int w = 70, h = 17;
    const std::string caption = "Please choose the folder for the installation";
    TPTFrame f;
    setUp(f, w, h).SetFrameStyle(ptfsNone);
    f.SetFrameSpace(0);
    f.SetAlignment(taLeftJustify);
    f.SetCaption(caption);
    Canvas got(w, h);
    f.Paint(got.dc());

    // What fits: let the system shorten the text, then draw the short text plainly.
    Canvas want(w, h);
    ui::UniqueGdiObject brush(::CreateSolidBrush(kFill));
    RECT all{0, 0, w, h}, box{0, 0, w - 1, h - 1};
    ::FillRect(want.dc(), &all, static_cast<HBRUSH>(brush.get()));
    ::SelectObject(want.dc(), ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(want.dc(), TRANSPARENT);
    ::SetTextColor(want.dc(), ::GetSysColor(COLOR_WINDOWTEXT));
    // DT_MODIFYSTRING writes the shortened text back into the buffer, which can be longer than the
    // input because of the added ellipsis, so the NUL padding gives it room.
    std::string shortText = caption + std::string(8, '\0');
    RECT scratch = box;
    ::DrawTextExA(want.dc(), shortText.data(), -1, &scratch,
                  DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT, nullptr);
    // Cuts the string at the first NUL, leaving only the text that DrawTextEx produced.
    shortText = shortText.c_str();
    ASSERT_GE(shortText.size(), 4u);
    ASSERT_EQ(shortText.substr(shortText.size() - 3), "...");
    // The shortened text must be a prefix of the caption followed by "...", so the comparison
    // checks truncation at the end and not in the middle.
    ASSERT_EQ(caption.rfind(shortText.substr(0, shortText.size() - 3), 0), 0u);
    ::DrawTextA(want.dc(), shortText.c_str(), -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    expectSamePicture(got, want.pixels(), "ellipsis");
}

namespace {
// A parent window that paints its frame and counts what it is asked to do.
struct Host {
    // Static, because the window procedure is a plain function with no pointer back to the Host
    // object.
    static inline int erases = 0, paints = 0;
    static inline TPTFrame* frame = nullptr;
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_ERASEBKGND) ++erases;
        if (m == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(w, &ps);
            // The frame has no window of its own here; it draws into the parent's paint DC.
            if (frame) frame->PaintOn(dc);
            ::EndPaint(w, &ps);
            return 0;
        }
        return ::DefWindowProcA(w, m, wp, lp);
    }
    HWND hwnd = nullptr;
    Host() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "PTFrameTestHost";
        // The system-colour-plus-one value is the Win32 convention for a class background brush in
        // a system colour.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        ::RegisterClassA(&wc);
        hwnd = ::CreateWindowExA(0, "PTFrameTestHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(hwnd);
    }
    ~Host() {
        // Clears the frame pointer before destruction, so that messages sent while the window
        // closes do not reach a frame that no longer exists.
        frame = nullptr;
        ::DestroyWindow(hwnd);
    }
};
}  // namespace

TEST(TPTFrame, CaptionChangeInvalidatesOnlyInsideTheLinesWithoutErasing) {
    Host host;
    ASSERT_TRUE(host.hwnd);
    const int l = 20, t = 30, w = 100, h = 40;
    // Walks the enum by integer value, so it covers every style whose value lies between ptfsNone
    // and ptfsVertEdge.
    for (int s = ptfsNone; s <= ptfsVertEdge; ++s) {
        auto style = static_cast<TPTFrameStyle>(s);
        TPTFrame f;
        f.SetFrameStyle(style);
        f.SetBounds(l, t, w, h);
        f.SetParent(host.hwnd);
        // Cleared at the end of each pass, because f is destroyed when the iteration ends.
        Host::frame = &f;
        ::UpdateWindow(host.hwnd);
        ::ValidateRect(host.hwnd, nullptr);

        f.SetCaption("changed " + std::to_string(s));
        RECT dirty{};
        ASSERT_TRUE(::GetUpdateRect(host.hwnd, &dirty, FALSE)) << s;
        RECT b = TPTCustomFrame::Border(style);
        // The expected dirty area is the frame's bounds shrunk by its style's border, so the frame
        // lines themselves are not redrawn.
        RECT want{l + b.left, t + b.top, l + w - b.right, t + h - b.bottom};
        EXPECT_TRUE(::EqualRect(&dirty, &want))
            << "style " << s << ": got " << dirty.left << "," << dirty.top << "," << dirty.right << "," << dirty.bottom;
        Host::erases = Host::paints = 0;
        ::UpdateWindow(host.hwnd);
        EXPECT_EQ(Host::paints, 1);
        // No erase message means the caption change invalidated without asking for the background
        // to be erased, which avoids a flash of the class brush.
        EXPECT_EQ(Host::erases, 0);
        Host::frame = nullptr;
    }
}

TEST(TPTFrame, BordersMatchTheLinesOfEachStyle) {
    const struct {
        TPTFrameStyle style;
        RECT border;
    } cases[] = {
        {ptfsNone, {0, 0, 0, 0}},     {ptfsGroup, {0, 0, 0, 0}},    {ptfsLowered, {2, 2, 2, 2}},
        {ptfsRaised, {2, 2, 2, 2}},   {ptfsDint, {1, 1, 1, 1}},     {ptfsBump, {1, 1, 1, 1}},
        {ptfsSingle, {1, 1, 1, 1}},   {ptfsHorzLine, {0, 2, 0, 0}}, {ptfsHorzEdge, {0, 2, 0, 2}},
        {ptfsVertLine, {2, 0, 0, 0}}, {ptfsVertEdge, {2, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        RECT b = TPTCustomFrame::Border(c.style);
        EXPECT_TRUE(::EqualRect(&b, &c.border)) << c.style;
    }
}

TEST(TPTFrame, PaintOnDrawsAtItsBoundsInTheParent) {
    TPTFrame f;
    f.SetColor(kFillColor);
    f.SetFrameStyle(ptfsNone);
    f.SetBounds(5, 7, 10, 4);
    Canvas canvas(30, 20);
    f.PaintOn(canvas.dc());
    // Against the white canvas, the ink box gives the frame's placement: bounds at (5, 7) with
    // size 10 by 4 give inclusive corners (5, 7) and (14, 10).
    RECT ink = canvas.ink(RGB(255, 255, 255));
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 7);
    EXPECT_EQ(ink.right, 14);
    EXPECT_EQ(ink.bottom, 10);
}
