/*
 * Implements the shell tree view. It fills the control from the base folder's enumeration, keeps
 * each node's shell item in a TPTShTreeData, and keeps the selected-folder locator and the tree's
 * selection in step both ways; the sync lock stops each side from echoing the other. Children are
 * read when a node is first expanded and inserted in the shell's own order. Refresh merges each
 * read folder against a new enumeration, removing vanished items and adding new ones. Renames go
 * through the parent folder, and keys, context menus, drags and custom draw are routed to the
 * shell or to the events.
 */
#include "shellpicker/ShellTree.h"

#include "common/stable_order.h"
#include "shellpicker/ShellErrors.h"
#include "shellpicker/ShellText.h"
#include "shellpicker/ShellVerbs.h"
#include "shellpicker/SysImageList.h"
#include "shellpicker/UPTShellStrings.h"
#include "shellpicker/core/ShortCut.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Guards.h"
#include "ui/Win32.h"

#include <algorithm>
#include <array>
#include <vector>

namespace shellpicker {

namespace {

const USHORT kEmptyList = 0;
LPCITEMIDLIST emptyList() { return reinterpret_cast<LPCITEMIDLIST>(&kEmptyList); }

// No "insert a disk" box while a folder of a missing medium is read; the
// process error mode is put back on every path.
auto failCriticalErrorsQuietly() {
    const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    return ui::ScopeExit([old]() noexcept { ::SetErrorMode(old); });
}

// Redraws the tree once when the scope ends.
auto updateLock(ui::TCustomTreeView& t) {
    t.BeginUpdate();
    return ui::ScopeExit([&t]() noexcept { t.EndUpdate(); });
}

// The shell's own order of two items of one folder; equal when it can't tell.
int shellOrder(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b) {
    HRESULT hr = folder->CompareIDs(0, a, b);
    // A failed CompareIDs counts as equal, so a stable sort keeps such items in enumeration order.
    return SUCCEEDED(hr) ? static_cast<int>(static_cast<short>(HRESULT_CODE(hr))) : 0;
}

// Strips spaces and tabs at both ends, so "  New  " becomes "New". Text that is all blanks gives
// an empty string.
std::string trimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// ---- default keys ------------------------------------------------------------------

core::ShortCut DefaultKeyShortCut(TPTDefaultKey key) {
    // Built on the first call from the string table and kept for the process. The order of ids
    // must match the values of TPTDefaultKey, which index the table.
    static const std::array<core::ShortCut, 7> table = [] {
        static constexpr UINT ids[] = {IDS_PT_KEY_SELECTALL, IDS_PT_KEY_DELETE,  IDS_PT_KEY_COPY,  IDS_PT_KEY_CUT,
                                       IDS_PT_KEY_PASTE,     IDS_PT_KEY_REFRESH, IDS_PT_KEY_RENAME};
        std::array<core::ShortCut, 7> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = core::TextToShortCut(LoadStr(ids[i]));
        return t;
    }();
    return table[static_cast<size_t>(key)];
}

// ---- construction and window life --------------------------------------------------

TPTCustomShellTree::TPTCustomShellTree() {
    // The locator callbacks drive the tree. A new base folder clears the selection and refills,
    // and a new selected folder moves the tree's selection.
    baseFolder_.OnChange = [this] { baseFolderChanged(); };
    selectedFolder_.OnChange = [this] { selectedFolderChanged(); };
    // The timer fires once per restart, and DelayTimerFired acts on the tag set by
    // RestartDelayTimer.
    delayTimer_.OneShot = true;
    delayTimer_.OnTimer = [this] { DelayTimerFired(); };
    ShowRoot = false;
    // The system's small-icon list, shared and never destroyed by the tree.
    SetImages(SysImageList(0));
    DeviceChangeNotifier().Register(
        TPTDeviceChangeEvent::Of<TPTCustomShellTree, &TPTCustomShellTree::DeviceChanged>(this));
}

TPTCustomShellTree::~TPTCustomShellTree() {
    // Stopped first so that no delayed sync or refresh fires during teardown.
    delayTimer_.SetEnabled(false);
    // Destroy the window while the node data can still be freed by this class.
    Destroy();
    FreeChangeThread();
    RevokeDropTarget();
    if (TPTDeviceChangeHandler* n = ExistingDeviceChangeNotifier())
        n->Unregister(TPTDeviceChangeEvent::Of<TPTCustomShellTree, &TPTCustomShellTree::DeviceChanged>(this));
}

void TPTCustomShellTree::Create(HWND parent, ui::Bounds bounds) { CreateTree(parent, bounds); }

DWORD TPTCustomShellTree::TreeStyle() const {
    DWORD s = TPTCustomTreeView::TreeStyle();
    // The style is read when the window is made; on a live window SetOptions rewrites the bit.
    if (!HasOption(ptstoOleDrag)) s |= TVS_DISABLEDRAGDROP;
    return s;
}

void TPTCustomShellTree::CreateWnd() {
    destroying_ = false;
    if (HasOption(ptstoOleDrop)) RegisterDropTarget();
    // Posting the fill lets creation finish first. The handler fills only if the tree is still
    // empty, so an explicit Fill made in between is not repeated.
    if (HasOption(ptstoAutoFill) && NodeCount() == 0) ::PostMessageA(Handle(), WM_PT_AUTOFILL, 0, 0);
}

void TPTCustomShellTree::DestroyWnd() {
    // destroying_ sends WM_WINDOWPOSCHANGED straight to default handling while the window goes
    // away; CreateWnd clears it again.
    destroying_ = true;
    paintSuspended_ = false;
    auto update = updateLock(*this);
    deleteAllNodes();
    SyncLock lock(*this);
    RevokeDropTarget();
    // The thread never outlives the window it posts to.
    FreeChangeThread();
}

void TPTCustomShellTree::deleteAllNodes() {
    // The sync lock keeps the cleared selection from running the normal selection sync.
    // lastInserted_ is reset because its node is gone.
    SyncLock lock(*this);
    SetSelected(nullptr);
    ClearNodes();
    lastInserted_ = nullptr;
}

void TPTCustomShellTree::SetOptions(TPTShellTreeOptions options) {
    // XOR gives the options that flipped, so drop registration and watching change only when their
    // own bit changes; the drag style bit is simply rewritten. Without a window, only the value is
    // stored for CreateWnd and TreeStyle.
    TPTShellTreeOptions changed = options_ ^ options;
    options_ = options;
    if (!Handle()) return;
    if (changed & ptsto(ptstoOleDrop)) {
        if (HasOption(ptstoOleDrop))
            RegisterDropTarget();
        else
            RevokeDropTarget();
    }
    SetStyleBit(TVS_DISABLEDRAGDROP, !HasOption(ptstoOleDrag));
    if (changed & ptsto(ptstoDynamicRefresh)) {
        if (HasOption(ptstoDynamicRefresh))
            StartWatching();
        else
            StopWatching();
    }
}

// ---- locations -----------------------------------------------------------------------

void TPTCustomShellTree::baseFolderChanged() {
    // Clearing the selection first makes the refill select the top node instead of a folder from
    // the old base.
    selectedFolder_.Clear();
    if (HasOption(ptstoAutoFill) && Handle()) Fill();
}

void TPTCustomShellTree::selectedFolderChanged() {
    // With no nodes yet nothing is selected here; Fill applies the locator once it has built the
    // tree.
    if (NodeCount() > 0) SelectIdList(selectedFolder_.IdList());
}

void TPTCustomShellTree::SetSelectedFolder(const TPTShellLocator* value) {
    // Ignored while the tree itself writes the locator, so the echo of its own change is dropped.
    if (syncLock_ > 0) return;
    selectedFolder_.Assign(value);
}

std::string TPTCustomShellTree::SelectedPath() {
    TPTShTreeData* d = DataOf(Selected());
    return d ? d->Path() : std::string();
}

HWND TPTCustomShellTree::OwnerWindow() const {
    // There is no owner while a drag hovers over the tree, or unless the top-level window is a
    // framework Form. Shell calls use this window as the parent for any UI they show.
    if (DragHoverCount > 0 || !Handle()) return nullptr;
    HWND top = ::GetAncestor(Handle(), GA_ROOT);
    return ui::Window::FromHandleAs<ui::Form>(top) ? top : nullptr;
}

void TPTCustomShellTree::RestartDelayTimer(int tag, UINT ms) {
    // Disabling before the interval is set restarts the count, so repeated calls push the action
    // back, and only the latest tag runs.
    delayTimer_.SetEnabled(false);
    delayTag_ = tag;
    delayTimer_.SetInterval(ms);
    delayTimer_.SetEnabled(true);
}

void TPTCustomShellTree::DelayTimerFired() {
    delayTimer_.SetEnabled(false);
    // The selected node's list is copied into the locator under the sync lock, so SelectIdList
    // does not run back onto the tree.
    if (delayTag_ == kDelaySync) {
        if (TPTShTreeData* d = DataOf(Selected())) {
            SyncLock lock(*this);
            selectedFolder_.SetIdList(d->AbsIdList());
        }
    } else if (delayTag_ == kDelayRefresh) {
        Refresh();
    }
    delayTag_ = kDelayNone;
}

void TPTCustomShellTree::RunPendingRefresh() {
    // A Fill or Refresh requested while busy or editing sets refreshPending_; this runs it once
    // afterwards.
    if (!refreshPending_) return;
    refreshPending_ = false;
    Refresh();
}

// ---- filling ---------------------------------------------------------------------------

DWORD TPTCustomShellTree::enumFlags() const {
    DWORD f = SHCONTF_FOLDERS;
    if (HasOption(ptstoShowHidden)) f |= SHCONTF_INCLUDEHIDDEN;
    if (HasOption(ptstoIncludeNonFolders)) f |= SHCONTF_NONFOLDERS;
    return f;
}

void TPTCustomShellTree::Fill() {
    // While busy or editing, the fill is deferred as a pending refresh, which Edit runs when the
    // rename ends.
    if (busy_ || IsEditing()) {
        refreshPending_ = true;
        return;
    }
    {
        ui::HourGlass wait;
        deleteAllNodes();
        ComPtr<IShellFolder> root;
        LPCITEMIDLIST base = baseFolder_.IdList();
        // A base folder that cannot be bound throws out of Fill, and the tree is already empty by
        // then.
        HRESULT hr = base ? BindToFolder(base, root) : DesktopFolder(root);
        OleCheck(hr);
        try {
            FillNode(root.Get(), nullptr);
        } catch (const EAbort&) {
            // The root could not be enumerated: it stays, with its button.
        }
        if (selectedFolder_.IdList())
            SelectIdList(selectedFolder_.IdList());
        else if (TTreeNode* first = TopNode())
            SetSelected(first);
        // A delayed action still pending runs at once against the new tree instead of waiting for
        // the timer.
        if (delayTimer_.Enabled()) DelayTimerFired();
    }
    // Watching starts only after the fill gets this far; if the base cannot be bound, it does not
    // start.
    if (HasOption(ptstoDynamicRefresh)) StartWatching();
}

void TPTCustomShellTree::FillNode(IShellFolder* folder, TTreeNode* node) {
    DoFillStart();
    // DoFillComplete runs on every exit, thrown ones included, so each OnFillStart is paired with
    // an OnFillComplete.
    ui::ScopeExit complete([this]() noexcept { DoFillComplete(); });
    auto errorMode = failCriticalErrorsQuietly();

    UniqueIdList parentAbs;
    bool rootMade = false;
    if (node) {
        TPTShTreeData* d = DataOf(node);
        // The node's absolute list is rebuilt from its parent's absolute list plus its own
        // relative item. Without parent data, the node's own absolute list is copied.
        parentAbs.reset(d && d->Parent ? ConcatIdLists(nullptr, d->Parent->AbsIdList(), d->RelIdList())
                                       : CopyIdList(nullptr, d ? d->AbsIdList() : nullptr));
    } else {
        LPCITEMIDLIST base = baseFolder_.IdList();
        if (base) parentAbs.reset(CopyIdList(nullptr, base));
        // With no base folder the root is the desktop, named and given its icon through the empty
        // list; parentAbs then stays null.
        LPCITEMIDLIST shown = base ? base : emptyList();
        node = AddChild(nullptr, RootDisplayName(shown));
        node->ImageIndex = SysIconIndex(shown, SHGFI_SMALLICON);
        node->SelectedIndex = SysIconIndex(shown, SHGFI_SMALLICON | SHGFI_OPENICON);
        node->Data = TPTShTreeData::MakeRoot(this, shown, folder).release();
        DoInsertItem(node);
        rootMade = true;
    }

    ComPtr<IEnumIDList> items;
    HRESULT hr = folder ? folder->EnumObjects(OwnerWindow(), enumFlags(), items.GetAddressOf()) : E_FAIL;
    if (FAILED(hr) || !items) {
        node->SetHasChildren(true);  // so the user can try again, e.g. after inserting a medium
        throw EAbort();
    }
    // Sorted before they are inserted, so the control never sorts them.
    std::vector<UniqueIdList> read;
    // Next returns S_OK for each item. Any other code ends the loop and stays in hr for the check
    // below, which comes after the items read so far are inserted.
    for (;;) {
        LPITEMIDLIST raw = nullptr;
        hr = items->Next(1, &raw, nullptr);
        if (hr != S_OK) break;
        if (raw) read.emplace_back(raw);
    }
    auto before = [folder](const UniqueIdList& a, const UniqueIdList& b) {
        return shellOrder(folder, a.get(), b.get()) < 0;
    };
    // stableSort keeps enumeration order for items the shell calls equal or cannot compare.
    karvelo::stableSort(read, before);
    // Each child goes last, and its node keeps the item read.
    for (UniqueIdList& item : read) {
        HRESULT added = addItem(folder, parentAbs.get(), std::move(item), node, true);
        if (FAILED(added)) throw EOleSysError(added);
    }
    // If nothing was added, the node loses the button it showed before it was read.
    if (!node->GetFirstChild()) node->SetHasChildren(false);
    // S_FALSE is the normal end of the enumeration. E_FAIL raises EAbort, which callers treat as
    // an unreadable folder, and any other code raises an OLE error.
    if (hr != S_FALSE) {
        if (hr == E_FAIL) throw EAbort();
        throw EOleSysError(hr);
    }
    // Only a newly made root is expanded, so Fill shows the first level at once.
    if (rootMade) node->Expand(false);
}

HRESULT TPTCustomShellTree::AddItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, LPCITEMIDLIST item,
                                    TTreeNode* parent) {
    // A null item is a no-op success. The copy gives addItem its own list to hand to the new node.
    if (!item) return S_OK;
    return addItem(folder, parentAbs, UniqueIdList(CopyIdList(nullptr, item)), parent, false);
}

HRESULT TPTCustomShellTree::addItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, UniqueIdList item, TTreeNode* parent,
                                    bool last) {
    LPCITEMIDLIST rel = item.get();
    // attrs goes in as the mask of attributes asked for and comes back holding the answers.
    SFGAOF attrs = kItemAttributeMask;
    HRESULT hr = folder->GetAttributesOf(1, &rel, &attrs);
    if (FAILED(hr)) return hr;
    // Without ptstoVirtualFolders, only file-system items and their ancestors pass, and OnAddItem
    // can then veto. A rejected item still returns S_OK, so filling carries on.
    bool qualifies = HasOption(ptstoVirtualFolders) || (attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR));
    if (!qualifies || !AllowAddItem(folder, parentAbs, attrs, rel)) return S_OK;

    // With non-folders listed, any folder or any item with subfolders gets a button. Otherwise an
    // item needs both flags, so a folder without subfolders shows none.
    bool button = HasOption(ptstoIncludeNonFolders)
                      ? (attrs & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER)) != 0
                      : (attrs & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER)) == (SFGAO_FOLDER | SFGAO_HASSUBFOLDER);
    UINT state = 0;
    // Shared items get overlay 1 and links get overlay 2, with shared taking precedence when both
    // apply. Hidden items are drawn in the cut style.
    if (attrs & SFGAO_SHARE)
        state |= INDEXTOOVERLAYMASK(1);
    else if (attrs & SFGAO_LINK)
        state |= INDEXTOOVERLAYMASK(2);
    if (attrs & SFGAO_HIDDEN) state |= TVIS_CUT;
    TTreeNode* node = AddChild(parent, WideDisplayNameOf(folder, rel, DisplayNameKind::InFolder), button ? 1 : 0, state,
                               TVIS_OVERLAYMASK | TVIS_CUT, last ? nullptr : childAfter(parent, folder, rel));
    // The node data takes ownership of the item list, and Delete frees that data.
    node->Data = new TPTShTreeData(this, DataOf(parent), std::move(item));
    DoInsertItem(node);
    return S_OK;
}

bool TPTCustomShellTree::AllowAddItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, ULONG attributes,
                                      LPCITEMIDLIST item) {
    bool allow = true;
    if (OnAddItem) OnAddItem(this, folder, parentAbs, item, attributes, allow);
    return allow;
}

void TPTCustomShellTree::DoInsertItem(TTreeNode* node) {
    // lastInserted_ lets SelectIdList find the node an AddItem call made, since AddItem returns
    // only an HRESULT.
    lastInserted_ = node;
    if (OnInsertItem) OnInsertItem(this, node);
}

void TPTCustomShellTree::DoFillStart() {
    if (OnFillStart) OnFillStart(this);
}
void TPTCustomShellTree::DoFillComplete() {
    if (OnFillComplete) OnFillComplete(this);
}

// Children are kept in the shell's order, so a new one goes before the first child that
// comes after it; one read in order goes last after a single comparison.
TTreeNode* TPTCustomShellTree::childAfter(TTreeNode* parent, IShellFolder* folder, LPCITEMIDLIST item) {
    if (!parent) return nullptr;
    auto after = [folder, item](TTreeNode* child) {
        TPTShTreeData* d = DataOf(child);
        return d && shellOrder(folder, item, d->RelIdList()) < 0;
    };
    const std::vector<TTreeNode*>& children = parent->Children();
    // An item that does not come before the last child goes at the end. Otherwise partition_point
    // finds the first child it precedes, which requires the children to be in shell order already.
    // With children A, C, E and a new D, E comes after D, so D goes before E.
    if (children.empty() || !after(children.back())) return nullptr;
    return *std::partition_point(children.begin(), children.end(), [&](TTreeNode* c) { return !after(c); });
}

void TPTCustomShellTree::SortChildren(TTreeNode* node) {
    auto byShellOrder = [](TTreeNode* a, TTreeNode* b) {
        TPTShTreeData *da = DataOf(a), *db = DataOf(b);
        // Nodes without data keep their place, and the pair is compared through the first node's
        // parent folder.
        if (!da || !db) return 0;
        IShellFolder* f = da->ParentFolder();
        return f ? shellOrder(f, da->RelIdList(), db->RelIdList()) : 0;
    };
    TCustomTreeView::SortChildren(node, byShellOrder, node == nullptr);
}

TTreeNode* TPTCustomShellTree::RootNode() const {
    for (TTreeNode* n = TopNode(); n; n = n->GetNextSibling())
        if (n->Data) return n;
    return nullptr;
}

TTreeNode* TPTCustomShellTree::FindChild(TTreeNode* node, LPCITEMIDLIST relative) const {
    // A null node asks for the top of the tree, so the walk in SelectIdList starts at the root.
    if (!node) return RootNode();
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        TPTShTreeData* d = DataOf(c);
        if (!d) continue;
        IShellFolder* f = d->ParentFolder();
        // Only an HRESULT of S_OK, meaning an equal pair, counts as a match.
        if (f && f->CompareIDs(0, d->RelIdList(), relative) == 0) return c;
    }
    return nullptr;
}

bool TPTCustomShellTree::CanExpand(TTreeNode* node) {
    if (!TPTCustomTreeView::CanExpand(node)) return false;
    // unread is taken before the fill, so painting is suspended only for a node whose children are
    // read now; Expand resumes it.
    const bool unread = !node->GetFirstChild();
    try {
        FillOnDemand(node);
    } catch (const EAbort&) {
        // An unreadable folder vetoes the expansion, and its button stays so the user can try
        // again.
        return false;
    }
    if (unread && node->GetFirstChild()) suspendPainting();
    return true;
}

void TPTCustomShellTree::Expand(TTreeNode* node) {
    resumePainting();
    TPTCustomTreeView::Expand(node);
}

// As a node's new children are laid out, the control also shows its scroll bars,
// scrolls and paints their frame step by step, which under Wine costs more than the
// layout itself. Hidden from painting by the default handling of WM_SETREDRAW (the
// control's own would lay out the whole tree again when drawing resumes), it only lays
// out, and the tree is painted once when the expansion is done.
void TPTCustomShellTree::suspendPainting() {
    if (paintSuspended_ || !::IsWindowVisible(Handle())) return;
    ::DefWindowProcA(Handle(), WM_SETREDRAW, FALSE, 0);
    paintSuspended_ = true;
    ::PostMessageA(Handle(), WM_PT_RESUMEPAINT, 0, 0);  // should the end of the expansion never come
}

void TPTCustomShellTree::resumePainting() noexcept {
    // Keyed to paintSuspended_, so extra calls from Expand, Refresh or the posted message do
    // nothing.
    if (!paintSuspended_) return;
    paintSuspended_ = false;
    ::DefWindowProcA(Handle(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void TPTCustomShellTree::FillOnDemand(TTreeNode* node) {
    TPTShTreeData* d = DataOf(node);
    // Only a node with data, with a button and with no children yet is read.
    if (!d || node->GetFirstChild() || !node->HasChildren()) return;
    ui::HourGlass wait;
    FillNode(d->Folder(), node);
}

void TPTCustomShellTree::GetImageIndex(TTreeNode* node) {
    // Image index 0 marks an icon not looked up yet; it is fetched once and stored in the node.
    if (node->ImageIndex == 0)
        if (TPTShTreeData* d = DataOf(node)) node->ImageIndex = SysIconIndex(d->AbsIdList(), SHGFI_SMALLICON);
    TPTCustomTreeView::GetImageIndex(node);
}

// The control asks for the open icon of every node it paints but shows it on the
// selected one only; each lookup costs as much as the other icon (under Wine the shell
// looks for a desktop.ini in the folder, which searches the whole parent folder).
void TPTCustomShellTree::GetSelectedIndex(TTreeNode* node) {
    if (node->SelectedIndex == 0 && node->Selected())
        if (TPTShTreeData* d = DataOf(node))
            node->SelectedIndex = SysIconIndex(d->AbsIdList(), SHGFI_SMALLICON | SHGFI_OPENICON);
    TPTCustomTreeView::GetSelectedIndex(node);
}

// ---- selection -------------------------------------------------------------------------

void TPTCustomShellTree::syncSelectedFolder(TTreeNode* node) {
    if (TPTShTreeData* d = DataOf(node)) {
        SyncLock lock(*this);
        selectedFolder_.SetIdList(d->AbsIdList());
    }
}

// Under the sync lock the tree is following the locator, so only the locator is updated, and its
// echo into SelectIdList is dropped. Otherwise the base handling runs first and the locator then
// follows the new selection.
void TPTCustomShellTree::Change(TTreeNode* node) {
    if (syncLock_ > 0) {
        if (TPTShTreeData* d = DataOf(node)) selectedFolder_.SetIdList(d->AbsIdList());
        return;
    }
    TPTCustomTreeView::Change(node);
    if (!DataOf(node)) return;
    // No shell list is ever linked here, so every change syncs at once.
    syncSelectedFolder(node);
}

void TPTCustomShellTree::SelectIdList(LPCITEMIDLIST absolute) {
    if (syncLock_ > 0) return;
    // Both lists are split into items. The first b items of the target are taken as the base path,
    // so the walk starts at the root with item b. With a 2-item base and a 4-item target, items 2
    // and 3 are looked up below the root.
    TPTIdListArray base(baseFolder_.IdList());
    TPTIdListArray target(absolute);
    int b = base.Count(), t = target.Count();
    TTreeNode* node = RootNode();
    {
        auto update = updateLock(*this);
        if (!node) return;
        // An empty target, or one no longer than the base, selects the root.
        if (t == 0) {
            SetSelected(node);
        } else if (b >= t) {
            SetSelected(node);
            node->Expand(false);
        } else {
            node->Expand(false);
            for (int i = b; i < t; ++i) {
                LPCITEMIDLIST item = target.Item(i);
                TTreeNode* child = FindChild(node, item);
                if (!child) {
                    // Hidden or filtered elements are added on demand.
                    TPTShTreeData* d = DataOf(node);
                    lastInserted_ = nullptr;
                    HRESULT hr = d && d->Folder() ? AddItem(d->Folder(), d->AbsIdList(), item, node) : E_FAIL;
                    // The added node counts only if it is a child of node. A filtered or failed
                    // add leaves no such node, so the code beeps and selects the deepest node
                    // reached.
                    child = SUCCEEDED(hr) && lastInserted_ && lastInserted_->Parent() == node ? lastInserted_ : nullptr;
                    if (!child) {
                        ::MessageBeep(0xFFFFFFFF);
                        break;
                    }
                }
                // Intermediate nodes are expanded so the next level is read; the last node is
                // selected but not expanded.
                if (i < t - 1) child->Expand(false);
                node = child;
            }
            SetSelected(node);
        }
    }
    // Scrolled into view only after the update lock has been released.
    if (TTreeNode* sel = Selected()) sel->MakeVisible();
}

void TPTCustomShellTree::SelectParent(int levels) {
    TTreeNode* sel = Selected();
    if (!sel || sel == RootNode()) return;
    TTreeNode* target = sel;
    // Stops at the top when there are fewer levels than asked for; a selected root is left as it
    // is.
    for (int i = 0; i < levels; ++i) {
        TTreeNode* p = target->Parent();
        if (!p) break;
        target = p;
    }
    SetSelected(target);
}

void TPTCustomShellTree::Delete(TTreeNode* node) {
    TPTShTreeData* d = DataOf(node);
    // Cached node pointers are cleared before the node goes, and OnDeleteItem sees the data before
    // it is freed.
    if (lastInserted_ == node) lastInserted_ = nullptr;
    if (dropHighlight_ == node) dropHighlight_ = nullptr;
    if (dragSource_ == node) dragSource_ = nullptr;
    if (d && OnDeleteItem) OnDeleteItem(this, node, d);
    delete d;
    node->Data = nullptr;
    TPTCustomTreeView::Delete(node);
}

// ---- refresh ---------------------------------------------------------------------------

void TPTCustomShellTree::Refresh() {
    if (busy_ || IsEditing()) {
        refreshPending_ = true;
        return;
    }
    if (NodeCount() == 0) {
        Fill();
        return;
    }
    ui::HourGlass wait;
    DoFillStart();
    ui::ScopeExit complete([this]() noexcept { DoFillComplete(); });
    // Laid out and scrolled to the selection unseen, painted once.
    suspendPainting();
    ui::ScopeExit repaint([this]() noexcept { resumePainting(); });
    TTreeNode* reselect = nullptr;
    {
        // The selection is cleared under the sync lock so the locator is not rewritten while nodes
        // come and go. If the selected node disappears, resync moves reselect to the nearest
        // surviving folder node.
        SyncLock lock(*this);
        reselect = Selected();
        SetSelected(nullptr);
        auto update = updateLock(*this);
        if (TTreeNode* top = TopNode()) resync(top, reselect);
    }
    // Restored outside the lock, so this selection change reaches the locator once.
    if (reselect) SetSelected(reselect);
}

void TPTCustomShellTree::resync(TTreeNode* node, TTreeNode*& reselect) {
    TTreeNode* first = node->GetFirstChild();
    // A node never expanded is skipped, since its children are read when it is.
    if (!first && node->HasChildren()) return;  // children never read
    TPTShTreeData* d = DataOf(node);
    IShellFolder* folder = d ? d->Folder() : nullptr;
    if (!folder) return;

    int count = node->Count();
    // existing borrows the nodes' relative lists and maps each one to its node; found owns the
    // lists just enumerated.
    TPTPidlList existing;
    existing.SetCapacity(count);
    existing.SetFolder(folder);
    for (TTreeNode* c = first; c; c = c->GetNextSibling())
        if (TPTShTreeData* cd = DataOf(c)) existing.AddPidl(const_cast<LPITEMIDLIST>(cd->RelIdList()), c);
    // Sorted by the folder's CompareIDs so that FindNear can search it.
    existing.SetSorted(true);

    TPTPidlList found;
    found.SetOwned(true);
    found.SetCapacity(count);
    {
        auto errorMode = failCriticalErrorsQuietly();
        ComPtr<IEnumIDList> items;
        if (SUCCEEDED(folder->EnumObjects(OwnerWindow(), enumFlags(), items.GetAddressOf())) && items) {
            for (LPITEMIDLIST raw = nullptr; items->Next(1, &raw, nullptr) == S_OK; raw = nullptr) {
                UniqueIdList item(raw);
                found.AddPidl(item.get(), nullptr);
                // The list takes ownership only after AddPidl returns, so a throw inside it still
                // frees the item.
                item.release();
            }
        }
    }

    // Items found in both lists are struck from both. That leaves in existing the nodes whose
    // items vanished and in found the items that are new. Going backwards keeps the indices still
    // to be visited valid.
    for (int i = found.Count() - 1; i >= 0; --i) {
        int at;
        if (existing.FindNear(bytes(found.Pidl(i)), existing.Count() - 1, at)) {
            existing.Delete(at);
            found.Delete(i);
        }
    }
    for (int i = existing.Count() - 1; i >= 0; --i) {
        auto* gone = static_cast<TTreeNode*>(existing.Object(i));
        // When the selected node or one of its ancestors is removed, the selection falls back to
        // this folder's node.
        if (reselect && (reselect == gone || reselect->HasAsParent(gone))) reselect = node;
        existing.Delete(i);
        gone->Delete();
    }
    // New items go to their shell-order position, because AddItem searches for it.
    for (int i = 0; i < found.Count(); ++i) AddItem(folder, d->AbsIdList(), found.Pidl(i), node);
    node->SetHasChildren(node->GetFirstChild() != nullptr);

    // Recurses into every child once the merge is done.
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) resync(c, reselect);
}

// ---- rename ------------------------------------------------------------------------------

bool TPTCustomShellTree::CanEdit(TTreeNode* node) {
    TPTShTreeData* d = DataOf(node);
    if (!d) return TPTCustomTreeView::CanEdit(node);
    if (!d->CanRename() || !TPTCustomTreeView::CanEdit(node)) return false;
    // The edit box gets the shell's editing name, which can differ from the text shown.
    if (HWND edit = TreeView_GetEditControl(Handle()))
        ::SetWindowTextA(edit, DisplayNameOf(d->ParentFolder(), d->RelIdList(), DisplayNameKind::ForEditing).c_str());
    return true;
}

void TPTCustomShellTree::invalidateSubtree(TTreeNode* node) {
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (TPTShTreeData* d = DataOf(c)) d->Invalidate();
        invalidateSubtree(c);
    }
}

void TPTCustomShellTree::Edit(TTreeNode* node, std::string text) {
    TPTShTreeData* d = DataOf(node);
    if (!d) {
        TPTCustomTreeView::Edit(node, std::move(text));
        return;
    }
    // Blanks at both ends are trimmed before OnEdited gets a chance to change the name.
    std::string name = trimBlanks(text);
    if (OnEdited) OnEdited(node, name);
    {
        ui::HourGlass wait;
        skipNextNotification_ = true;
        // The sync lock keeps the locator update below from moving the tree's selection.
        SyncLock lock(*this);
        const std::wstring wide = ui::Widen(name).substr(0, MAX_PATH);
        UniqueIdList renamed;
        IShellFolder* parent = d->ParentFolder();
        HRESULT hr =
            parent ? parent->SetNameOf(OwnerWindow(), d->RelIdList(), wide.c_str(), 32, renamed.put()) : E_FAIL;
        if (SUCCEEDED(hr)) {
            // When the shell returns a new item, the data of descendants are invalidated, and the
            // node takes the new name and list; the locator then follows. Without a new item, only
            // the text is read again.
            if (renamed) {
                invalidateSubtree(node);
                node->SetText(DisplayNameOf(parent, renamed.get(), DisplayNameKind::InFolder));
                d->SetRelIdList(renamed.get());
                selectedFolder_.SetIdList(d->AbsIdList());
            } else {
                node->SetText(DisplayNameOf(parent, d->RelIdList(), DisplayNameKind::InFolder));
            }
            // Sorted again because the new name can change the node's place among its siblings.
            if (TTreeNode* p = node->Parent()) SortChildren(p);
        }
    }
    // A refresh deferred during the edit runs now.
    RunPendingRefresh();
}

// ---- commands ------------------------------------------------------------------------------

bool TPTCustomShellTree::CreateNewFolder() {
    // With no selected path, as for a folder outside the file system, the process's current
    // directory is the parent.
    std::string parent = SelectedPath();
    if (parent.empty()) {
        char cwd[MAX_PATH] = "";
        ::GetCurrentDirectoryA(MAX_PATH, cwd);
        parent = cwd;
    }
    parent = IncludeTrailingDelimiter(parent, '\\');
    skipNextNotification_ = true;

    auto warn = [](DWORD error, const std::string& name) {
        ui::Application().MessageBox(FormatStrPos(LoadStr(IDS_PT_CANTCREATEFOLDER), {SysErrorMessage(error), name}),
                                     ui::Application().Title(), MB_OK | MB_ICONWARNING);
    };
    struct Round {
        UINT first, suffix;
    };
    std::string created;
    // Two name families are tried, each with up to 50 attempts: the bare name first, then the name
    // plus its suffix template formatted with the attempt number. If the bare name and attempt 2
    // exist, attempt 3's suffix is tried next. Any error other than "already exists" warns and
    // ends that family.
    for (Round r : {Round{IDS_PT_NEWFOLDER, IDS_PT_NEWFOLDER_SUFFIX}, Round{IDS_PT_FLDR, IDS_PT_FLDR_SUFFIX}}) {
        std::string base = LoadStr(r.first), suffix = LoadStr(r.suffix);
        for (int attempt = 1; attempt <= 50 && created.empty(); ++attempt) {
            std::string name = base;
            if (attempt > 1) {
                char buf[1025];  // wsprintfA writes at most 1,024 characters
                ::wsprintfA(buf, suffix.c_str(), attempt);
                name += buf;
            }
            if (::CreateDirectoryA((parent + name).c_str(), nullptr)) {
                created = name;
                break;
            }
            DWORD err = ::GetLastError();
            if (err == ERROR_ALREADY_EXISTS) continue;
            warn(err, name);
            break;
        }
        if (!created.empty()) break;
    }
    if (created.empty()) {
        warn(ERROR_ALREADY_EXISTS, LoadStr(IDS_PT_NEWFOLDER));
        return false;
    }
    {
        // Give the shell time to register the new directory.
        ui::HourGlass wait;
        ::Sleep(selectedFolder_.HasItems() ? 1000 : 2100);
    }
    // After the refresh, the selected folder is read and expanded, and the child with the new name
    // is put into rename mode.
    Refresh();
    if (TTreeNode* sel = Selected()) {
        try {
            FillOnDemand(sel);
        } catch (const EAbort&) {}
        sel->Expand(false);
        for (TTreeNode* c = sel->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->Text() == created) {
                c->EditText();
                break;
            }
    }
    return true;
}

HRESULT TPTCustomShellTree::InvokeVerb(TTreeNode* node, const std::string& verb) {
    TPTShTreeData* d = DataOf(node);
    // The root and nodes without data get S_FALSE and no verb. Otherwise the verb runs on the
    // item's context menu from its parent folder, and the tree is refreshed afterwards.
    if (!node || !node->Parent() || !d) return S_FALSE;
    IShellFolder* parent = d->ParentFolder();
    if (!parent) throw EOleSysError(E_FAIL);
    ComPtr<IContextMenu> menu;
    LPCITEMIDLIST items[] = {d->RelIdList()};
    OleCheck(parent->GetUIObjectOf(OwnerWindow(), 1, items, IID_IContextMenu, nullptr,
                                   reinterpret_cast<void**>(menu.GetAddressOf())));
    HRESULT hr = InvokeMenuCommand(OwnerWindow(), menu.Get(), verb);
    Refresh();
    return hr;
}

bool TPTCustomShellTree::runDefaultKey(ui::TShiftState shift, WORD key) {
    // Builds the shortcut for the key pressed. With withShift false, Shift is dropped, so
    // Shift+Del matches the plain Delete shortcut.
    auto shortcut = [&](bool withShift) {
        core::ShortCut sc = key;
        if (withShift && (shift & ui::ssShift)) sc |= core::scShift;
        if (shift & ui::ssCtrl) sc |= core::scCtrl;
        if (shift & ui::ssAlt) sc |= core::scAlt;
        return sc;
    };
    core::ShortCut sc = shortcut(true);
    auto is = [](core::ShortCut s, TPTDefaultKey k) { return s == DefaultKeyShortCut(k); };
    if (is(sc, TPTDefaultKey::Rename)) {
        if (TTreeNode* sel = Selected()) sel->EditText();
    } else if (is(sc, TPTDefaultKey::Refresh)) {
        Refresh();
    } else if (is(sc, TPTDefaultKey::Cut)) {
        InvokeVerb(Selected(), "cut");
    } else if (is(sc, TPTDefaultKey::Copy)) {
        InvokeVerb(Selected(), "copy");
    } else if (is(sc, TPTDefaultKey::Paste)) {
        InvokeVerb(Selected(), "paste");
        Refresh();
    } else if (is(sc, TPTDefaultKey::Delete) || is(shortcut(false), TPTDefaultKey::Delete)) {
        // Shift+Del deletes too; the shell reads the Shift state itself.
        InvokeVerb(Selected(), "delete");
        Refresh();
    } else {
        return false;
    }
    return true;
}

void TPTCustomShellTree::KeyDown(WORD& key, ui::TShiftState shift) {
    TPTCustomTreeView::KeyDown(key, shift);
    // The base handler may consume the key by zeroing it. Default keys apply only outside editing
    // and with the option on.
    if (key == 0 || IsEditing() || !HasOption(ptstoDefaultKeyHandling)) return;
    WORD saved = key;
    key = 0;
    // An unhandled key is put back so it keeps its normal meaning.
    if (!runDefaultKey(shift, saved)) key = saved;
}

// ---- notifications and messages ---------------------------------------------------------

void TPTCustomShellTree::DoNodeContextMenu(TTreeNode* node, POINT& pt, ui::TPopupMenu*& menu) {
    TPTCustomTreeView::DoNodeContextMenu(node, pt, menu);
    // With shell menus on, the node's shell context menu is shown here, and clearing menu
    // suppresses the control's own popup.
    if (HasOption(ptstoContextMenus) && node) {
        ShowShellContextMenu(node, pt);
        menu = nullptr;
    }
}

void TPTCustomShellTree::DoCustomDrawSh(TPTCustomDraw* cd, TTreeNode* node, TPTShTreeData* data) {
    if (OnCustomDrawShEx) OnCustomDrawShEx(this, cd, node, data);
    // OnCustomDrawShEx sees every draw stage, while OnCustomDrawSh is called at one stage only.
    if (OnCustomDrawSh && cd->DrawStage() == 4) OnCustomDrawSh(this, cd, node, data);
}

std::unique_ptr<TPTCustomDraw> TPTCustomShellTree::CustomDrawNotify(NMHDR& header, LRESULT& result) {
    auto& rec = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
    if (!OnCustomDrawSh && !OnCustomDrawShEx && !OnTvCustomDraw && !OnTvCustomDrawEx) {
        // Nothing to draw differently: let the control paint, item notifications included.
        result = rec.nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
        return nullptr;
    }
    std::unique_ptr<TPTCustomDraw> cd = CreateCustomDraw(rec, result);
    // Item stages carry the tree item in dwItemSpec; other stages get no node.
    TTreeNode* node =
        (rec.nmcd.dwDrawStage & CDDS_ITEM) ? NodeFromItem(reinterpret_cast<HTREEITEM>(rec.nmcd.dwItemSpec)) : nullptr;
    DoCustomDrawSh(cd.get(), node, DataOf(node));
    cd->Apply();
    // Item notifications are always requested at prepaint, whatever the handlers set, so the
    // handlers run for every item.
    if (rec.nmcd.dwDrawStage == CDDS_PREPAINT) result |= CDRF_NOTIFYITEMDRAW;
    return cd;
}

bool TPTCustomShellTree::CNNotify(NMHDR& n, LRESULT& result) {
    switch (n.code) {
    case NM_CLICK: break;
    case TVN_BEGINDRAGA:
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGA:
    case TVN_BEGINRDRAGW: {
        auto& tv = reinterpret_cast<NMTREEVIEWA&>(n);
        auto* node = reinterpret_cast<TTreeNode*>(tv.itemNew.lParam);
        // Only a non-root node with data starts a shell drag, and right-button drags are flagged.
        // Returning true skips the base handling.
        if (HasOption(ptstoOleDrag) && node && node->Parent() && DataOf(node)) {
            BeginOleDrag(node, n.code == TVN_BEGINRDRAGA || n.code == TVN_BEGINRDRAGW);
            return true;
        }
        break;
    }
    }
    return TPTCustomTreeView::CNNotify(n, result);
}

void TPTCustomShellTree::mouseWheel(ui::TMessage& m) {
    // Wheel coordinates are signed screen positions, so the short casts keep points left of or
    // above the primary monitor negative.
    POINT pt{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
    HWND under = ::WindowFromPoint(pt);
    auto* other = FromHandleAs<TPTCustomShellTree>(under);
    m.Result = 0;
    // A wheel over another shell tree is forwarded to that tree, so the tree under the pointer
    // scrolls instead of the focused one.
    if (other && other != this) {
        ::SendMessageA(under, WM_MOUSEWHEEL, m.WParam, m.LParam);
        return;
    }
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // Nothing scrolls when the whole range fits in one page.
    if (!::GetScrollInfo(Handle(), SB_VERT, &si) || si.nMax - si.nMin + 1 <= static_cast<int>(si.nPage)) return;
    bool down = GET_WHEEL_DELTA_WPARAM(m.WParam) < 0;
    UINT lines = 3;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // The page-scroll setting scrolls one page for each message. Otherwise the tree scrolls the
    // configured number of lines, or 3 if the query fails.
    if (lines == WHEEL_PAGESCROLL) {
        ::SendMessageA(Handle(), WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
        return;
    }
    for (UINT i = 0; i < lines; ++i) ::SendMessageA(Handle(), WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
}

void TPTCustomShellTree::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
    case WM_PT_CHANGENOTIFY: ChangeNotified(); return;
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR:
    case WM_MENUSELECT: MenuMessage(m); return;
    case WM_PT_AUTOFILL:
        if (NodeCount() == 0) Fill();
        return;
    case WM_PT_RESUMEPAINT: resumePainting(); return;
    case WM_MOUSEWHEEL: mouseWheel(m); return;
    case WM_WINDOWPOSCHANGED:
        // While the window is being destroyed, position changes go straight to default handling
        // and bypass the tree view's own.
        if (destroying_) {
            DefaultHandler(m);
            return;
        }
        break;
    }
    TPTCustomTreeView::WndProc(m);
}

}  // namespace shellpicker
