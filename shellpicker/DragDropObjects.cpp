/*
 * Provides the drag-and-drop objects of the shell tree: a FORMATETC list that owns copies of
 * target devices, an enumerator over such a list, a drop source that follows the dragging mouse
 * button, and a data object for one tree node. The data object builds its IDList-array block and
 * its CF_HDROP block once in the constructor and registers only the formats whose block exists.
 * GetData then hands out a fresh copy of the matching block on each call. The enumerator keeps a
 * reference to the data object it was made from.
 */
#include "shellpicker/DragDropObjects.h"

#include "shellpicker/ShellTreeData.h"
#include "shellpicker/ShellUnit.h"
#include "ui/Win32.h"
#include "common/error.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace shellpicker {

namespace {

// tdSize covers the whole structure, so one memcpy copies it; null stays null, and a failed
// allocation throws, which Next turns into an HRESULT.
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
    // Each entry is the content aspect, any index (-1), an HGLOBAL medium and no target device.
    for (CLIPFORMAT cf : formats) items_.push_back(FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
}

void TPTFormatEtcList::Add(const FORMATETC& format) {
    // Room first: the copied target device is owned by the list only once it is in.
    items_.reserve(items_.size() + 1);
    FORMATETC f = format;
    // The copy may throw; nothing has been added then.
    f.ptd = copyTargetDevice(format.ptd);
    items_.push_back(f);
}

// Format and medium are checked apart so the caller learns which one is wrong. Example: the list
// holds CF_HDROP on HGLOBAL; a query for CF_HDROP on TYMED_ISTREAM gives DV_E_TYMED, one for
// CF_HDROP on HGLOBAL|ISTREAM gives S_OK because tymed is a bit mask, and an unlisted format gives
// DV_E_FORMATETC.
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
    : owner_(owner), list_(list), position_(position) {}

// Example: two items, position 1, count 3 copies one record, sets fetched to 1 and returns
// S_FALSE. When a copy throws, fetched still reports the records already copied.
HRESULT TPTFormatEtcList_IEnumFormatEtc::Next(ULONG count, FORMATETC* records, ULONG* fetched) {
    if (!records) return E_POINTER;
    ULONG copied = 0;
    try {
        for (; copied < count && position_ < static_cast<ULONG>(list_.Count()); ++copied, ++position_) {
            records[copied] = list_.Item(static_cast<int>(position_));
            records[copied].ptd = copyTargetDevice(records[copied].ptd);  // the caller frees it
        }
    } catch (...) {
        if (fetched) *fetched = copied;
        return ui::HResultOfCurrentException();
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

// Example: two items, position 0, skip 5 leaves the position at 2 and returns S_FALSE.
HRESULT TPTFormatEtcList_IEnumFormatEtc::Skip(ULONG count) {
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
        *out = Make<TPTFormatEtcList_IEnumFormatEtc>(owner_.Get(), list_, position_).Detach();
    } catch (...) {
        return ui::HResultOfCurrentException();
    }
    return S_OK;
}

// ---- TDropSource_shlvtv ------------------------------------------------------------------

TDropSource_shlvtv::TDropSource_shlvtv(DWORD dragButton) : button_(dragButton) {}

// kButtons ^ button_ are the mouse buttons other than the dragging one. Example: dragging with the
// left button, pressing the right one cancels; releasing the left one drops.
HRESULT TDropSource_shlvtv::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    constexpr DWORD kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    if (escapePressed || (keyState & (kButtons ^ button_))) return DRAGDROP_S_CANCEL;
    return (keyState & button_) ? S_OK : DRAGDROP_S_DROP;
}

HRESULT TDropSource_shlvtv::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---- TDataObject_shtv ----------------------------------------------------------------------

TDataObject_shtv::TDataObject_shtv(TPTCustomShellTree*, ui::TTreeNode* node) {
    TPTShTreeData* item = TPTShTreeData::Of(node);
    TPTShTreeData* parent = node ? TPTShTreeData::Of(node->Parent()) : nullptr;
    // The IDList array stores the parent's absolute list and the item's list relative to it, so an
    // item without a parent cannot be described.
    if (!item || !parent) throw karvelo::Error("TDataObject_shtv: the item has no parent folder");

    // CIDA: count, offsets of the parent list and the item, then the lists.
    static const USHORT kEmpty = 0;
    LPCITEMIDLIST parentList = parent->AbsIdList();
    // A missing absolute list is replaced by a list that is only its zero terminator.
    if (!parentList) parentList = reinterpret_cast<LPCITEMIDLIST>(&kEmpty);
    LPCITEMIDLIST rel = item->RelIdList();
    const UINT parentSize = IdListSize(parentList), relSize = IdListSize(rel);
    // The header is a UINT count and two UINT offsets, 12 bytes. Example: a parent list of 30
    // bytes and an item list of 20 give a 62-byte block with offsets 12 and 42.
    const UINT header = 4 + 4 * 2;
    idListArray_ = zeroBlock(header + parentSize + relSize);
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
    const SIZE_T perName = std::max<SIZE_T>(MAX_PATH, name.size() + 1);
    // The block is zero-filled, so the bytes after the name end both the name and the list.
    // Example: a 10-byte name gives 20 + 260 + 1 bytes; a 300-byte name gives 20 + 301 + 1,
    // leaving two zero bytes after it.
    fileList_ = zeroBlock(perName + sizeof(DROPFILES) + 1);
    if (fileList_) {
        ui::GlobalLock<BYTE> p(fileList_.get());
        auto* df = reinterpret_cast<DROPFILES*>(p.get());
        df->pFiles = sizeof(DROPFILES);  // 20
        df->fWide = FALSE;
        std::memcpy(p.get() + sizeof(DROPFILES), name.c_str(), name.size());
    }

    // A block that failed to allocate is left out, so its format is never offered.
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
    HRESULT hr = QueryGetData(format);
    if (FAILED(hr)) return hr;
    // QueryGetData has already limited the format to the two offered, so anything but CF_HDROP is
    // the IDList array.
    HGLOBAL src = format->cfFormat == CF_HDROP ? fileList_.get() : idListArray_.get();
    SIZE_T size = ::GlobalSize(src);
    // The caller gets its own copy; with pUnkForRelease null, freeing the medium frees that block.
    ui::UniqueGlobal copy(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!copy) return E_OUTOFMEMORY;
    {
        ui::GlobalLock<void> from(src), to(copy.get());
        // On a failed lock the wrapper frees the new block.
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
    // The out structure's target device is cleared even though nothing else is filled in.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TDataObject_shtv::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT TDataObject_shtv::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the get direction is listed.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    try {
        *out = Make<TPTFormatEtcList_IEnumFormatEtc>(this, formats_).Detach();
    } catch (...) {
        return ui::HResultOfCurrentException();
    }
    return S_OK;
}

// Change notification is not offered, for advising and for listing advises.
HRESULT TDataObject_shtv::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TDataObject_shtv::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TDataObject_shtv::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

}  // namespace shellpicker
