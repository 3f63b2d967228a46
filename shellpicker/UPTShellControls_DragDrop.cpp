// OLE drag and drop of the shell tree: the data object of a dragged item with
// its format list and enumerator, the drop source, and the tree as a drop
// target that hands every drop to the shell item's own drop target.
#include "shellpicker/UPTShellControls.h"

#include <shlobj.h>

#include <cstring>

namespace shellpicker {

namespace {

// These effect bits equal the SFGAO_CAN* attribute bits, so folder attributes can be masked with
// them directly.
constexpr DWORD kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;  // = SFGAO_CAN{COPY,MOVE,LINK}
constexpr DWORD kScrollIntervalMs = 100;
// Distances in pixels from the client edges where dragging scrolls the tree.
constexpr int kScrollZoneX = 26, kScrollZoneY = 20;

// The system's mouse-hover settings, read once.
struct HoverSettings {
    // Fallback values used when SystemParametersInfo fails.
    UINT time = 400, width = 2, height = 2;
    HoverSettings() {
        UINT v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &v, 0)) time = v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERWIDTH, 0, &v, 0)) width = v;
        if (::SystemParametersInfoA(SPI_GETMOUSEHOVERHEIGHT, 0, &v, 0)) height = v;
    }
};
const HoverSettings& hoverSettings() {
    static const HoverSettings s;
    return s;
}

// Content aspect, every index (-1), HGLOBAL medium and no target device.
FORMATETC hglobalFormat(CLIPFORMAT cf) { return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Makes a deep copy of the target device so each list entry owns its own copy. Clear frees it with
// CoTaskMemFree. A failed allocation throws bad_alloc.
DVTARGETDEVICE* copyTargetDevice(const DVTARGETDEVICE* ptd) {
    if (!ptd) return nullptr;
    auto* copy = static_cast<DVTARGETDEVICE*>(::CoTaskMemAlloc(ptd->tdSize));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, ptd, ptd->tdSize);
    return copy;
}

// A zero-filled movable block, or none when memory is short.
ui::UniqueGlobal zeroBlock(SIZE_T size) { return ui::UniqueGlobal(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)); }

}  // namespace

// ---- TPTFormatEtcList ------------------------------------------------------------------

void TPTFormatEtcList::AddFormats(std::initializer_list<CLIPFORMAT> formats) {
    for (CLIPFORMAT cf : formats) items_.push_back(hglobalFormat(cf));
}

void TPTFormatEtcList::Add(const FORMATETC& format) {
    FORMATETC f = format;
    // The caller keeps its own ptd; the list stores a copy.
    f.ptd = copyTargetDevice(format.ptd);
    items_.push_back(f);
}

// Returns S_OK when an entry has the same format and shares a medium bit, DV_E_TYMED when the
// format is known but not on that medium, and DV_E_FORMATETC otherwise. lindex and ptd are not
// compared.
HRESULT TPTFormatEtcList::QueryFormat(const FORMATETC& format) const {
    if (format.dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
    bool sameFormat = false;
    for (const FORMATETC& f : items_) {
        if (f.cfFormat != format.cfFormat) continue;
        if (f.tymed & format.tymed) return S_OK;
        sameFormat = true;
    }
    return sameFormat ? DV_E_TYMED : DV_E_FORMATETC;
}

void TPTFormatEtcList::Clear() noexcept {
    for (FORMATETC& f : items_) ::CoTaskMemFree(f.ptd);
    items_.clear();
}

// ---- the enumerator ----------------------------------------------------------------------

TPTFormatEtcList_IEnumFormatEtc::TPTFormatEtcList_IEnumFormatEtc(IUnknown* owner, const TPTFormatEtcList& list,
                                                                 ULONG position)
    : TPTComObject(IID_IEnumFORMATETC), owner_(owner), list_(list), position_(position) {
    // The owner is kept alive for as long as the enumerator is.
    if (owner_) owner_->AddRef();
}

TPTFormatEtcList_IEnumFormatEtc::~TPTFormatEtcList_IEnumFormatEtc() {
    if (owner_) owner_->Release();
}

// Copies up to count entries from position_ and gives each its own ptd. Example: with two formats,
// position 1 and count 3, one record is copied, fetched is 1 and the result is S_FALSE.
HRESULT TPTFormatEtcList_IEnumFormatEtc::Next(ULONG count, FORMATETC* records, ULONG* fetched) {
    if (!records) return E_POINTER;
    ULONG copied = 0;
    try {
        for (; copied < count && position_ < static_cast<ULONG>(list_.Count()); ++copied, ++position_) {
            records[copied] = list_.Item(static_cast<int>(position_));
            records[copied].ptd = copyTargetDevice(records[copied].ptd);  // the caller frees it
        }
    } catch (...) {
        // If a copy fails, the records already copied are still reported.
        if (fetched) *fetched = copied;
        return E_OUTOFMEMORY;
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT TPTFormatEtcList_IEnumFormatEtc::Skip(ULONG count) {
    // left is the number of formats not yet enumerated. Example: Count 2 at position 2 gives left
    // 0, so Skip(1) returns S_FALSE and the position stays at the end.
    ULONG left = static_cast<ULONG>(list_.Count()) - position_;
    if (left < count) {
        position_ = static_cast<ULONG>(list_.Count());
        return S_FALSE;
    }
    position_ += count;
    return S_OK;
}

HRESULT TPTFormatEtcList_IEnumFormatEtc::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT TPTFormatEtcList_IEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        *out = new TPTFormatEtcList_IEnumFormatEtc(owner_, list_, position_);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    (*out)->AddRef();
    return S_OK;
}

// ---- TDropSource_shlvtv ------------------------------------------------------------------

TDropSource_shlvtv::TDropSource_shlvtv(DWORD dragButton) : TPTComObject(IID_IDropSource), button_(dragButton) {}

HRESULT TDropSource_shlvtv::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    constexpr DWORD kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    // kButtons ^ button_ selects the other mouse buttons. Example for a left-button drag: pressing
    // the right button cancels, and releasing the left button drops.
    if (escapePressed || (keyState & (kButtons ^ button_))) return DRAGDROP_S_CANCEL;
    return (keyState & button_) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT TDropSource_shlvtv::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---- TDataObject_shtv ----------------------------------------------------------------------

TDataObject_shtv::TDataObject_shtv(TPTCustomShellTree*, TTreeNode* node) : TPTComObject(IID_IDataObject) {
    TPTShTreeData* item = TPTCustomShellTree::DataOf(node);
    TPTShTreeData* parent = node ? TPTCustomShellTree::DataOf(node->Parent()) : nullptr;
    // Root nodes and nodes without data cannot be dragged; BeginOleDrag checks this before it
    // constructs the object.
    if (!item || !parent) throw std::logic_error("TDataObject_shtv: the item has no parent folder");

    // CIDA: count, offsets of the parent list and the item, then the lists.
    static const USHORT kEmpty = 0;
    LPCITEMIDLIST parentList = parent->AbsIdList();
    // A null parent list stands for the desktop; an empty list of two zero bytes is used in its
    // place.
    if (!parentList) parentList = reinterpret_cast<LPCITEMIDLIST>(&kEmpty);
    LPCITEMIDLIST rel = item->RelIdList();
    const UINT parentSize = IdListSize(parentList), relSize = IdListSize(rel);
    // The header is the count plus two offsets, 12 bytes. Example: a 30-byte parent list and a
    // 20-byte item list give a 62-byte block with offsets 12 and 42.
    const UINT header = 4 + 4 * 2;
    idListArray_ = zeroBlock(header + parentSize + relSize);
    // If the allocation fails, the block stays empty and its format is not offered.
    if (idListArray_) {
        ui::GlobalLock<BYTE> p(idListArray_.get());
        const UINT cida[3] = {1, header, header + parentSize};
        std::memcpy(p.get(), cida, sizeof cida);
        std::memcpy(p.get() + header, parentList, parentSize);
        std::memcpy(p.get() + header + parentSize, rel, relSize);
    }

    // DROPFILES with one ANSI name, double-zero ended. A name longer than the
    // usual 260 bytes gets the room it needs.
    std::string name = DisplayNameOf(parent->Folder(), rel, DisplayNameKind::ForParsing);
    // Example: a 300-character name gives 301 bytes per name. The extra byte after the name,
    // together with the zero fill, provides the second terminator.
    const SIZE_T perName = std::max<SIZE_T>(MAX_PATH, name.size() + 1);
    fileList_ = zeroBlock(perName + sizeof(DROPFILES) + 1);
    if (fileList_) {
        ui::GlobalLock<BYTE> p(fileList_.get());
        auto* df = reinterpret_cast<DROPFILES*>(p.get());
        df->pFiles = sizeof(DROPFILES);  // 20
        df->fWide = FALSE;
        std::memcpy(p.get() + sizeof(DROPFILES), name.c_str(), name.size());
    }

    // A format is listed only if its block was allocated, so GetData never copies an empty handle.
    if (idListArray_) formats_.AddFormats({static_cast<CLIPFORMAT>(ShellControlsUnit::ClipboardFormat())});
    if (fileList_) formats_.AddFormats({CF_HDROP});
}

TDataObject_shtv::~TDataObject_shtv() = default;

HRESULT TDataObject_shtv::QueryGetData(FORMATETC* format) {
    if (!format) return E_POINTER;
    return formats_.QueryFormat(*format);
}

HRESULT TDataObject_shtv::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_POINTER;
    // GetData checks the request first, then copies the chosen block. The receiver owns the copy,
    // since pUnkForRelease is null.
    HRESULT hr = QueryGetData(format);
    if (FAILED(hr)) return hr;
    HGLOBAL src = format->cfFormat == CF_HDROP ? fileList_.get() : idListArray_.get();
    SIZE_T size = ::GlobalSize(src);
    ui::UniqueGlobal copy(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!copy) return E_OUTOFMEMORY;
    {
        ui::GlobalLock<void> from(src), to(copy.get());
        // On a lock failure the copy is freed by its owner as the method returns.
        if (!from || !to) return E_OUTOFMEMORY;
        std::memcpy(to.get(), from.get(), size);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy.release();
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT TDataObject_shtv::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT TDataObject_shtv::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    // out->ptd is cleared even though the call is not supported.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TDataObject_shtv::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT TDataObject_shtv::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    try {
        *out = new TPTFormatEtcList_IEnumFormatEtc(this, formats_);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    (*out)->AddRef();
    return S_OK;
}

HRESULT TDataObject_shtv::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TDataObject_shtv::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TDataObject_shtv::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// ---- TDropTarget_shtv ------------------------------------------------------------------------

TDropTarget_shtv::TDropTarget_shtv(TPTCustomShellTree* tree) : TPTComObject(IID_IDropTarget), tree_(tree) {}

// Exceptions never leave a COM method: a failing tree answers no effect.
#define PT_FORWARD(call)                            \
    try {                                           \
        if (tree_) return tree_->call;              \
    } catch (...) {                                 \
    }                                               \
    if (effect) *effect = DROPEFFECT_NONE;          \
    return S_OK

// Each call is forwarded to the tree. If the tree is gone or throws, the caller gets no effect and
// S_OK.
HRESULT TDropTarget_shtv::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    PT_FORWARD(DragEnter(data, keyState, pt, effect));
}
HRESULT TDropTarget_shtv::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    PT_FORWARD(DragOver(keyState, pt, effect));
}
HRESULT TDropTarget_shtv::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    PT_FORWARD(Drop(data, keyState, pt, effect));
}
#undef PT_FORWARD

HRESULT TDropTarget_shtv::DragLeave() {
    try {
        if (tree_) return tree_->DragLeave();
    } catch (...) {
    }
    return S_OK;
}

// ---- node data -------------------------------------------------------------------------------

HRESULT TPTShTreeData::GetDropTarget(HWND owner, ComPtr<IDropTarget>& target) {
    // The target is cleared first, so any failure leaves it empty. A node with a parent asks the
    // parent's folder for its item; a root node splits its absolute list and binds the parent
    // folder.
    target.Reset();
    if (Parent) {
        IShellFolder* folder = Parent->Folder();
        if (!folder) return E_FAIL;
        LPCITEMIDLIST items[] = {RelIdList()};
        return folder->GetUIObjectOf(owner, 1, items, IID_IDropTarget, nullptr,
                                     reinterpret_cast<void**>(target.GetAddressOf()));
    }
    ComPtr<IShellFolder> parent;
    UniqueIdList parentList, last;
    HRESULT hr = BindToParent(AbsIdList(), parent, parentList, last);
    if (FAILED(hr)) return hr;
    LPCITEMIDLIST items[] = {last.get()};
    return parent->GetUIObjectOf(nullptr, 1, items, IID_IDropTarget, nullptr,
                                 reinterpret_cast<void**>(target.GetAddressOf()));
}

// ---- the tree -----------------------------------------------------------------------------------

void TPTCustomShellTree::RegisterDropTarget() {
    // The drop target is registered once, and only when a window handle exists.
    if (dropTarget_ || !Handle()) return;
    auto* target = new TDropTarget_shtv(this);
    target->AddRef();
    if (FAILED(::RegisterDragDrop(Handle(), target))) {
        // If registration fails, this Release drops the only reference.
        target->Release();
        return;
    }
    dropTarget_ = target;
}

void TPTCustomShellTree::RevokeDropTarget() noexcept {
    if (!dropTarget_) return;
    if (Handle()) ::RevokeDragDrop(Handle());
    // The target is detached from the tree before it is released, in case OLE still holds it.
    dropTarget_->Detach();
    dropTarget_->Release();
    dropTarget_ = nullptr;
}

IDropSource* TPTCustomShellTree::CreateDropSource(int button) {
    // Button 1 means the right button; any other value means the left.
    auto* source = new TDropSource_shlvtv(button == 1 ? MK_RBUTTON : MK_LBUTTON);
    source->AddRef();
    return source;
}

HRESULT TPTCustomShellTree::NodeDropTarget(TTreeNode* node, ComPtr<IDropTarget>& target) {
    TPTShTreeData* d = DataOf(node);
    if (!d) return E_FAIL;
    return d->GetDropTarget(OwnerWindow(), target);
}

DWORD TPTCustomShellTree::GetAllowedEffects(TTreeNode* node) {
    TPTShTreeData* d = DataOf(node);
    TPTShTreeData* parent = node ? DataOf(node->Parent()) : nullptr;
    // If any piece is missing, all three effects are allowed.
    if (!d || !parent || !parent->Folder()) return kAllEffects;
    // attrs enters GetAttributesOf as the mask of the attributes asked for.
    SFGAOF attrs = kAllEffects;
    LPCITEMIDLIST items[] = {d->RelIdList()};
    if (FAILED(parent->Folder()->GetAttributesOf(1, items, &attrs))) return kAllEffects;
    return attrs & kAllEffects;
}

// Reads the "Shell IDList Array" format from the dragged data, binds the parent folder and returns
// the effects that every item allows. Any failure along the way allows all three.
DWORD TPTCustomShellTree::EffectsOfData(IDataObject* data) {
    if (!data) return kAllEffects;
    FORMATETC f = hglobalFormat(static_cast<CLIPFORMAT>(ShellControlsUnit::ClipboardFormat()));
    if (data->QueryGetData(&f) != S_OK) return kAllEffects;
    ui::UniqueStgMedium medium;
    if (FAILED(data->GetData(&f, &medium)) || medium.get().tymed != TYMED_HGLOBAL) return kAllEffects;
    HGLOBAL h = medium.get().hGlobal;
    const SIZE_T size = ::GlobalSize(h);
    ui::GlobalLock<BYTE> lock(h);
    // At least the count and one offset are needed: 8 bytes.
    if (!lock || size < sizeof(UINT) * 2) return kAllEffects;
    const BYTE* base = lock.get();
    UINT count;
    std::memcpy(&count, base, sizeof count);
    // The offset table needs count+1 entries after the count. Example: count 2 needs (size-4)/4 >=
    // 3, so size >= 16.
    if (count == 0 || (size - 4) / 4 < count + 1) return kAllEffects;
    // The block comes from another program: each list must lie inside it,
    // terminator included.
    auto at = [&](UINT i) -> LPCITEMIDLIST {
        UINT offset;
        std::memcpy(&offset, base + 4 + 4 * i, sizeof offset);
        // pos <= size-2 keeps each two-byte cb read inside the block. pos >= offset stops the walk
        // if pos += cb wraps around.
        for (SIZE_T pos = offset; pos <= size - 2 && pos >= offset;) {
            USHORT cb;
            std::memcpy(&cb, base + pos, sizeof cb);
            if (cb == 0) return reinterpret_cast<LPCITEMIDLIST>(base + offset);
            // A cb of 1 cannot step past its own length field, so the list is rejected.
            if (cb < 2) return nullptr;
            pos += cb;
        }
        return nullptr;
    };
    LPCITEMIDLIST parent = at(0);
    std::vector<LPCITEMIDLIST> items;
    for (UINT i = 1; i <= count; ++i) items.push_back(at(i));
    if (!parent || std::find(items.begin(), items.end(), nullptr) != items.end()) return kAllEffects;
    ComPtr<IShellFolder> folder;
    if (FAILED(BindToFolder(parent, folder))) return kAllEffects;
    SFGAOF attrs = kAllEffects;
    if (FAILED(folder->GetAttributesOf(count, items.data(), &attrs))) return kAllEffects;
    return kAllEffects & attrs;
}

void TPTCustomShellTree::highlight(TTreeNode* node) {
    dropHighlight_ = node;
    // Moves the tree view's drop highlight; null removes it.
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
    // The source node stays highlighted during the drag. EndDrag clears it and dragSource_ even if
    // the drag throws.
    highlight(node);
    struct EndDrag {
        TPTCustomShellTree* t;
        ~EndDrag() {
            t->dragSource_ = nullptr;
            t->highlight(nullptr);
        }
    } endDrag{this};
    // Root nodes and nodes without data are not dragged.
    if (!DataOf(node) || !node->Parent() || !DataOf(node->Parent())) return;

    bool refresh = false;
    {
        // While busy_ is set, ChangeNotified drops notifications. EndBusy folds any pending
        // refresh into refresh before clearing both flags.
        busy_ = true;
        struct EndBusy {
            TPTCustomShellTree* t;
            bool& refresh;
            ~EndBusy() {
                refresh = refresh || t->refreshPending_;
                t->busy_ = false;
                t->refreshPending_ = false;
            }
        } endBusy{this, refresh};
        ComPtr<IDataObject> data(new TDataObject_shtv(this, node));
        DWORD allowed = GetAllowedEffects(node);
        ComPtr<IDropSource> source;
        source.Attach(CreateDropSource(rightButton ? 1 : 0));
        DWORD effect = DROPEFFECT_NONE;
        // Only a completed drop causes a refresh.
        refresh = ::DoDragDrop(data.Get(), source.Get(), allowed, &effect) == DRAGDROP_S_DROP;
    }
    // Refresh runs after EndBusy, so busy_ is already false.
    if (refresh) Refresh();
}

HRESULT TPTCustomShellTree::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    // Resetting lastScroll_ prevents a scroll the moment the pointer enters.
    lastScroll_ = ::GetTickCount();
    // dropData_ is kept for DragOver, which receives no data object.
    dropData_ = data;
    // The starting key state is remembered for Drop, where the buttons may already be up.
    dragKeyState_ = keyState;
    TTreeNode* node = nodeAtScreen(pt);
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
    // The item's own target decides the effect. Its DragLeave follows at once, so no target is
    // left mid-drag.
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
            // On every move a fresh target for the node under the pointer is entered, asked and
            // left.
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
    // The window is repainted only when the highlight has moved.
    if (DropHighlight() != before) ::UpdateWindow(Handle());
    return hr;
}

HRESULT TPTCustomShellTree::DragLeave() {
    dropData_.Reset();
    highlight(nullptr);
    return S_OK;
}

HRESULT TPTCustomShellTree::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    struct EndDrop {
        TPTCustomShellTree* t;
        ~EndDrop() {
            t->highlight(nullptr);
            t->dropData_.Reset();
        }
    } endDrop{this};
    TTreeNode* node = nodeAtScreen(pt);
    if (!DataOf(node)) return S_OK;
    ComPtr<IDropTarget> target;
    NodeDropTarget(node, target);
    if (!target) return S_OK;
    // The buttons that started the drag, though they may be up by now.
    keyState |= dragKeyState_ & (MK_LBUTTON | MK_RBUTTON);
    // The answers to DragEnter and DragOver go to a local copy; they only prepare the target for
    // Drop.
    DWORD local = *effect;
    target->DragEnter(data, keyState, pt, &local);
    target->DragOver(keyState, pt, &local);
    *effect &= EffectsOfData(data);
    HRESULT hr;
    {
        HourGlass wait;
        hr = target->Drop(data, keyState, pt, effect);
    }
    // The tree is refreshed after every drop that reached a target.
    Refresh();
    return hr;
}

void TPTCustomShellTree::DragScroll(POINT client) {
    const DWORD now = ::GetTickCount();
    auto scroll = [&](int bar, WORD code) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        // A bar is scrolled only when its range exceeds the page. Scrolling restarts the hover
        // timer, so it never counts as resting.
        if (!::GetScrollInfo(Handle(), bar, &si) || si.nMax - si.nMin - static_cast<int>(si.nPage) <= 0) return;
        ::SendMessageA(Handle(), bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, code, 0);
        hoverStart_ = now;
    };
    // Scrolling is limited to one line per direction every kScrollIntervalMs.
    if (now - lastScroll_ > kScrollIntervalMs) {
        RECT r;
        ::GetClientRect(Handle(), &r);
        if (client.x < kScrollZoneX) scroll(SB_HORZ, SB_LINELEFT);
        else if (client.x > r.right - kScrollZoneX) scroll(SB_HORZ, SB_LINERIGHT);
        if (client.y < kScrollZoneY) scroll(SB_VERT, SB_LINEUP);
        else if (client.y > r.bottom - kScrollZoneY) scroll(SB_VERT, SB_LINEDOWN);
        lastScroll_ = now;
    }
    const HoverSettings& hs = hoverSettings();
    const int hw = static_cast<int>(hs.width), hh = static_cast<int>(hs.height);
    bool inside = client.x >= hoverPoint_.x - hw / 2 && client.x <= hoverPoint_.x + hw &&
                  client.y >= hoverPoint_.y - hh / 2 && client.y <= hoverPoint_.y + hh;
    if (!inside) {
        hoverPoint_ = client;
        hoverStart_ = now;
        return;
    }
    // After the pointer has rested longer than the hover time, the node under the rest point is
    // filled and expanded.
    if (now - hoverStart_ <= hs.time) return;
    if (TTreeNode* node = GetNodeAt(hoverPoint_.x, hoverPoint_.y)) {
        // No shell dialog may appear while the pointer rests: no owner window.
        ++DragHoverCount;
        try {
            FillOnDemand(node);
            node->Expand(false);
        } catch (const EAbort&) {
        } catch (...) {
            // Any other failure marks the node as having no children, so it is not tried again.
            node->SetHasChildren(false);
        }
        // DragHoverCount is lowered after either outcome, because every exception is caught above.
        --DragHoverCount;
    }
    // Timing restarts, so a further expansion needs another full rest.
    hoverPoint_ = client;
    hoverStart_ = now;
}

}  // namespace shellpicker
