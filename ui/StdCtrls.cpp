/*
 * Wraps the system button, edit, static and list box classes: each Create makes the window under
 * its parent, and notification codes reach CNCommand, which raises the control's event. Labels,
 * check boxes and radio buttons size themselves from TextExtent. Push buttons of a form pass the
 * heavy default border among themselves on focus changes, and radio buttons keep one checked per
 * parent in code.
 */
#include "ui/StdCtrls.h"

#include "ui/Form.h"
#include "ui/Guards.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kBoxWidth = 20;  // check box square plus the gap before the caption
constexpr int kBoxHeight = 17;
}  // namespace

// The window argument is not used; the text is measured on a memory DC with the font selected, or
// the default GUI font when none is given.
SIZE TextExtent(HWND, HFONT font, std::string_view text) {
    // A memory DC: measuring needs no window's DC, and getting one is slow.
    UniqueDc dc(::CreateCompatibleDC(nullptr));
    SelectObjectGuard select(dc.get(), font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc.get(), text.data(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return {r.right, r.bottom};
}

// Button

void Button::Create(Window& parent, Bounds b, std::string_view caption) {
    CreateHandle({"BUTTON", caption, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, b, &parent});
}

void Button::SetDefault(bool on) {
    default_ = on;
    DrawAsDefault(on);
}

void Button::DrawAsDefault(bool on) {
    const LONG style = ::GetWindowLongA(Handle(), GWL_STYLE);
    // BM_SETSTYLE is sent only when the look actually changes; its TRUE redraws the button.
    if (((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) == on) return;
    Perform(BM_SETSTYLE, (style & ~BS_TYPEMASK) | (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
}

void Button::WndProc(TMessage& m) {
    Window::WndProc(m);
    // The base handling runs first; only focus changes re-decide the borders.
    if (m.Msg != WM_SETFOCUS && m.Msg != WM_KILLFOCUS) return;
    const Form* form = ParentForm(*this);
    if (!form) return;
    const Button* focused = this;
    if (m.Msg == WM_KILLFOCUS) {
        // Focus going to another push button of the form takes the border along itself.
        auto* next = FromHandleAs<Button>(reinterpret_cast<HWND>(m.WParam));
        // That button's own WM_SETFOCUS redraws the borders, so nothing is done here.
        if (next && ParentForm(*next) == form) return;
        focused = nullptr;
    }
    // The form's push buttons, in one walk over its windows.
    std::vector<Button*> buttons;
    for (Window* w : ControlsWithin(form->Handle()))
        if (auto* b = As<Button>(w)) buttons.push_back(b);
    // A form without a default button looks as it always did. Default buttons on
    // hidden pages keep their border.
    if (std::none_of(buttons.begin(), buttons.end(), [](const Button* b) { return b->Default(); })) return;
    // A button gets the heavy border when it has the focus, or when it is a default button and
    // either no push button has the focus or it is hidden. Example: OK default and Cancel focused
    // draws Cancel heavy and OK plain; focus moving to an edit gives OK its border back.
    for (Button* b : buttons)
        b->DrawAsDefault(b == focused || (b->Default() && !(focused && ::IsWindowVisible(b->Handle()))));
}

bool Button::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // The result is set before OnClick, so the handler can still change it by SetModalResult.
    if (ModalResult)
        if (Form* f = ParentForm(*this)) f->SetModalResult(ModalResult);
    if (OnClick) OnClick();
    return true;
}

// Edit

void Edit::Create(Window& parent, Bounds b, std::string_view text, EditOptions o) {
    DWORD style = kChild | WS_TABSTOP;
    if (o.MultiLine)
        style |= ES_MULTILINE | ES_AUTOVSCROLL | (o.VerticalScroll ? WS_VSCROLL : 0);
    else
        style |= ES_AUTOHSCROLL;
    if (o.ReadOnly) style |= ES_READONLY;
    // Edits get the window colour unless a colour was set before Create.
    if (OwnColor() == clDefault) SetColor(clWindow);
    CreateHandle({"EDIT", text, style, o.Border ? DWORD(WS_EX_CLIENTEDGE) : 0, b, &parent});
}

void Edit::SetLines(const std::vector<std::string>& lines) {
    std::string all;
    // Example: {"a", "b"} becomes "a\r\nb"; no lines give an empty text.
    for (size_t i = 0; i < lines.size(); ++i) all += (i ? "\r\n" : "") + lines[i];
    SetText(all);
}

void Edit::SetText(std::string_view text) {
    settingText_ = true;
    // The flag is reset even when setting the text throws, so later user edits still reach
    // OnChange.
    ScopeExit reset([this]() noexcept { settingText_ = false; });
    Window::SetText(text);
}

bool Edit::CNCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (OnChange && !settingText_) OnChange();
    return true;
}

// Label

void Label::Create(Window& parent, int left, int top, std::string_view text) {
    // Made at the size of its text, so it is not sized again.
    CreateHandle({"STATIC",
                  text,
                  kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                  0,
                  {left, top, 0, 0},
                  &parent,
                  nullptr,
                  TextExtent(nullptr, FontOn(parent), text)});
}

void Label::Create(Window& parent, Bounds b, std::string_view text) {
    // Cleared before the handle exists, so later SetText and SetFont calls keep the given bounds.
    autoSize_ = false;
    CreateHandle({"STATIC", text, kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 0, b, &parent});
}

void Label::SetText(std::string_view text) {
    Window::SetText(text);
    AdjustSize();
}

void Label::SetFont(const Font& f) {
    Window::SetFont(f);
    AdjustSize();
}

void Label::AdjustSize() {
    // Keeps the left and top and takes the text's extent; does nothing for a fixed-size label or
    // before Create.
    if (!autoSize_ || !Handle()) return;
    Bounds b = GetBounds();
    SIZE s = TextExtent(Handle(), FontHandle(), Text());
    SetBounds({b.Left, b.Top, s.cx, s.cy});
}

// CheckBox and RadioButton

void CheckBox::CreateButton(Window& parent, int left, int top, std::string_view caption, DWORD kind) {
    CreateHandle({"BUTTON",
                  caption,
                  kChild | WS_TABSTOP | kind,
                  0,
                  {left, top, 0, 0},
                  &parent,
                  nullptr,
                  FittedSize(FontOn(parent), caption, parent.Dpi())});
}

void CheckBox::Create(Window& parent, int left, int top, std::string_view caption) {
    CreateButton(parent, left, top, caption, BS_AUTOCHECKBOX);
}

// The box, the gap and the caption in the font, at the DPI.
SIZE CheckBox::FittedSize(HFONT font, std::string_view caption, int dpi) {
    // Example: at 120 DPI a caption 50 pixels wide gives 50 + 25 = 75 wide by 21 high.
    return {TextExtent(nullptr, font, caption).cx + ScaleToDpi(kBoxWidth, dpi), ScaleToDpi(kBoxHeight, dpi)};
}

void CheckBox::AdjustSize() {
    if (!Handle()) return;
    const Bounds b = GetBounds();
    const SIZE s = FittedSize(FontHandle(), Text(), Dpi());
    SetBounds({b.Left, b.Top, s.cx, s.cy});
}

void CheckBox::SetFont(const Font& f) {
    Window::SetFont(f);
    AdjustSize();
}

bool CheckBox::Checked() const { return ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool on) { Perform(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }

bool CheckBox::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

void RadioButton::Create(Window& parent, int left, int top, std::string_view caption) {
    // BS_RADIOBUTTON does not check itself; CNCommand and SetChecked do the checking and the
    // grouping.
    CreateButton(parent, left, top, caption, BS_RADIOBUTTON);
}

void RadioButton::SetChecked(bool on) {
    bool was = Checked();
    CheckBox::SetChecked(on);
    // Unchecking, or checking an already checked button, neither clears the others nor raises
    // OnClick.
    if (!on || was) return;
    for (HWND h = ::GetWindow(::GetParent(Handle()), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // CheckBox::SetChecked changes the others without recursing here or raising their OnClick.
        if (auto* other = FromHandleAs<RadioButton>(h); other && other != this) other->CheckBox::SetChecked(false);
    }
    if (OnClick) OnClick();
}

bool RadioButton::CNCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    SetChecked(true);
    return true;
}

// ListBox

void ListBox::Create(Window& parent, Bounds b) {
    if (OwnColor() == clDefault) SetColor(clWindow);
    // LBS_NOTIFY makes the list box report LBN_SELCHANGE; LBS_NOINTEGRALHEIGHT keeps the given
    // height instead of rounding it to whole lines.
    CreateHandle({"LISTBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
                  b, &parent});
}

void ListBox::Clear() { Perform(LB_RESETCONTENT); }

void ListBox::Add(std::string_view item) {
    // Copied so the text passed to the list box ends in a terminator.
    std::string s(item);
    Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

int ListBox::Count() const { return static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

std::string ListBox::Item(int index) const {
    LRESULT n = ::SendMessageA(Handle(), LB_GETTEXTLEN, index, 0);
    if (n == LB_ERR) return {};
    // One extra character for the terminator LB_GETTEXT writes; the string is then cut to the
    // length it reports, and a bad index gives an empty string.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = ::SendMessageA(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
    return s;
}

int ListBox::ItemIndex() const { return static_cast<int>(::SendMessageA(Handle(), LB_GETCURSEL, 0, 0)); }
void ListBox::SetItemIndex(int index) { Perform(LB_SETCURSEL, index); }
int ListBox::ItemHeight() const { return static_cast<int>(::SendMessageA(Handle(), LB_GETITEMHEIGHT, 0, 0)); }
void ListBox::SetItemHeight(int h) { Perform(LB_SETITEMHEIGHT, 0, h); }

bool ListBox::CNCommand(WORD code) {
    if (code != LBN_SELCHANGE) return false;
    if (OnClick) OnClick();
    return true;
}

}  // namespace ui
