/*
 * Extends the framework's tree-view with a per-node context-menu hook and custom drawing through
 * per-notification objects. On NM_CUSTOMDRAW, CustomDrawNotify builds a TPTTvCustomDraw only when
 * a handler is set and passes it with the node. Apply then turns the handler's font, colour and
 * flag changes into the record and result, and the control keeps that object until the next
 * notification or WM_DESTROY. Right-click, the context-menu key, Shift+F10 and WM_CONTEXTMENU
 * share rightClickHandled_, which is set once a click or handler has dealt with the menu, so the
 * next WM_CONTEXTMENU is skipped.
 */
#include "shellpicker/UPTTreeList.h"

#include "shellpicker/UPTShellUtils.h"

namespace shellpicker {

// ---- custom-draw objects ----------------------------------------------------------

TPTDrawFont::TPTDrawFont(HFONT templ, COLORREF color, bool& changed) : color_(color), templ_(templ), changed_(changed) {
    ::GetObjectA(templ ? templ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), sizeof lf_, &lf_);
}

HFONT TPTDrawFont::Handle() {
    // Until Modify is called, the template (or the stock GUI font when there is none) comes back
    // unchanged; afterwards one font is created from lf_ and reused until the next Modify drops
    // it.
    if (!edited_) return templ_ ? templ_ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!handle_) handle_.reset(::CreateFontIndirectA(&lf_));
    return static_cast<HFONT>(handle_.get());
}

TPTCustomDraw::TPTCustomDraw(NMCUSTOMDRAW& record, LRESULT& result, HFONT controlFont) : controlFont_(controlFont) {
    Init(record, result);
    CreateBrush();
    CreateFont();
}

void TPTCustomDraw::Init(NMCUSTOMDRAW& record, LRESULT& result) {
    record_ = &record;
    result_ = &result;
    ResultFixed = false;
    font_.reset();
    brush_.reset();
}

// Colours come from the device context; the flags start false because the
// objects exist before a handler can touch them.
void TPTCustomDraw::CreateFont() {
    font_ = std::make_unique<TPTDrawFont>(controlFont_, ::GetTextColor(record_->hdc), FontChanged);
    FontChanged = false;
}

void TPTCustomDraw::CreateBrush() {
    brush_ = std::make_unique<TPTDrawBrush>(::GetBkColor(record_->hdc), BrushChanged);
    BrushChanged = false;
}

int TPTCustomDraw::DrawStage() const {
    // The whole stage value is compared, so a stage carrying extra flags such as CDDS_SUBITEM maps
    // to 0.
    switch (record_->dwDrawStage) {
    case CDDS_PREPAINT: return 1;
    case CDDS_POSTPAINT: return 2;
    case CDDS_ITEMPREPAINT: return 4;
    case CDDS_ITEMPOSTPAINT: return 5;
    default: return 0;
    }
}

TPTTvCustomDraw::TPTTvCustomDraw(NMTVCUSTOMDRAW& record, LRESULT& result, HFONT controlFont)
    : TPTCustomDraw(record.nmcd, result, controlFont) {}

void TPTTvCustomDraw::Apply() {
    LRESULT& r = Result();
    // A handler that set ResultFixed keeps the result it wrote; otherwise each call restarts from
    // CDRF_DODEFAULT.
    if (!ResultFixed) r = CDRF_DODEFAULT;
    int stage = DrawStage();
    if (stage == 1) {
        if (!ResultFixed && NotifyItems) r |= CDRF_NOTIFYITEMDRAW;
    } else if (stage == 4 && !SkipDefault) {
        if (FontChanged && font_) {
            HFONT f = font_->Handle();
            // The font is selected and CDRF_NEWFONT reported only when it differs from the one
            // already in the DC.
            if (f != static_cast<HFONT>(::GetCurrentObject(record_->hdc, OBJ_FONT))) {
                ::SelectObject(record_->hdc, f);
                r |= CDRF_NEWFONT;
            }
            TvRecord().clrText = font_->Color();
        }
        if (BrushChanged && brush_) TvRecord().clrTextBk = brush_->Color();
    } else if (stage == 4 && !ResultFixed) {
        r |= CDRF_SKIPDEFAULT;
    }
}

// ---- TPTCustomTreeView ---------------------------------------------------------------

TPTCustomTreeView::~TPTCustomTreeView() = default;

DWORD TPTCustomTreeView::TreeStyle() const {
    DWORD s = TCustomTreeView::TreeStyle();
    // On NT with a common-controls version below this value, tooltips are turned off.
    if (IsWindowsNT() && ComctlVersion().ms < 0x40048) s |= TVS_NOTOOLTIPS;
    return s;
}

std::unique_ptr<TPTCustomDraw> TPTCustomTreeView::CreateCustomDraw(NMTVCUSTOMDRAW& record, LRESULT& result) {
    auto cd = std::make_unique<TPTTvCustomDraw>(record, result, FontHandle());
    cd->NotifyItems = true;
    return cd;
}

std::unique_ptr<TPTCustomDraw> TPTCustomTreeView::CustomDrawNotify(NMHDR& header, LRESULT& result) {
    auto& rec = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
    std::unique_ptr<TPTCustomDraw> cd;
    TTreeNode* node = nullptr;
    // Builds the object at most once per notification, for whichever handler needs it first; the
    // node is looked up only for item stages, so control-level stages pass null.
    auto make = [&] {
        if (cd) return;
        cd = CreateCustomDraw(rec, result);
        if (rec.nmcd.dwDrawStage & CDDS_ITEM) node = NodeFromItem(reinterpret_cast<HTREEITEM>(rec.nmcd.dwItemSpec));
    };
    if (OnTvCustomDrawEx) {
        make();
        OnTvCustomDrawEx(this, cd.get(), node);
    }
    if (OnTvCustomDraw && rec.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        make();
        OnTvCustomDraw(this, cd.get(), node);
    }
    if (cd) cd->Apply();
    // Item notifications are requested at pre-paint whenever a handler exists, even if a handler
    // fixed the result.
    if ((OnTvCustomDrawEx || OnTvCustomDraw) && (rec.nmcd.dwDrawStage & CDDS_PREPAINT)) result |= CDRF_NOTIFYITEMDRAW;
    // Returned so CNNotify can keep it alive in current_.
    return cd;
}

void TPTCustomTreeView::DoNodeContextMenu(TTreeNode* node, POINT& pt, ui::TPopupMenu*& menu) {
    if (OnNodeContextMenu) OnNodeContextMenu(this, node, pt, menu);
}

void TPTCustomTreeView::popupAt(ui::TPopupMenu* menu, POINT client) {
    ::ClientToScreen(Handle(), &client);
    menu->Popup(Handle(), client.x, client.y);
}

void TPTCustomTreeView::PopupNodeMenu(TTreeNode* node, POINT pt) {
    ui::TPopupMenu* menu = PopupMenu;
    DoNodeContextMenu(node, pt, menu);
    // A handler that swapped the menu counts as handling the click, so the following
    // WM_CONTEXTMENU does nothing.
    if (menu != PopupMenu) rightClickHandled_ = true;
    if (menu) popupAt(menu, pt);
}

void TPTCustomTreeView::KeyboardContextMenu() {
    if (TTreeNode* node = Selected()) {
        RECT r = node->DisplayRect(true);
        // Opens at the centre of the node's text rectangle; for example, rect 10,20,50,36 gives
        // the point 30,28.
        PopupNodeMenu(node, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    } else if (PopupMenu) {
        popupAt(PopupMenu, POINT{0, 0});
    }
}

void TPTCustomTreeView::KeyDown(WORD& key, ui::TShiftState shift) {
    if ((key == VK_APPS && shift == 0) || (key == VK_F10 && shift == ui::ssShift)) {
        // Zeroing the key stops the base handler from acting on it.
        key = 0;
        KeyboardContextMenu();
    }
    TCustomTreeView::KeyDown(key, shift);
}

bool TPTCustomTreeView::CNNotify(NMHDR& n, LRESULT& result) {
    switch (n.code) {
    case NM_RCLICK: {
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(Handle(), &pt);
        if (TTreeNode* node = GetNodeAt(pt.x, pt.y)) {
            ui::TPopupMenu* menu = PopupMenu;
            DoNodeContextMenu(node, pt, menu);
            if (menu) popupAt(menu, pt);
            // Set even when no menu was shown, so the WM_CONTEXTMENU that follows this click is
            // swallowed.
            rightClickHandled_ = true;
        }
        return TCustomTreeView::CNNotify(n, result);
    }
    case NM_CUSTOMDRAW:
        // This path runs only when the framework's own custom-draw events are unset.
        if (!OnCustomDraw && !OnCustomDrawItem) {
            // The previous object is destroyed before the new one is built.
            current_.reset();
            current_ = CustomDrawNotify(n, result);
            return true;
        }
        break;
    }
    return TCustomTreeView::CNNotify(n, result);
}

void TPTCustomTreeView::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
    case WM_CONTEXTMENU: {
        bool handled = rightClickHandled_;
        // The flag is consumed by one message only.
        rightClickHandled_ = false;
        m.Result = 0;
        if (handled || Selected()) return;
        // Casting to short keeps positions left of or above the primary monitor negative.
        POINT pt{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
        // (-1,-1) marks a message raised from the keyboard.
        if (pt.x == -1 && pt.y == -1) {
            KeyboardContextMenu();
        } else {
            ::ScreenToClient(Handle(), &pt);
            PopupNodeMenu(Selected(), pt);
        }
        return;
    }
    case WM_SYSCOLORCHANGE:
        TCustomTreeView::WndProc(m);
        // Reapplies the background so that a system colour follows the new scheme.
        if (ui::IsSystemColor(Color())) TreeView_SetBkColor(Handle(), ui::ColorToRGB(Color()));
        return;
    case WM_DESTROY: current_.reset(); break;
    }
    TCustomTreeView::WndProc(m);
}

}  // namespace shellpicker
