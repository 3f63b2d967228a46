/*
 * Wraps the shell's ID-list operations. Byte-level work (size, count, copy, concatenation, head
 * and item slices) goes to the core routines, using the shell allocator or an IMalloc the caller
 * passes. Comparison, binding, parsing and naming go through the desktop folder. BindToParent and
 * RootDisplayName split an absolute list into its parent head and its last item, and TPTPidlList
 * orders its lists through a borrowed folder's CompareIDs.
 */
#include "shellpicker/IdLists.h"

#include "shellpicker/ShellErrors.h"
#include "ui/Win32.h"

#include <cstring>
#include <new>

namespace shellpicker {

namespace {

// The CSIDL number without its flag bits (CSIDL_FLAG_CREATE and kin).
constexpr int kCsidlMask = 0x7F;

// A lone zero terminator is the empty ID list, the desktop's list; it is passed in place of null.
const USHORT kEmptyList = 0;
LPCITEMIDLIST emptyList() noexcept { return reinterpret_cast<LPCITEMIDLIST>(&kEmptyList); }

// An allocator given by the caller, or the shell's.
class MallocAdapter final : public core::IdListAllocator {
public:
    // A null IMalloc selects the shell allocator. A failed allocation becomes std::bad_alloc, so
    // the core copy routines get an exception and never a null block.
    explicit MallocAdapter(IMalloc* m) : m_(m ? m : ShellAllocator()) {}
    void* allocate(std::size_t size) override {
        void* p = m_->Alloc(static_cast<SIZE_T>(size));
        if (!p) throw std::bad_alloc();
        return p;
    }
    void release(void* p) noexcept override {
        if (p) m_->Free(p);
    }

private:
    IMalloc* m_;
};

}  // namespace

LPITEMIDLIST AllocIdList(UINT size) { return static_cast<LPITEMIDLIST>(ShellIdListAllocator().allocate(size)); }
void FreeIdList(LPCITEMIDLIST list) noexcept {
    if (list) ShellIdListAllocator().release(const_cast<LPITEMIDLIST>(list));
}
UINT IdListSize(LPCITEMIDLIST list) noexcept { return static_cast<UINT>(core::idListSize(bytes(list))); }
UINT IdListCount(LPCITEMIDLIST list) noexcept { return static_cast<UINT>(core::idListCount(bytes(list))); }

LPITEMIDLIST CopyIdList(IMalloc* allocator, LPCITEMIDLIST list) {
    MallocAdapter a(allocator);
    return pidl(core::copyIdList(a, bytes(list)));
}

LPITEMIDLIST ConcatIdLists(IMalloc* allocator, LPCITEMIDLIST first, LPCITEMIDLIST second) {
    MallocAdapter a(allocator);
    return pidl(core::concatIdLists(a, bytes(first), bytes(second)));
}

// Null and empty lists are settled without the shell: two of them compare equal, and one alone
// gives -1 whichever side it is on. Otherwise the desktop's CompareIDs decides, and the order sits
// in the low 16 bits of the HRESULT code, so the short cast turns 0xFFFF into -1. A failure yields
// kIncomparable, which callers must tell apart from an order.
int CompareIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    if (!a || !b) return (!a && !b) ? 0 : -1;
    bool ea = a->mkid.cb == 0, eb = b->mkid.cb == 0;
    if (ea || eb) return (ea && eb) ? 0 : -1;
    ComPtr<IShellFolder> desktop;
    if (FAILED(DesktopFolder(desktop))) return kIncomparable;
    HRESULT hr = desktop->CompareIDs(0, a, b);
    if (FAILED(hr)) return kIncomparable;
    return static_cast<short>(HRESULT_CODE(hr));
}

HRESULT DesktopFolder(ComPtr<IShellFolder>& folder) { return ::SHGetDesktopFolder(folder.ReleaseAndGetAddressOf()); }

HRESULT BindToFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder) {
    ComPtr<IShellFolder> desktop;
    HRESULT hr = DesktopFolder(desktop);
    if (FAILED(hr)) return hr;
    // A null or empty list is the desktop itself, so the desktop folder is handed back without
    // binding.
    if (!absolute || absolute->mkid.cb == 0) {
        folder = desktop;
        return hr;
    }
    return desktop->BindToObject(absolute, nullptr, IID_IShellFolder,
                                 reinterpret_cast<void**>(folder.ReleaseAndGetAddressOf()));
}

HRESULT BindToParent(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& parent, UniqueIdList& parentList,
                     UniqueIdList& lastItem) {
    // The desktop has no parent in the namespace, so its file-system folder's list is parsed and
    // split instead; desktopPath keeps that list alive until the function returns.
    UniqueIdList desktopPath;
    UINT n = IdListCount(absolute);
    if (n == 0) {
        // The desktop itself: stand in its file-system folder.
        HRESULT hr = PathToIdList(SpecialFolderPath(nullptr, CSIDL_DESKTOP), desktopPath);
        if (FAILED(hr)) return hr;
        absolute = desktopPath.get();
        n = IdListCount(absolute);
    }
    // A one-item list is a child of the desktop: parentList stays empty, the whole item is copied
    // and the desktop is the parent. For a three-item list, the two-item head becomes parentList
    // and item index 2 becomes lastItem.
    if (n <= 1) {
        parentList.reset();
        lastItem.reset(CopyIdList(nullptr, absolute));
        return DesktopFolder(parent);
    }
    parentList.reset(pidl(core::copyIdListHead(ShellIdListAllocator(), bytes(absolute), n - 1)));
    lastItem.reset(pidl(core::copyIdListItem(ShellIdListAllocator(), bytes(absolute), n - 1)));
    return BindToFolder(parentList.get(), parent);
}

HRESULT PathToIdList(const std::string& path, UniqueIdList& list) {
    list.reset();
    ComPtr<IShellFolder> desktop;
    HRESULT hr = DesktopFolder(desktop);
    if (FAILED(hr)) return hr;
    // The wide path is cut to MAX_PATH characters. On failure list stays empty because of the
    // reset above.
    std::wstring w = ui::Widen(path).substr(0, MAX_PATH);
    ULONG eaten = 0;
    return desktop->ParseDisplayName(nullptr, nullptr, w.data(), &eaten, list.put(), nullptr);
}

std::string IdListToPath(LPCITEMIDLIST list) {
    char buf[MAX_PATH] = "";
    if (!::SHGetPathFromIDListA(list ? list : emptyList(), buf)) return {};
    return buf;
}

UniqueIdList SpecialFolderLocation(HWND owner, int csidl) {
    LPITEMIDLIST list = nullptr;
    // The flag bits are masked off, so a CSIDL carrying CSIDL_FLAG_CREATE asks for the same folder
    // without the flag. A failure gives an empty result.
    if (FAILED(::SHGetSpecialFolderLocation(owner, csidl & kCsidlMask, &list))) return {};
    return UniqueIdList(list);
}

std::string SpecialFolderPath(HWND owner, int csidl) {
    UniqueIdList list = SpecialFolderLocation(owner, csidl);
    return list ? IdListToPath(list.get()) : std::string();
}

// Tries each CSIDL from 0 up to kNoSpecialFolder - 1, fetching its location each time, and returns
// the first one that compares equal. Numbers with no folder fail and are skipped.
int SpecialFolderOf(LPCITEMIDLIST list) {
    for (int csidl = 0; csidl < kNoSpecialFolder; ++csidl) {
        UniqueIdList loc = SpecialFolderLocation(nullptr, csidl);
        if (loc && CompareIdLists(loc.get(), list) == 0) return csidl;
    }
    return kNoSpecialFolder;
}

std::wstring StrRetToWide(STRRET& sr, LPCITEMIDLIST item) {
    switch (sr.uType) {
    case STRRET_WSTR: {
        // The shell's string is freed and the pointer nulled, so a second call finds nothing to
        // free. STRRET_OFFSET points into the item itself, and STRRET_CSTR is read up to MAX_PATH
        // bytes.
        std::wstring s = sr.pOleStr ? std::wstring(sr.pOleStr) : std::wstring();
        ::CoTaskMemFree(sr.pOleStr);
        sr.pOleStr = nullptr;
        return s;
    }
    case STRRET_OFFSET: return item ? ui::Widen(reinterpret_cast<const char*>(item) + sr.uOffset) : std::wstring();
    case STRRET_CSTR: return ui::Widen(std::string_view(sr.cStr, strnlen(sr.cStr, MAX_PATH)));
    default: return {};
    }
}

std::string StrRetToString(STRRET& sr, LPCITEMIDLIST item) { return ui::Narrow(StrRetToWide(sr, item)); }

std::wstring WideDisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind) {
    static constexpr DWORD flags[] = {SHGDN_NORMAL, SHGDN_INFOLDER, SHGDN_FORPARSING,
                                      SHGDN_INFOLDER | SHGDN_FOREDITING};
    ComPtr<IShellFolder> desktop;
    if (!folder) {
        if (FAILED(DesktopFolder(desktop))) return {};
        folder = desktop.Get();
    }
    STRRET sr{};
    if (FAILED(folder->GetDisplayNameOf(relative, flags[static_cast<int>(kind)], &sr))) return {};
    return StrRetToWide(sr, relative);
}

std::string DisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind) {
    return ui::Narrow(WideDisplayNameOf(folder, relative, kind));
}

std::string RootDisplayName(LPCITEMIDLIST absolute) {
    ComPtr<IShellFolder> desktop;
    if (FAILED(DesktopFolder(desktop))) return {};
    UINT n = IdListCount(absolute);
    // A list of two or more items is named relative to its own parent, so the in-folder name comes
    // back. If the parent cannot be bound, OleCheck throws.
    if (n > 1) {
        UniqueIdList parentList(pidl(core::copyIdListHead(ShellIdListAllocator(), bytes(absolute), n - 1)));
        ComPtr<IShellFolder> parent;
        OleCheck(desktop->BindToObject(parentList.get(), nullptr, IID_IShellFolder,
                                       reinterpret_cast<void**>(parent.GetAddressOf())));
        UniqueIdList last(pidl(core::copyIdListItem(ShellIdListAllocator(), bytes(absolute), n - 1)));
        return DisplayNameOf(parent.Get(), last.get(), DisplayNameKind::InFolder);
    }
    return DisplayNameOf(desktop.Get(), absolute ? absolute : emptyList(), DisplayNameKind::InFolder);
}

void TPTPidlList::SetFolder(IShellFolder* folder) {
    if (!folder) {
        SetCompare(nullptr);
        return;
    }
    // The lambda holds the raw folder pointer, so the folder must outlive every comparison the
    // list makes.
    SetCompare([folder](const core::Byte* a, const core::Byte* b) {
        HRESULT hr = folder->CompareIDs(0, reinterpret_cast<LPCITEMIDLIST>(a), reinterpret_cast<LPCITEMIDLIST>(b));
        // A failed comparison must not make two lists look equal: fall back to the bytes.
        if (FAILED(hr)) return core::compareIdListBytes(a, b);
        return static_cast<int>(static_cast<short>(HRESULT_CODE(hr)));
    });
}

}  // namespace shellpicker
