// OLE drag and drop, the shell tree's side: dragging a node, and the tree as a
// drop target that hands every drop to the shell item's own drop target.
#include "shellpicker/ShellTree.h"

#include "shellpicker/DragDropObjects.h"
#include "shellpicker/ShellErrors.h"
#include "shellpicker/ShellUnit.h"
#include "shellpicker/core/IdListArrayBlock.h"
#include "ui/Guards.h"
#include "ui/Win32.h"

#include <shlobj.h>

#include <cstring>

namespace shellpicker {

namespace {

// Used both as the set of attributes asked of a folder and as the answer whenever those attributes
// cannot be read.
constexpr DWORD kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;  // = SFGAO_CAN{COPY,MOVE,LINK}
constexpr DWORD kScrollIntervalMs = 100;
// Autoscroll zones in client pixels: within 26 of the left or right edge, or within 20 of the top
// or bottom, during a drag.
constexpr int kScrollZoneX = 26, kScrollZoneY = 20;

// The system's mouse-hover settings, read once.
struct HoverSettings {
    // Fallback values, kept when SystemParametersInfoA fails.
    UINT time = 400, width = 2, height = 2;
    HoverSettings() {
        UINT v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &v, 0)) time = v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERWIDTH, 0, &v, 0)) width = v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERHEIGHT, 0, &v, 0)) height = v;
    }
};
const HoverSettings& hoverSettings() {
    // Built once on first use; later changes to the system settings are not seen.
    static const HoverSettings s;
    return s;
}

// Asks for the whole content (lindex -1) in global memory.
FORMATETC hglobalFormat(CLIPFORMAT cf) { return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

// ---- TDropTarget_shtv ------------------------------------------------------------------------

TDropTarget_shtv::TDropTarget_shtv(TPTCustomShellTree* tree) : tree_(tree) {}

namespace {
// Exceptions never leave a COM method: a failing tree answers no effect and
// the failure's result; a detached one answers no effect.
template <class Call>
HRESULT forward(TPTCustomShellTree* tree, DWORD* effect, Call call) noexcept {
    try {
        if (tree) return call(*tree);
        if (effect) *effect = DROPEFFECT_NONE;
        return S_OK;
    } catch (...) {
        if (effect) *effect = DROPEFFECT_NONE;
        return ui::HResultOfCurrentException();
    }
}
}  // namespace

HRESULT TDropTarget_shtv::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    return forward(tree_, effect, [&](TPTCustomShellTree& t) { return t.DragEnter(data, keyState, pt, effect); });
}
HRESULT TDropTarget_shtv::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    return forward(tree_, effect, [&](TPTCustomShellTree& t) { return t.DragOver(keyState, pt, effect); });
}
HRESULT TDropTarget_shtv::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    return forward(tree_, effect, [&](TPTCustomShellTree& t) { return t.Drop(data, keyState, pt, effect); });
}
HRESULT TDropTarget_shtv::DragLeave() {
    return forward(tree_, nullptr, [](TPTCustomShellTree& t) { return t.DragLeave(); });
}

// ---- the tree -----------------------------------------------------------------------------------

void TPTCustomShellTree::RegisterDropTarget() {
    // Registers once per window; a failed RegisterDragDrop keeps dropTarget_ empty, so a later
    // call tries again.
    if (dropTarget_ || !Handle()) return;
    ComPtr<TDropTarget_shtv> target = Make<TDropTarget_shtv>(this);
    if (FAILED(::RegisterDragDrop(Handle(), target.Get()))) return;
    dropTarget_ = std::move(target);
}

void TPTCustomShellTree::RevokeDropTarget() noexcept {
    if (!dropTarget_) return;
    if (Handle()) ::RevokeDragDrop(Handle());
    // Detached before release, since OLE may still hold the object and call it.
    dropTarget_->Detach();
    dropTarget_.Reset();
}

ComPtr<IDropSource> TPTCustomShellTree::CreateDropSource(int button) {
    // Button 1 means the right button; any other value means the left.
    return Make<TDropSource_shlvtv>(button == 1 ? MK_RBUTTON : MK_LBUTTON);
}

HRESULT TPTCustomShellTree::NodeDropTarget(TTreeNode* node, ComPtr<IDropTarget>& target) {
    TPTShTreeData* d = DataOf(node);
    if (!d) return E_FAIL;
    return d->GetDropTarget(OwnerWindow(), target);
}

DWORD TPTCustomShellTree::GetAllowedEffects(TTreeNode* node) {
    TPTShTreeData* d = DataOf(node);
    TPTShTreeData* parent = node ? DataOf(node->Parent()) : nullptr;
    // Without a node, data for its parent, or the parent folder, every effect is allowed.
    if (!d || !parent || !parent->Folder()) return kAllEffects;
    SFGAOF attrs = kAllEffects;
    LPCITEMIDLIST items[] = {d->RelIdList()};
    if (FAILED(parent->Folder()->GetAttributesOf(1, items, &attrs))) return kAllEffects;
    // Only the effects whose SFGAO_CAN bits the folder reports: e.g. copy and link but no move
    // gives DROPEFFECT_COPY | DROPEFFECT_LINK.
    return attrs & kAllEffects;
}

DWORD TPTCustomShellTree::EffectsOfData(IDataObject* data) {
    // Any missing or unreadable piece of the tree's own clipboard format leaves all effects
    // allowed.
    if (!data) return kAllEffects;
    FORMATETC f = hglobalFormat(static_cast<CLIPFORMAT>(ShellControlsUnit::ClipboardFormat()));
    if (data->QueryGetData(&f) != S_OK) return kAllEffects;
    ui::UniqueStgMedium medium;
    if (FAILED(data->GetData(&f, medium.put())) || medium.get().tymed != TYMED_HGLOBAL) return kAllEffects;
    HGLOBAL h = medium.get().hGlobal;
    const SIZE_T size = ::GlobalSize(h);
    ui::GlobalLock<BYTE> lock(h);
    if (!lock) return kAllEffects;
    // The block comes from another program: each list must lie inside it.
    const std::vector<const core::Byte*> lists = core::idListArrayLists(lock.get(), size);
    if (lists.empty()) return kAllEffects;
    // The first list is the folder; the rest are its items, relative to it.
    LPCITEMIDLIST parent = reinterpret_cast<LPCITEMIDLIST>(lists[0]);
    std::vector<LPCITEMIDLIST> items;
    for (std::size_t i = 1; i < lists.size(); ++i) items.push_back(reinterpret_cast<LPCITEMIDLIST>(lists[i]));
    const UINT count = static_cast<UINT>(items.size());
    ComPtr<IShellFolder> folder;
    if (FAILED(BindToFolder(parent, folder))) return kAllEffects;
    SFGAOF attrs = kAllEffects;
    // With only the folder list present, GetAttributesOf is asked about zero items.
    if (FAILED(folder->GetAttributesOf(count, items.data(), &attrs))) return kAllEffects;
    return kAllEffects & attrs;
}

void TPTCustomShellTree::highlight(TTreeNode* node) {
    // A null node clears the tree view's drop highlight.
    dropHighlight_ = node;
    if (Handle()) TreeView_SelectDropTarget(Handle(), node ? node->ItemId : nullptr);
}

TTreeNode* TPTCustomShellTree::DropHighlight() const { return dropHighlight_; }

TTreeNode* TPTCustomShellTree::nodeAtScreen(POINTL pt) const {
    POINT c{pt.x, pt.y};
    ::ScreenToClient(Handle(), &c);
    return GetNodeAt(c.x, c.y);
}

void TPTCustomShellTree::BeginOleDrag(TTreeNode* node, bool rightButton) {
    dragSource_ = node;
    highlight(node);
    // dragSource_ and the source highlight are cleared however the drag ends.
    ui::ScopeExit endDrag([this]() noexcept {
        dragSource_ = nullptr;
        highlight(nullptr);
    });
    // The root and nodes without shell data are not dragged.
    if (!DataOf(node) || !node->Parent() || !DataOf(node->Parent())) return;

    bool refresh = false;
    {
        // busy_ defers any Refresh asked for during the modal DoDragDrop loop; endBusy folds such
        // a deferred refresh into `refresh` and clears the pending flag.
        busy_ = true;
        ui::ScopeExit endBusy([this, &refresh]() noexcept {
            refresh = refresh || refreshPending_;
            busy_ = false;
            refreshPending_ = false;
        });
        ComPtr<IDataObject> data = Make<TDataObject_shtv>(this, node);
        DWORD allowed = GetAllowedEffects(node);
        ComPtr<IDropSource> source = CreateDropSource(rightButton ? 1 : 0);
        DWORD effect = DROPEFFECT_NONE;
        // A completed drop also refreshes the tree, once busy_ has been cleared.
        refresh = ::DoDragDrop(data.Get(), source.Get(), allowed, &effect) == DRAGDROP_S_DROP;
    }
    if (refresh) Refresh();
}

HRESULT TPTCustomShellTree::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    // Starting the scroll clock here keeps the first DragScroll from scrolling at once.
    lastScroll_ = ::GetTickCount();
    // The data and key state are kept, because DragOver and Drop need them later.
    dropData_ = data;
    dragKeyState_ = keyState;
    TTreeNode* node = nodeAtScreen(pt);
    // Outside any shell node, or over the root, the drag source stays highlighted and no effect is
    // offered.
    if (!DataOf(node) || !node->Parent()) {
        highlight(dragSource_);
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    ComPtr<IDropTarget> target;
    NodeDropTarget(node, target);
    highlight(node);
    if (!target) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // The item's target only answers with the effect: it is left again at once and not kept, since
    // each move may be over another node.
    HRESULT hr = target->DragEnter(data, keyState, pt, effect);
    target->DragLeave();
    return hr;
}

HRESULT TPTCustomShellTree::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    TTreeNode* before = DropHighlight();
    POINT c{pt.x, pt.y};
    ::ScreenToClient(Handle(), &c);
    TTreeNode* node = GetNodeAt(c.x, c.y);
    HRESULT hr = S_OK;
    if (DataOf(node)) {
        ComPtr<IDropTarget> target;
        NodeDropTarget(node, target);
        highlight(node);
        if (target && dropData_) {
            // Each move asks the current node's target anew, through a full enter, over and leave.
            target->DragEnter(dropData_.Get(), keyState, pt, effect);
            hr = target->DragOver(keyState, pt, effect);
            target->DragLeave();
        } else {
            *effect = DROPEFFECT_NONE;
        }
    } else {
        *effect = DROPEFFECT_NONE;
        highlight(dragSource_);
    }
    DragScroll(c);
    *effect |= DROPEFFECT_SCROLL;
    // Repainted at once only when the highlight has moved.
    if (DropHighlight() != before) ::UpdateWindow(Handle());
    return hr;
}

HRESULT TPTCustomShellTree::DragLeave() {
    dropData_.Reset();
    highlight(nullptr);
    return S_OK;
}

HRESULT TPTCustomShellTree::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    ui::ScopeExit endDrop([this]() noexcept {
        highlight(nullptr);
        dropData_.Reset();
    });
    TTreeNode* node = nodeAtScreen(pt);
    if (!DataOf(node)) return S_OK;
    ComPtr<IDropTarget> target;
    NodeDropTarget(node, target);
    if (!target) return S_OK;
    // The buttons that started the drag, though they may be up by now.
    keyState |= dragKeyState_ & (MK_LBUTTON | MK_RBUTTON);
    DWORD local = *effect;
    // The target sees enter and over on a local copy before Drop, so only the caller's effect,
    // narrowed by EffectsOfData, reaches Drop.
    target->DragEnter(data, keyState, pt, &local);
    target->DragOver(keyState, pt, &local);
    *effect &= EffectsOfData(data);
    HRESULT hr;
    {
        ui::HourGlass wait;
        hr = target->Drop(data, keyState, pt, effect);
    }
    // The tree is refreshed after every drop that reaches a target, whatever the result.
    Refresh();
    return hr;
}

void TPTCustomShellTree::DragScroll(POINT client) {
    const DWORD now = ::GetTickCount();
    auto scroll = [&](int bar, WORD code) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        // No scrolling when the range fits the page: e.g. nMin 0, nMax 99 and nPage 100 give -1.
        if (!::GetScrollInfo(Handle(), bar, &si) || si.nMax - si.nMin - static_cast<int>(si.nPage) <= 0) return;
        ::SendMessageA(Handle(), bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, code, 0);
        // Scrolling restarts the hover clock, so a node does not expand under a moving view.
        hoverStart_ = now;
    };
    // At most one line per bar every 100 ms; lastScroll_ advances even when nothing scrolled.
    if (now - lastScroll_ > kScrollIntervalMs) {
        RECT r;
        ::GetClientRect(Handle(), &r);
        if (client.x < kScrollZoneX)
            scroll(SB_HORZ, SB_LINELEFT);
        else if (client.x > r.right - kScrollZoneX)
            scroll(SB_HORZ, SB_LINERIGHT);
        if (client.y < kScrollZoneY)
            scroll(SB_VERT, SB_LINEUP);
        else if (client.y > r.bottom - kScrollZoneY)
            scroll(SB_VERT, SB_LINEDOWN);
        lastScroll_ = now;
    }
    const HoverSettings& hs = hoverSettings();
    const int hw = static_cast<int>(hs.width), hh = static_cast<int>(hs.height);
    // The hover box is uneven around hoverPoint_: with width 2 it spans x from hoverPoint_.x - 1
    // to hoverPoint_.x + 2.
    bool inside = client.x >= hoverPoint_.x - hw / 2 && client.x <= hoverPoint_.x + hw &&
                  client.y >= hoverPoint_.y - hh / 2 && client.y <= hoverPoint_.y + hh;
    if (!inside) {
        hoverPoint_ = client;
        hoverStart_ = now;
        return;
    }
    // The pointer must rest longer than the hover time (400 ms by default) before the node
    // expands.
    if (now - hoverStart_ <= hs.time) return;
    if (TTreeNode* node = GetNodeAt(hoverPoint_.x, hoverPoint_.y)) {
        // No shell dialog may appear while the pointer rests: no owner window.
        ++DragHoverCount;
        // An EAbort is ignored; any other failure marks the node as having no children.
        try {
            FillOnDemand(node);
            node->Expand(false);
        } catch (const EAbort&) {
        } catch (...) {
            node->SetHasChildren(false);
        }
        --DragHoverCount;
    }
    // Restarting here means each further expansion needs another full rest.
    hoverPoint_ = client;
    hoverStart_ = now;
}

}  // namespace shellpicker
