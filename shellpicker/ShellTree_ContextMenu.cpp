// The shell's context menu of a tree node: built from the item's IContextMenu,
// tracked modally with the busy flag set, the rename command turned into label
// editing, one Refresh after a command, menu messages forwarded to the menu
// object, and the tree's own Send To submenu where the object cannot draw it.
#include "shellpicker/ShellTree.h"

#include "shellpicker/DragDropObjects.h"
#include "shellpicker/SendTo.h"
#include "shellpicker/ShellErrors.h"
#include "shellpicker/ShellVerbs.h"
#include "shellpicker/SysImageList.h"
#include "ui/Guards.h"
#include "ui/Win32.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace shellpicker {

namespace {

// Shell commands get ids from kFirstCommand up to kLastCommand; ids below kFirstCommand are left
// for the Send To items, which are numbered from 1.
constexpr UINT kFirstCommand = 1000, kLastCommand = 0x7FFF;
// The shell command whose offset from kFirstCommand equals this is handled as rename by editing
// the node's label.
constexpr UINT kRenameOffset = 18;
// Pixel offsets within an owner-drawn Send To item: text starts 32 from the left, the icon 8, and
// both sit 2 below the top.
constexpr int kTextIndent = 32, kIconIndent = 8, kTopMargin = 2;

// The menu font, for measuring and drawing our own items.
ui::UniqueGdiObject menuFont() {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return {};
    // A new font on every call, freed when the returned handle goes out of scope.
    return ui::UniqueGdiObject(::CreateFontIndirectA(&ncm.lfMenuFont));
}

char upper(char c) {
    // CharUpperA treats an argument with a zero high word as one character and returns it
    // converted in the low word; the unsigned char cast keeps bytes above 127 from sign-extending
    // into that high word.
    return static_cast<char>(reinterpret_cast<UINT_PTR>(
        ::CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<unsigned char>(c))))));
}

}  // namespace

// ---- building and showing ------------------------------------------------------------

HRESULT TPTCustomShellTree::BuildContextMenu(HWND owner, IShellFolder* folder, UINT count, LPCITEMIDLIST* items,
                                             UINT flags, UINT first, ComPtr<IContextMenu>& menu,
                                             ui::UniqueMenu& popup) {
    // Both outputs are cleared first, so every failing path leaves them empty.
    menu.Reset();
    popup.reset();
    HRESULT hr = folder->GetUIObjectOf(owner, count, items, IID_IContextMenu, nullptr,
                                       reinterpret_cast<void**>(menu.GetAddressOf()));
    if (FAILED(hr)) {
        menu.Reset();
        return hr;
    }
    popup.reset(::CreatePopupMenu());
    // If no popup can be created, the call still succeeds with the menu object set, and the caller
    // tracks nothing.
    if (!popup) return S_OK;
    hr = menu->QueryContextMenu(popup.get(), 0, first, kLastCommand, flags);
    if (FAILED(hr)) {
        menu.Reset();
        popup.reset();
        // A failed QueryContextMenu is thrown as EOleSysError, after both outputs have been
        // cleared.
        throw EOleSysError(hr);
    }
    return S_OK;
}

void TPTCustomShellTree::ShowShellContextMenu(TTreeNode* node, POINT clientPt) {
    TPTShTreeData* d = DataOf(node);
    if (!d || !d->ParentFolder()) return;
    LPCITEMIDLIST abs = d->AbsIdList();
    if (!abs || abs->mkid.cb == 0) return;  // the desktop gets no menu
    // Rename is offered only when the tree is not read-only.
    UINT flags = CMF_EXPLORE | (ReadOnly() ? 0 : CMF_CANRENAME);
    LPCITEMIDLIST items[] = {d->RelIdList()};
    ComPtr<IContextMenu> menu;
    ui::UniqueMenu popup;
    std::exception_ptr failure;
    // busy_ stays set while the menu is built and tracked, so Refresh calls made meanwhile are
    // deferred to RunPendingRefresh below.
    busy_ = true;
    try {
        HRESULT hr = BuildContextMenu(OwnerWindow(), d->ParentFolder(), 1, items, flags, kFirstCommand, menu, popup);
        if (SUCCEEDED(hr)) {
            POINT at = clientPt;
            ::ClientToScreen(Handle(), &at);
            // activeMenu_ lets MenuMessage forward menu and owner-draw messages to the shell
            // object while TrackPopupMenu runs.
            activeMenu_ = menu;
            UINT id = popup ? static_cast<UINT>(::TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                                 at.y, 0, Handle(), nullptr))
                            : 0;
            // With TPM_RETURNCMD the chosen id is returned, not posted: 0 for none, 1 up to the
            // Send To count for Send To items, kFirstCommand or more for shell commands; e.g. id
            // 1003 invokes shell command offset 3.
            if (id >= kFirstCommand) {
                if (id - kFirstCommand == kRenameOffset) {
                    node->EditText();
                } else {
                    InvokeMenuCommand(OwnerWindow(), menu.Get(), id - kFirstCommand);
                    Refresh();  // only marks refresh pending: busy is still set
                }
            } else if (id > 0) {
                SendToCommand(node, static_cast<int>(id) - 1);
            }
        }
    } catch (...) {
        // The exception is held so that the cleanup below runs first; it is rethrown at the end.
        failure = std::current_exception();
    }
    busy_ = false;
    menu.Reset();
    activeMenu_.Reset();
    popup.reset();
    RunPendingRefresh();
    if (failure) std::rethrow_exception(failure);
}

// ---- menu messages -----------------------------------------------------------------------

void TPTCustomShellTree::MenuMessage(ui::TMessage& m) {
    // The default handling always runs first; the shell menu only adds to it.
    TPTCustomTreeView::WndProc(m);
    if (!activeMenu_) return;
    if (m.Msg == WM_MENUSELECT) {
        if (!OnPopupHint) return;
        const UINT id = LOWORD(m.WParam), flags = HIWORD(m.WParam);
        std::string hint;
        // Submenus, system menu items and the Send To ids get an empty hint, which is still passed
        // to OnPopupHint.
        if (id >= kFirstCommand && !(flags & (MF_POPUP | MF_SYSMENU))) {
            char buf[MAX_PATH] = "";
            if (SUCCEEDED(activeMenu_->GetCommandString(id - kFirstCommand, GCS_HELPTEXTA, nullptr, buf, MAX_PATH))) {
                // Terminated by hand, since the menu object may fill all MAX_PATH bytes.
                buf[MAX_PATH - 1] = 0;
                hint = buf;
            }
        }
        OnPopupHint(this, hint);
        return;
    }
    try {
        ComPtr<IContextMenu2> menu2;
        // Menu objects without IContextMenu2 get the tree's own Send To handling instead.
        if (SUCCEEDED(activeMenu_->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(menu2.GetAddressOf()))) &&
            menu2) {
            menu2->HandleMenuMsg(m.Msg, m.WParam, m.LParam);
        } else {
            sendToMenuMessage(m);
        }
    } catch (...) {
        // Shell extensions drawing their submenus must not end the menu.
        if (m.Msg == WM_MENUCHAR) throw;
    }
}

// Returns whether the message was handled; Send To item ids are index + 1, and their item data is
// the index.
bool TPTCustomShellTree::sendToMenuMessage(ui::TMessage& m) {
    std::vector<TPTSendToEntry>* entries = SendToEntries();
    switch (m.Msg) {
    case WM_INITMENUPOPUP: {
        auto popup = reinterpret_cast<HMENU>(m.WParam);
        // An unfilled Send To submenu: one grayed placeholder.
        if (::GetMenuItemCount(popup) != 1 || !(::GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED)) return false;
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
        // The entries are read anew each time the submenu opens.
        entries = &ReadSendToEntries();
        for (size_t i = 0; i < entries->size(); ++i)
            ::AppendMenuA(popup, MF_OWNERDRAW, i + 1, reinterpret_cast<LPCSTR>(i));
        return true;
    }
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
        // Item data of 1000 or more, or past the end of the entry list, is left to other handlers.
        if (mi->CtlType != ODT_MENU || mi->itemData >= 1000 || !entries || mi->itemData >= entries->size())
            return false;
        std::string text = SendToCaption((*entries)[mi->itemData].Name);
        ui::UniqueGdiObject font = menuFont();
        SIZE size{};
        {
            ui::WindowDC screen(nullptr);
            ui::SelectObjectGuard select(screen.get(), font.get());
            ::GetTextExtentPoint32A(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
        }
        mi->itemWidth = static_cast<UINT>(size.cx + kTextIndent);
        // The height is one menu row plus 2 pixels, and the width is the caption plus the 32-pixel
        // indent left for the icon.
        mi->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) + 2);
        m.Result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        if (di->CtlType != ODT_MENU || di->itemData >= 1000 || !entries || di->itemData >= entries->size())
            return false;
        // An itemID of -1 only gets its background filled.
        const bool valid = di->itemID != static_cast<UINT>(-1);
        const bool selected = valid && (di->itemState & ODS_SELECTED);
        COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
        COLORREF fore = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        if (!valid) {
            ui::UniqueGdiObject brush(::CreateSolidBrush(back));
            ::FillRect(di->hDC, &di->rcItem, static_cast<HBRUSH>(brush.get()));
            m.Result = TRUE;
            return true;
        }
        const TPTSendToEntry& e = (*entries)[di->itemData];
        std::string text = SendToCaption(e.Name);
        ui::UniqueGdiObject font = menuFont();
        ui::SelectObjectGuard select(di->hDC, font.get());
        COLORREF oldBack = ::SetBkColor(di->hDC, back), oldFore = ::SetTextColor(di->hDC, fore);
        ::ExtTextOutA(di->hDC, di->rcItem.left + kTextIndent, di->rcItem.top + kTopMargin, ETO_CLIPPED | ETO_OPAQUE,
                      &di->rcItem, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        // Entries with a negative icon index are drawn as text only.
        if (e.IconIndex >= 0)
            ImageList_Draw(SysImageList(0), e.IconIndex, di->hDC, di->rcItem.left + kIconIndent,
                           di->rcItem.top + kTopMargin, ILD_TRANSPARENT);
        ::SetBkColor(di->hDC, oldBack);
        ::SetTextColor(di->hDC, oldFore);
        m.Result = TRUE;
        return true;
    }
    case WM_MENUCHAR: {
        if (!(HIWORD(m.WParam) & MF_POPUP) || !entries) return false;
        // Only the first letter of each entry's name is matched, ignoring case.
        const char typed = upper(static_cast<char>(LOWORD(m.WParam)));
        auto menu = reinterpret_cast<HMENU>(m.LParam);
        const int count = static_cast<int>(entries->size());
        // The search starts just after the highlighted position; with nothing highlighted it
        // starts after position 0.
        int hilite = 0;
        for (int pos = 0, n = ::GetMenuItemCount(menu); pos < n; ++pos)
            if (::GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_HILITE) {
                hilite = pos;
                break;
            }
        auto startsWith = [&](int i) {
            const std::string& name = (*entries)[static_cast<size_t>(i)].Name;
            return !name.empty() && upper(name[0]) == typed;
        };
        int found = -1, matches = 0;
        for (int i = 0; i < count; ++i)
            if (startsWith(i)) ++matches;
        // A circular scan: with 3 entries and position 1 highlighted, entries 2, 0 and then 1 are
        // tried.
        for (int k = 1; k <= count && found < 0; ++k) {
            int i = (hilite + k) % count;
            if (startsWith(i)) found = i;
        }
        // No match closes the menu, a single match runs it, and several matches only move the
        // selection to the next one.
        m.Result = found < 0 ? MAKELRESULT(0, MNC_CLOSE) : MAKELRESULT(found, matches == 1 ? MNC_EXECUTE : MNC_SELECT);
        return true;
    }
    }
    return false;
}

// ---- Send To ---------------------------------------------------------------------------------

void TPTCustomShellTree::SendToCommand(TTreeNode* node, int index) {
    std::vector<TPTSendToEntry>* entries = SendToEntries();
    if (!entries || index < 0 || index >= static_cast<int>(entries->size())) return;
    // The node is packed as a data object and dropped on the chosen Send To entry.
    ComPtr<IDataObject> data = Make<TDataObject_shtv>(this, node);
    DropOnSendTo((*entries)[static_cast<size_t>(index)].Name, data.Get());
}

void TPTCustomShellTree::DropOnSendTo(const std::string& name, IDataObject* data) {
    UniqueIdList sendTo;
    OleCheck(::SHGetSpecialFolderLocation(nullptr, CSIDL_SENDTO, sendTo.put()));
    ComPtr<IShellFolder> folder;
    OleCheck(BindToFolder(sendTo.get(), folder));
    std::wstring wide = ui::Widen(name).substr(0, MAX_PATH);
    UniqueIdList item;
    ULONG eaten = 0;
    // The entry's item is found by parsing its name within the Send To folder.
    OleCheck(folder->ParseDisplayName(nullptr, nullptr, wide.data(), &eaten, item.put(), nullptr));
    ComPtr<IDropTarget> target;
    LPCITEMIDLIST items[] = {item.get()};
    OleCheck(folder->GetUIObjectOf(nullptr, 1, items, IID_IDropTarget, nullptr,
                                   reinterpret_cast<void**>(target.GetAddressOf())));
    // The target is walked through enter, over and drop at the screen origin, with the left button
    // and a copy effect, as a real drag would do.
    DWORD effect = DROPEFFECT_COPY;
    POINTL origin{0, 0};
    target->DragEnter(data, MK_LBUTTON, origin, &effect);
    target->DragOver(MK_LBUTTON, origin, &effect);
    ui::HourGlass wait;
    target->Drop(data, MK_LBUTTON, origin, &effect);
}

}  // namespace shellpicker
