/*
 * Implements the folder browse dialog: an owner-drawn glyph button, a sizeable form and the
 * component that runs the form modally. The form holds a shell tree, a form-painted status line,
 * two glyph buttons and a bottom panel with OK, Cancel, Create and Delete. DoExecute builds the
 * form with CreateForm and copies the component's handlers, size, title, options and folders onto
 * it in InitForm. It then shows the form modally and reads back the size, the window state and, on
 * OK, the selected folder in ReadForm. On the form, FormShow fills the tree and localizes texts
 * only for the modal run, FormResize lays everything out from the client rectangle, and ChangeDpi
 * rescales the parts the framework leaves alone.
 */
#include "shellpicker/FPTFolderBrowseDlg.h"

#include "shellpicker/PTDialogs.rh"
#include "ui/Application.h"
#include "ui/Guards.h"
#include "common/error.h"

#include <commctrl.h>
#include <windowsx.h>

namespace shellpicker {

namespace {

// Client size and minimum track size the form is created with; the panel height and grip size pass
// through Scale wherever they are placed.
constexpr int kClientWidth = 358, kClientHeight = 313;
constexpr int kMinTrackWidth = 366, kMinTrackHeight = 340;
constexpr int kPanelHeight = 35;
constexpr int kGripSize = 13;
constexpr DWORD kSizeGripStyle = 0x56000010;  // child, visible, clip siblings/children, SBS_SIZEGRIP

// The glyph drawn for the DPI (16 pixels square at 96 DPI).
HBITMAP LoadGlyph(const char* name, int dpi) {
    // LoadImage with a zero width and height loads the bitmap at its own size as a DIB section,
    // and gives null if the named resource is absent.
    const std::string picture = ui::PictureName(name, MAKEINTRESOURCEA(2) /* RT_BITMAP */, dpi);
    return static_cast<HBITMAP>(
        ::LoadImageA(::GetModuleHandleA(nullptr), picture.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// True only when every requested bit is set, not just any of them.
bool HasStyle(const ui::Window& w, DWORD bits) { return (::GetWindowLongA(w.Handle(), GWL_STYLE) & bits) == bits; }

// Keeps the text before the first '|'. "A|B" gives "A", and a hint without '|' comes back whole
// because find returns npos.
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

}  // namespace

// ---- TPTSpeedButton ----------------------------------------------------------

void TPTSpeedButton::Create(ui::Window& parent, ui::Bounds b) { CreateCustom("PTSpeedButton", parent, b); }

// Either bitmap may be null; a null normal glyph makes Paint draw only the background and edge.
void TPTSpeedButton::SetGlyphs(HBITMAP normal, HBITMAP disabled) {
    glyph_.reset(normal);
    disabled_.reset(disabled);
    Invalidate();
}

void TPTSpeedButton::Paint(HDC dc, const RECT& client) {
    ::FillRect(dc, &client, BackgroundBrush());
    const bool enabled = Enabled();
    RECT edge = client;
    if (enabled && down_)
        ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (enabled && hot_)
        ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    if (!glyph_) return;
    // The disabled picture is used only when the button is disabled and a disabled bitmap was
    // given.
    HBITMAP picture = !enabled && disabled_ ? Glyph(1) : Glyph(0);
    BITMAP bm{};
    ::GetObjectA(picture, sizeof bm, &bm);
    const int size = bm.bmWidth;  // square, drawn for the button's DPI
    const int shift = enabled && down_ ? 1 : 0;
    // Centres the square glyph and moves it by one pixel when pressed. For a 23x22 client and a
    // 16-pixel glyph, x = (23-16)/2 = 3 and y = (22-16)/2 = 3, or 4 and 4 while down.
    const int x = (client.right - size) / 2 + shift, y = (client.bottom - size) / 2 + shift;
    // Without a dedicated disabled bitmap, DrawState embosses the normal glyph instead.
    if (!enabled && !disabled_) {
        ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(picture), 0, x, y, size, size,
                     DST_BITMAP | DSS_DISABLED);
        return;
    }
    // The guard is declared after the memory DC, so it is destroyed first and deselects the bitmap
    // before the DC is deleted.
    ui::UniqueDc mem(::CreateCompatibleDC(dc));
    ui::SelectObjectGuard select(mem.get(), picture);
    ::BitBlt(dc, x, y, size, size, mem.get(), 0, 0, SRCCOPY);
}

void TPTSpeedButton::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The capture makes WM_LBUTTONUP arrive even when the mouse is released outside the
        // button.
        down_ = true;
        ::SetCapture(Handle());
        Invalidate();
        return;
    case WM_LBUTTONUP: {
        const bool wasDown = down_;
        down_ = false;
        ::ReleaseCapture();
        Invalidate();
        RECT r;
        ::GetClientRect(Handle(), &r);
        POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // A release outside the client rectangle cancels the click, and so does a release not
        // preceded by a press.
        if (wasDown && ::PtInRect(&r, p) && OnClick) OnClick();
        return;
    }
    case BM_CLICK:  // as for a system button: lets keyboard-less callers press it
        if (Enabled() && OnClick) OnClick();
        return;
    case WM_MOUSEMOVE:
        // TME_LEAVE is armed once per entry; the WM_MOUSELEAVE it brings clears hot_, so the next
        // move arms it again.
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, Handle(), 0};
            ::TrackMouseEvent(&t);
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        return;
    case WM_ENABLE: Invalidate(); break;
    }
    // Only WM_MOUSEMOVE, WM_ENABLE and unhandled messages reach the base; the button messages
    // above return early.
    ui::CustomControl::WndProc(m);
}

// ---- TPTFrmFolderBrowseDlg -------------------------------------------------------

TPTFrmFolderBrowseDlg::TPTFrmFolderBrowseDlg() {
    Create({.Caption = "",
            .ClientWidth = kClientWidth,
            .ClientHeight = kClientHeight,
            .BorderStyle = ui::bsSizeable,
            .Icons = {.SystemMenu = true, .Minimize = false, .Maximize = true},
            .Owner = ::GetActiveWindow()});
    SetColor(ui::clBtnFace);
    SetFont(font_);
    SetMinTrackSize(kMinTrackWidth, kMinTrackHeight);

    // Glyph buttons and the panel get 96-DPI bounds here, and FormResize later moves them to the
    // real client size.
    CreateNewFolderBtn.Create(*this, {295, 3, 23, 22});
    CreateNewFolderBtn.Hint = LoadStr(PTS_FORM_CREATE_HINT);
    CreateNewFolderBtn.OnClick = [this] { CreateBtnClick(); };
    DeleteFolderBtn.Create(*this, {325, 3, 23, 22});
    // LoadGlyphs chooses the glyph set from highColorGlyphs_; FormShow may switch it to the 8-bit
    // set and reload.
    LoadGlyphs();
    DeleteFolderBtn.Hint = LoadStr(PTS_FORM_DELETE_HINT);
    DeleteFolderBtn.OnClick = [this] { DeleteBtnClick(); };

    // StatusTxt is not a window. It takes the form's handle as its parent, and WndProc paints it
    // in WM_PAINT, which is why its bounds are scaled by hand.
    StatusTxt.SetParent(Handle());
    StatusTxt.SetBounds(Scale(8), Scale(8), Scale(281), Scale(17));
    StatusTxt.SetAlignment(taLeftJustify);
    StatusTxt.SetFrameSpace(0);
    StatusTxt.SetFrameStyle(ptfsNone);
    StatusTxt.SetFont(font_.Handle(Dpi()));
    StatusTxt.SetCaption(LoadStr(PTS_FORM_STATUS));

    PTShellTree1.ShowRoot = true;
    PTShellTree1.HideSelection = false;
    PTShellTree1.SetOptions(ptsto(ptstoVirtualFolders) | ptsto(ptstoDesignInteractive) | ptsto(ptstoContextMenus) |
                            ptsto(ptstoDynamicRefresh));
    PTShellTree1.CreateTree(Handle(), {8, 28, 341, 245});
    PTShellTree1.Perform(TVM_SETINDENT, Scale(19));
    PTShellTree1.OnChange = [this](ui::TTreeNode* node) { PTShellTree1Change(node); };

    ButtonPanel.Create(*this, {0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight});
    OkBtn.Create(ButtonPanel, {12, 6, 75, 23}, "OK");
    OkBtn.ModalResult = ui::mrOk;
    OkBtn.SetDefault(true);
    CancelBtn.Create(ButtonPanel, {92, 6, 75, 23}, "Cancel");
    CancelBtn.ModalResult = ui::mrCancel;
    CreateBtn.Create(ButtonPanel, {186, 6, 75, 23}, LoadStr(PTS_CREATE_BTN));
    CreateBtn.OnClick = [this] { CreateBtnClick(); };
    DeleteBtn.Create(ButtonPanel, {266, 6, 75, 23}, LoadStr(PTS_DELETE_BTN));
    DeleteBtn.OnClick = [this] { DeleteBtnClick(); };

    // If the tooltip window fails to appear, tips_ stays null and AddToolTip and LocalizeTexts
    // skip it.
    tips_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
    AddToolTip(CreateNewFolderBtn);
    AddToolTip(DeleteFolderBtn);

    RECT client;
    ::GetClientRect(Handle(), &client);
    const int grip = Scale(kGripSize);
    // A SCROLLBAR with SBS_SIZEGRIP sits in the bottom-right corner and is raised above its
    // siblings so the panel does not cover it.
    sizeGrip_ = ::CreateWindowExA(0, "SCROLLBAR", "", kSizeGripStyle, client.right - grip, client.bottom - grip, grip,
                                  grip, Handle(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowPos(sizeGrip_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // These handlers are attached only after every control exists, so FormShow and FormResize
    // never see a half-built form.
    OnShow = [this] { FormShow(); };
    OnResize = [this] { FormResize(); };
}

// The window goes first, while the controls still exist to see their handles go.
TPTFrmFolderBrowseDlg::~TPTFrmFolderBrowseDlg() { Destroy(); }

void TPTFrmFolderBrowseDlg::AddToolTip(TPTSpeedButton& button) {
    if (!tips_) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND keys the tool by the button's window handle, which LocalizeTexts reuses to
    // update it. TTF_SUBCLASS lets the tooltip see the button's mouse messages.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = Handle();
    ti.uId = reinterpret_cast<UINT_PTR>(button.Handle());
    std::string text = ShortHint(button.Hint);
    // The tooltip control copies the text during the send, so a local string is enough.
    ti.lpszText = text.data();
    ::SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// Each mapped dialog option sets or clears exactly one tree bit. Tree bits with no mapping, such
// as DesignInteractive or DynamicRefresh, are left unchanged.
void TPTFrmFolderBrowseDlg::ApplyOptions(TPTFolderBrowseDlgOptions options) {
    options_ = options;
    static constexpr struct {
        TPTFolderBrowseDlgOption dialog;
        TPTShellTreeOption tree;
    } kMapped[] = {
        {ptfbContextMenus, ptstoContextMenus},
        {ptfbIncludeNonFolders, ptstoIncludeNonFolders},
        {ptfbOleDrag, ptstoOleDrag},
        {ptfbOleDrop, ptstoOleDrop},
        {ptfbVirtualFolders, ptstoVirtualFolders},
        {ptfbShowHidden, ptstoShowHidden},
    };
    TPTShellTreeOptions tree = PTShellTree1.Options();
    for (const auto& m : kMapped) {
        const TPTShellTreeOptions bit = ptsto(m.tree);
        // For example, a tree holding ContextMenus with options lacking ptfbContextMenus loses
        // that bit, while a present ptfbShowHidden adds ShowHidden.
        tree = HasOption(options, m.dialog) ? TPTShellTreeOptions(tree | bit) : TPTShellTreeOptions(tree & ~bit);
    }
    PTShellTree1.SetOptions(tree);

    const bool buttons = HasOption(options, ptfbCreateDeleteButtons);
    CreateBtn.SetVisible(buttons);
    DeleteBtn.SetVisible(buttons);
    CreateNewFolderBtn.SetVisible(HasOption(options, ptfbCreateFolderIcon));
    DeleteFolderBtn.SetVisible(HasOption(options, ptfbDeleteFolderIcon));
    PTShellTree1.SetReadOnly(HasOption(options, ptfbReadOnly));
    // Button visibility changes where OK, Cancel and the glyph buttons go, so the layout is
    // redone.
    FormResize();
}

void TPTFrmFolderBrowseDlg::LocalizeTexts() {
    OkBtn.SetText(LoadStr(PTS_OK));
    CancelBtn.SetText(LoadStr(PTS_CANCEL));
    // Hints take the form "short|long"; only the short part is sent to the tooltip.
    CreateNewFolderBtn.Hint = LoadStr(PTS_CREATE_FOLDER) + "|" + LoadStr(PTS_CREATE_FOLDER_HINT);
    DeleteFolderBtn.Hint = LoadStr(PTS_DELETE) + "|" + LoadStr(PTS_DELETE_HINT);
    for (TPTSpeedButton* b : {&CreateNewFolderBtn, &DeleteFolderBtn}) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = Handle();
        ti.uId = reinterpret_cast<UINT_PTR>(b->Handle());
        std::string text = ShortHint(b->Hint);
        ti.lpszText = text.data();
        if (tips_) ::SendMessageA(tips_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // A title already set by InitForm is kept; the default caption applies only when the text is
    // empty.
    if (Text().empty()) SetText(LoadStr(PTS_BROWSE_FOR_FOLDER));
}

// Steps of showing, after the framework's own; only for the modal run itself.
void TPTFrmFolderBrowseDlg::FormShow() {
    if (!Modal()) return;
    // AutoFill is added only here, so the tree is filled once the modal run shows it and not while
    // InitForm sets it up.
    PTShellTree1.SetOptions(PTShellTree1.Options() | ptsto(ptstoAutoFill));
    PTShellTree1.Fill();
    LocalizeTexts();
    if (IsHighColorScreen()) {
        // Once set, the flag also makes later ChangeDpi calls reload the 8-bit set.
        highColorGlyphs_ = true;
        LoadGlyphs();
    }
    if (OnFormShow) OnFormShow(this);
}

void TPTFrmFolderBrowseDlg::LoadGlyphs() {
    if (highColorGlyphs_) {
        CreateNewFolderBtn.SetGlyphs(LoadGlyph("ptscp_newfolder16_8bpp", Dpi()),
                                     LoadGlyph("ptscp_newfolder16_8bpp_disabled", Dpi()));
        DeleteFolderBtn.SetGlyphs(LoadGlyph("ptscp_delete16_8bpp", Dpi()),
                                  LoadGlyph("ptscp_delete16_8bpp_disabled", Dpi()));
    } else {
        CreateNewFolderBtn.SetGlyphs(LoadGlyph("ptscp_newfolder16", Dpi()),
                                     LoadGlyph("ptscp_newfolder16_disabled", Dpi()));
        // The low-colour delete glyph has no disabled bitmap, so Paint embosses it through
        // DrawState.
        DeleteFolderBtn.SetGlyphs(LoadGlyph("ptscp_delete16", Dpi()), nullptr);
    }
}

void TPTFrmFolderBrowseDlg::ChangeDpi(int dpi) {
    if (dpi == Dpi()) return;
    // The old DPI is captured before the base call changes it. StatusTxt bounds then scale by
    // new/old, so a left of 8 at 96 DPI becomes MulDiv(8, 120, 96) = 10 at 120 DPI.
    const int old = Dpi();
    ui::Form::ChangeDpi(dpi);
    // The status line is drawn by the form itself, not a window of its own.
    auto at = [&](int v) { return ::MulDiv(v, dpi, old); };
    StatusTxt.SetBounds(at(StatusTxt.Left()), at(StatusTxt.Top()), at(StatusTxt.Width()), at(StatusTxt.Height()));
    StatusTxt.SetFont(font_.Handle(dpi));
    PTShellTree1.Perform(TVM_SETINDENT, Scale(19));
    LoadGlyphs();
    if (sizeGrip_) {
        const int grip = Scale(kGripSize);
        ::SetWindowPos(sizeGrip_, nullptr, 0, 0, grip, grip, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FormResize();
}

void TPTFrmFolderBrowseDlg::FormResize() {
    // Nothing is laid out until the panel exists, or while the form is minimized and its client
    // rectangle is empty.
    if (!ButtonPanel.Handle() || ::IsIconic(Handle())) return;
    RECT window, client;
    ::GetWindowRect(Handle(), &window);
    ::GetClientRect(Handle(), &client);
    // The status line and tree widths come from the outer window width minus Scale(24), not from
    // the client width.
    const int W = window.right - window.left;

    // The panel is docked to the bottom edge.
    const int panelHeight = Scale(kPanelHeight);
    ButtonPanel.SetBounds({0, client.bottom - panelHeight, client.right, panelHeight});
    const int panelTop = client.bottom - panelHeight;

    StatusTxt.SetWidth(W - Scale(24));
    ui::Bounds tree = PTShellTree1.GetBounds();
    tree.Top = StatusTxt.Top() + StatusTxt.Height() + Scale(8);
    tree.Width = W - Scale(24);
    // At 96 DPI with client.bottom 313, panelTop is 278 and tree.Top is 8 + 17 + 8 = 33, so the
    // height is 278 - 8 - 33 = 237.
    tree.Height = panelTop - Scale(8) - tree.Top;
    PTShellTree1.SetBounds(tree);

    ui::Bounds ok = OkBtn.GetBounds(), cancel = CancelBtn.GetBounds();
    // With Create and Delete shown, OK and Cancel line up from the tree's left edge; otherwise
    // they sit right-aligned, 16 pixels in.
    if (HasOption(options_, ptfbCreateDeleteButtons)) {
        ok.Left = tree.Left;
        cancel.Left = ok.Left + ok.Width + Scale(4);
    } else {
        cancel.Left = client.right - Scale(16) - cancel.Width;
        ok.Left = cancel.Left - Scale(4) - ok.Width;
    }
    OkBtn.SetBounds(ok);
    CancelBtn.SetBounds(cancel);

    // Visible glyph buttons are placed right to left, and x ends where the status line must stop.
    // With client.right 358 and 23-wide buttons, Delete starts at 319, Create at 288, and the
    // status width becomes 284 - 8 = 276.
    int x = client.right - Scale(16);
    if (HasStyle(DeleteFolderBtn, WS_VISIBLE)) {
        ui::Bounds b = DeleteFolderBtn.GetBounds();
        b.Left = x - b.Width;
        DeleteFolderBtn.SetBounds(b);
        x = b.Left - Scale(8);
    }
    if (HasStyle(CreateNewFolderBtn, WS_VISIBLE)) {
        ui::Bounds b = CreateNewFolderBtn.GetBounds();
        b.Left = x - b.Width;
        CreateNewFolderBtn.SetBounds(b);
        x = b.Left - Scale(4);
    }
    StatusTxt.SetBounds(StatusTxt.Left(), StatusTxt.Top(), x - StatusTxt.Left(), StatusTxt.Height());
    if (sizeGrip_) {
        const int grip = Scale(kGripSize);
        ::SetWindowPos(sizeGrip_, nullptr, client.right - grip, client.bottom - grip, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TPTFrmFolderBrowseDlg::PTShellTree1Change(ui::TTreeNode* node) {
    // A node without data leaves the buttons and OnSelChange untouched.
    TPTShTreeData* data = node ? static_cast<TPTShTreeData*>(node->Data) : nullptr;
    if (!data) return;
    const bool hasPath = !data->Path().empty();
    CreateBtn.SetEnabled(hasPath);
    CreateNewFolderBtn.SetEnabled(hasPath);
    // Deleting also needs the node not to be the tree's top node, so the root can never be
    // deleted.
    const bool canDelete = hasPath && node != PTShellTree1.TopNode();  // not the root
    DeleteBtn.SetEnabled(canDelete);
    DeleteFolderBtn.SetEnabled(canDelete);
    if (OnSelChange) OnSelChange(this, data->AbsIdList());
}

void TPTFrmFolderBrowseDlg::CreateBtnClick() { PTShellTree1.CreateNewFolder(); }

// The shell's "delete" verb is invoked on the selection, and the tree is then refreshed to drop
// the removed folder.
void TPTFrmFolderBrowseDlg::DeleteBtnClick() {
    ui::TTreeNode* node = PTShellTree1.Selected();
    if (!node || !node->Data || node == PTShellTree1.TopNode()) return;
    PTShellTree1.InvokeVerb(node, "delete");
    PTShellTree1.Refresh();
}

void TPTFrmFolderBrowseDlg::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
    case WM_PAINT: {
        ui::PaintDC dc(Handle());
        StatusTxt.PaintOn(dc.get());
        m.Result = 0;
        return;
    }
    case WM_COMMAND:
        // Enter and Esc, turned into commands by the dialog navigation; the
        // buttons themselves sit on the panel.
        if (m.LParam == 0 && (LOWORD(m.WParam) == IDOK || LOWORD(m.WParam) == IDCANCEL)) {
            (LOWORD(m.WParam) == IDOK ? OkBtn : CancelBtn).Perform(BM_CLICK);
            return;
        }
        break;
    case WM_SHOWWINDOW:
        // On hiding during the modal run, the base handles the message first and OnFormClose comes
        // after.
        if (!m.WParam && Modal()) {
            ui::Form::WndProc(m);
            if (OnFormClose) OnFormClose(this);
            return;
        }
        break;
    }
    ui::Form::WndProc(m);
}

// ---- TPTCustomFolderBrowseDlg ----------------------------------------------------

TPTCustomFolderBrowseDlg::TPTCustomFolderBrowseDlg() {
    Title.clear();
    Options = ptfbDefaultOptions;
}

TPTCustomFolderBrowseDlg::~TPTCustomFolderBrowseDlg() = default;

// DoExecute gets its form from here and then configures it through InitForm.
std::unique_ptr<TPTFrmFolderBrowseDlg> TPTCustomFolderBrowseDlg::CreateForm() {
    return std::make_unique<TPTFrmFolderBrowseDlg>();
}

void TPTCustomFolderBrowseDlg::InitForm(TPTFrmFolderBrowseDlg& form) {
    form.OnSelChange = OnSelChange;
    form.OnFormShow = OnFormShow;
    form.OnFormClose = OnFormClose;
    form.PTShellTree1.OnAddItem = OnAddItem;
    form.PTShellTree1.OnCustomDrawSh = OnTvCustomDrawSh;
    form.PTShellTree1.OnCustomDrawShEx = OnTvCustomDrawShEx;

    form.StatusTxt.SetCaption(StatusText);

    RECT r;
    ::GetWindowRect(form.Handle(), &r);
    // A FormWidth or FormHeight of zero or less falls back to the window's current size.
    const int w = FormWidth > 0 ? FormWidth : r.right - r.left;
    const int h = FormHeight > 0 ? FormHeight : r.bottom - r.top;
    // Centred on the screen's work area at the size it opens with.
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::SetWindowPos(form.Handle(), nullptr, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

    form.SetWindowState(FormWindowState);
    form.SetText(Title.empty() ? LoadStr(PTS_BROWSE_FOR_FOLDER) : Title);
    form.ApplyOptions(Options);
    // The tree gets pointers to the component's own folder objects, which stay alive for as long
    // as the form exists.
    form.PTShellTree1.SetBaseFolder(&baseFolder_);
    form.PTShellTree1.SetSelectedFolder(&selectedFolder_);
}

void TPTCustomFolderBrowseDlg::ReadForm(TPTFrmFolderBrowseDlg& form) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (::GetWindowPlacement(form.Handle(), &wp)) {
        // The size is read from the normal position, so a maximized dialog saves its restored
        // size.
        FormWidth = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
        FormHeight = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
    }
    FormWindowState = form.WindowState();
    // The selected folder is copied back only on OK; Cancel leaves the previous selection.
    if (form.ModalResult() == ui::mrOk) selectedFolder_.Assign(&form.PTShellTree1.SelectedFolder());
}

bool TPTCustomFolderBrowseDlg::DoExecute() {
    // A second Execute while the form is still showing throws instead of opening another form.
    if (form_) throw karvelo::Error(LoadStr(PTS_FORM_ALREADY_ACTIVE));
    ui::HourGlass hourglass;
    // form_ is reset on every exit, exceptions included, so the next Execute can run.
    ui::ScopeExit forget([this]() noexcept { form_.reset(); });

    std::unique_ptr<TPTFrmFolderBrowseDlg> form = CreateForm();
    InitForm(*form);
    // form_ is set only after InitForm succeeds, so a throw there destroys the local form and
    // leaves form_ empty.
    form_ = std::move(form);
    DoInitialized();
    const int result = form_->ShowModal();
    ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    ReadForm(*form_);
    return result == ui::mrOk;
}

}  // namespace shellpicker
