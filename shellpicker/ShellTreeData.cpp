/*
 * Keeps a shell tree node's item data: the relative ID list it owns, plus an absolute list and an
 * IShellFolder that are built on first request and then cached. AbsIdList joins the parent's
 * absolute list with the relative one, and Folder binds the relative item through the parent's
 * folder, so both walk up the Parent chain. A root made by MakeRoot is given its absolute list and
 * folder directly, and binds its own parent folder on each request. SetRelIdList and Invalidate
 * drop the caches so the next call rebuilds them.
 */
#include "shellpicker/ShellTreeData.h"

namespace shellpicker {

namespace {
// What asking whether an item can be renamed needs to read.
constexpr SFGAOF kCanRenameMask = 0x40000177;
}  // namespace

// The copy is handed to the owning overload, so the caller keeps `relative`.
TPTShTreeData::TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, LPCITEMIDLIST relative)
    : TPTShTreeData(tree, parent, UniqueIdList(CopyIdList(nullptr, relative))) {}

TPTShTreeData::TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, UniqueIdList relative) noexcept
    : Tree(tree), Parent(parent), rel_(std::move(relative)) {}

std::unique_ptr<TPTShTreeData> TPTShTreeData::MakeRoot(TPTCustomShellTree* tree, LPCITEMIDLIST absolute,
                                                       IShellFolder* folder) {
    const core::Byte* last = core::idListLastItem(bytes(absolute));
    // Only the final item of the absolute list is copied (count 1), so the root's relative list
    // holds one item.
    UniqueIdList rel(last ? pidl(core::copyIdListHead(ShellIdListAllocator(), last, 1)) : CopyIdList(nullptr, nullptr));
    // This takes the copying constructor, so `rel` is freed on return while the node holds its own
    // copy.
    auto d = std::make_unique<TPTShTreeData>(tree, nullptr, rel.get());
    d->abs_.reset(CopyIdList(nullptr, absolute));
    d->folder_ = folder;
    return d;
}

TPTShTreeData::~TPTShTreeData() = default;

LPCITEMIDLIST TPTShTreeData::AbsIdList() {
    if (!abs_ && Parent) {
        LPCITEMIDLIST parentAbs = Parent->AbsIdList();
        // If the parent has no list yet, abs_ stays empty and the join is tried again on the next
        // call.
        if (parentAbs) abs_.reset(ConcatIdLists(nullptr, parentAbs, rel_.get()));
    }
    return abs_.get();
}

IShellFolder* TPTShTreeData::ParentFolder() {
    if (Parent) return Parent->Folder();
    // The root's parent is bound anew on every request.
    UniqueIdList parentList, last;
    // Only rootParent_ is kept; the parent list and the last item are dropped.
    if (FAILED(BindToParent(abs_.get(), rootParent_, parentList, last))) rootParent_.Reset();
    return rootParent_.Get();
}

IShellFolder* TPTShTreeData::Folder() {
    if (folder_) return folder_.Get();
    if (!AbsIdList()) {
        DesktopFolder(folder_);
        return folder_.Get();
    }
    if (IShellFolder* parent = ParentFolder()) {
        // A failed bind leaves folder_ empty, so the next call tries again.
        if (FAILED(parent->BindToObject(rel_.get(), nullptr, IID_IShellFolder,
                                        reinterpret_cast<void**>(folder_.ReleaseAndGetAddressOf()))))
            folder_.Reset();
    }
    return folder_.Get();
}

bool TPTShTreeData::CanRename() {
    LPCITEMIDLIST abs = AbsIdList();
    // A list whose first item has size zero, as the desktop's does, is never renamable.
    if (IsRoot() || !abs || abs->mkid.cb == 0) return false;
    IShellFolder* parent = ParentFolder();
    if (!parent) return false;
    // attrs is in-out: the mask names the attributes asked for, and only SFGAO_CANRENAME is tested
    // in the answer.
    SFGAOF attrs = kCanRenameMask;
    LPCITEMIDLIST items[] = {rel_.get()};
    return SUCCEEDED(parent->GetAttributesOf(1, items, &attrs)) && (attrs & SFGAO_CANRENAME);
}

std::string TPTShTreeData::Path() {
    LPCITEMIDLIST abs = AbsIdList();
    char buf[MAX_PATH] = "";
    if (!abs || !::SHGetPathFromIDListA(abs, buf)) return {};
    return buf;
}

void TPTShTreeData::SetRelIdList(LPCITEMIDLIST relative) {
    rel_.reset(CopyIdList(nullptr, relative));
    abs_.reset();
    folder_.Reset();
    // The absolute list is rebuilt at once from the parent; the folder waits for the next Folder
    // call.
    AbsIdList();
}

void TPTShTreeData::Invalidate() {
    abs_.reset();
    folder_.Reset();
}

HRESULT TPTShTreeData::GetDropTarget(HWND owner, ComPtr<IDropTarget>& target) {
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
    // The root's target comes from the folder above it, asked about the absolute list's last item,
    // with no owner window.
    HRESULT hr = BindToParent(AbsIdList(), parent, parentList, last);
    if (FAILED(hr)) return hr;
    LPCITEMIDLIST items[] = {last.get()};
    return parent->GetUIObjectOf(nullptr, 1, items, IID_IDropTarget, nullptr,
                                 reinterpret_cast<void**>(target.GetAddressOf()));
}

}  // namespace shellpicker
