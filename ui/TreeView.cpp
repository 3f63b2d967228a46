/*
 * Wraps a comctl32 tree-view so that each item carries a heap TTreeNode in its lParam, while the
 * nodes mirror the item hierarchy in their own parent, children and index fields. AddChild inserts
 * an item and its node together, and the node lives until the control reports TVN_DELETEITEM,
 * which CNNotify answers by running the Delete hook and then freeing it. Delete and ClearNodes
 * first unlink the nodes and mark them dying, so that the deletion notifications that follow do
 * not unlink them again. Notifications reach CNNotify either through the framework's reflection or
 * through the parent subclass that CreateTree installs, and they are turned into the virtual hooks
 * and events.
 */
#include "ui/TreeView.h"

#include "ui/Application.h"
#include "ui/Win32.h"
#include "common/error.h"
#include "common/stable_order.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ui {

namespace {
HWND treeOf(const TTreeNode* n) { return n->Owner->Handle(); }

// Requests to the control go straight to its own procedure: our window
// procedure has nothing to add to them, and skipping it keeps filling large
// folders cheap (each pass through it costs a window-property lookup).
LRESULT treeSend(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Looked up once, from the class of the first tree it is called for, and reused for every
    // later call.
    static const WNDPROC proc = reinterpret_cast<WNDPROC>(::GetClassLongPtrA(h, GCLP_WNDPROC));
    return ::CallWindowProcA(proc, h, msg, w, l);
}
}  // namespace
#undef SNDMSG
// From here on the TreeView_* macros expand to treeSend, so they also skip the window procedure.
#define SNDMSG treeSend

// GetKeyState returns a negative value while the key's high bit is set, that is, while the key is
// held down.
TShiftState KeyboardShiftState() noexcept {
    TShiftState s = 0;
    if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// ---- TTreeNode ------------------------------------------------------------------

std::string TTreeNode::Text() const {
    // The text is cut to fit the 1024-byte buffer, and the buffer starts out empty, so a failed
    // request returns an empty string.
    char buf[1024] = "";
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = ItemId;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    treeSend(treeOf(this), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return buf;
}

void TTreeNode::SetText(const std::string& text) {
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = ItemId;
    it.pszText = const_cast<char*>(text.c_str());
    treeSend(treeOf(this), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

void TTreeNode::SetHasChildren(bool on) {
    TVITEMA it{};
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = ItemId;
    it.cChildren = on ? 1 : 0;
    treeSend(treeOf(this), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    hasChildren_ = on;
}

UINT TTreeNode::state(UINT mask) const {
    return static_cast<UINT>(treeSend(treeOf(this), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(ItemId), mask));
}

void TTreeNode::setState(UINT st, UINT mask) {
    TVITEMA it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = ItemId;
    it.state = st;
    it.stateMask = mask;
    treeSend(treeOf(this), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

void TTreeNode::SetOverlayIndex(int index) {
    // Overlay masks are 1-based with 0 for none: index 2 is stored as 3 in bits 8 to 11, and -1
    // clears those bits.
    setState(index >= 0 ? INDEXTOOVERLAYMASK(index + 1) : 0, TVIS_OVERLAYMASK);
}
// Inverts SetOverlayIndex: a stored mask of 3 << 8 gives 3 - 1 = 2, and an empty mask gives -1.
int TTreeNode::OverlayIndex() const { return static_cast<int>((state(TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) >> 8) - 1; }
void TTreeNode::SetCut(bool on) { setState(on ? TVIS_CUT : 0, TVIS_CUT); }
bool TTreeNode::Cut() const { return state(TVIS_CUT) & TVIS_CUT; }

const std::vector<TTreeNode*>& TTreeNode::siblings() const noexcept {
    // A top-level node has no parent, so its siblings are the owner's list of top nodes.
    return parent_ ? parent_->children_ : Owner->topNodes_;
}

TTreeNode* TTreeNode::GetNextSibling() const noexcept {
    const auto& list = siblings();
    // Uses index_, which reindex keeps equal to the node's position in the siblings list, so no
    // message to the control is needed.
    size_t next = static_cast<size_t>(index_) + 1;
    return next < list.size() ? list[next] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const noexcept {
    return index_ > 0 ? siblings()[static_cast<size_t>(index_) - 1] : nullptr;
}

int TTreeNode::Level() const noexcept {
    int n = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_) ++n;
    return n;
}

bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const {
    if (!ancestor) return false;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void TTreeNode::markDying() noexcept {
    dying_ = true;
    for (TTreeNode* c : children_) c->markDying();
}

bool TTreeNode::Expanded() const { return state(TVIS_EXPANDED) & TVIS_EXPANDED; }

void TTreeNode::Expand(bool recurse) {
    TreeView_Expand(treeOf(this), ItemId, TVE_EXPAND);
    // The node expands before its children, which are walked through the cached node lists.
    if (recurse)
        for (TTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    // Children collapse before the node itself.
    if (recurse)
        for (TTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->Collapse(true);
    TreeView_Expand(treeOf(this), ItemId, TVE_COLLAPSE);
}

bool TTreeNode::Selected() const { return TreeView_GetSelection(treeOf(this)) == ItemId; }
void TTreeNode::Select() { TreeView_SelectItem(treeOf(this), ItemId); }
void TTreeNode::MakeVisible() { TreeView_EnsureVisible(treeOf(this), ItemId); }

// Focus goes to the tree first. TVM_EDITLABEL returns the edit box, or null when
// TVN_BEGINLABELEDIT (and so CanEdit) turns the edit down.
bool TTreeNode::EditText() {
    ::SetFocus(treeOf(this));
    return treeSend(treeOf(this), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(ItemId)) != 0;
}

RECT TTreeNode::DisplayRect(bool textOnly) const {
    RECT r{};
    HTREEITEM item = ItemId;
    // TVM_GETITEMRECT reads the item handle from the start of the RECT on input and overwrites it
    // with the rectangle.
    std::memcpy(&r, &item, sizeof item);  // the item goes in, the rectangle comes out
    // A failed request, such as one for an item scrolled or collapsed out of view, gives an empty
    // rectangle.
    if (!treeSend(treeOf(this), TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) r = RECT{};
    return r;
}

void TTreeNode::Delete() {
    // Owner is copied to a local because the delete call below frees this node, so no member may
    // be read afterwards.
    TCustomTreeView* owner = Owner;
    owner->detach(this);
    // Unlinked first and then marked dying, so the TVN_DELETEITEM notifications for this node and
    // its subtree do not try to detach them again.
    markDying();
    TreeView_DeleteItem(owner->Handle(), ItemId);  // frees this object
}

void TTreeNode::DeleteChildren() {
    while (!children_.empty()) children_.back()->Delete();
}

// ---- TCustomTreeView ------------------------------------------------------------------

TCustomTreeView::~TCustomTreeView() {
    // Free the nodes while this object is still whole.
    if (Handle()) ClearNodes();
}

DWORD TCustomTreeView::TreeStyle() const {
    DWORD s = 0;
    if (ShowButtons) s |= TVS_HASBUTTONS;
    if (ShowLines) s |= TVS_HASLINES;
    if (ShowRoot) s |= TVS_LINESATROOT;
    // A read-only tree omits TVS_EDITLABELS, so the control never opens a label editor.
    if (!readOnly_) s |= TVS_EDITLABELS;
    if (!HideSelection) s |= TVS_SHOWSELALWAYS;
    return s;
}

void TCustomTreeView::CreateTree(HWND parent, Bounds bounds) {
    // With one of our windows as parent, its reflection delivers the notifications. Any other
    // parent is subclassed below so that they still reach CNNotify.
    Window* ours = Window::FromHandle(parent);
    CreateHandle({WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TreeStyle(), WS_EX_CLIENTEDGE, bounds, ours,
                  ours ? nullptr : parent});
    if (!ours) {
        ::SetWindowSubclass(parent, ParentSubclass, reinterpret_cast<UINT_PTR>(this),
                            reinterpret_cast<DWORD_PTR>(this));
        subclassedParent_ = parent;
        // A foreign parent's font is copied; without it the control would use the system font.
        if (LRESULT f = ::SendMessageA(parent, WM_GETFONT, 0, 0)) ::SendMessageA(Handle(), WM_SETFONT, f, FALSE);
    }
    // An image list set before creation is applied here, because SetImages sends nothing without a
    // handle.
    if (images_) TreeView_SetImageList(Handle(), images_, TVSIL_NORMAL);
    // CreateWnd runs last, once the style, font and images are in place.
    CreateWnd();
}

LRESULT CALLBACK TCustomTreeView::ParentSubclass(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* self = reinterpret_cast<TCustomTreeView*>(ref);
    // Only notifications from this tree are taken; everything else passes to the parent unchanged.
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->hwndFrom == self->Handle()) {
        LRESULT r = 0;
        bool handled = false;
        try {
            handled = self->CNNotify(*reinterpret_cast<NMHDR*>(l), r);
        } catch (...) {
            // Exceptions go to the application's handler instead of leaving the window procedure.
            Application().HandleException(std::current_exception());
        }
        // Notifications that CNNotify does not handle fall through to the parent's own procedure.
        if (handled) return r;
    } else if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(h, ParentSubclass, id);
        // Cleared so that the tree's own teardown does not remove the subclass a second time.
        self->subclassedParent_ = nullptr;
    }
    return ::DefSubclassProc(h, msg, w, l);
}

// The label editor answers yes to every key, so Enter and Escape end the edit
// instead of pressing the dialog's buttons.
LRESULT CALLBACK TCustomTreeView::EditSubclass(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR) {
    // Keeps the edit box's own dialog code and adds DLGC_WANTALLKEYS to it.
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | ::DefSubclassProc(h, msg, w, l);
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(h, EditSubclass, id);
    return ::DefSubclassProc(h, msg, w, l);
}

// Does nothing before the window exists; TreeStyle supplies the bits at creation.
void TCustomTreeView::SetStyleBit(DWORD bit, bool on) {
    if (!Handle()) return;
    LONG s = ::GetWindowLongA(Handle(), GWL_STYLE);
    LONG n = on ? (s | static_cast<LONG>(bit)) : (s & ~static_cast<LONG>(bit));
    // The style is written only when a bit actually changes.
    if (n != s) ::SetWindowLongA(Handle(), GWL_STYLE, n);
}

void TCustomTreeView::SetReadOnly(bool on) {
    // Stored first so that CanEdit and TreeStyle see the new value even before the window exists.
    readOnly_ = on;
    SetStyleBit(TVS_EDITLABELS, !on);
}

void TCustomTreeView::SetImages(HIMAGELIST images) {
    images_ = images;
    if (Handle()) TreeView_SetImageList(Handle(), images, TVSIL_NORMAL);
}

TTreeNode* TCustomTreeView::AddChild(TTreeNode* parent, const std::string& text) {
    // Converted to UTF-16 and inserted with the control's default button (-1) and no state bits.
    return AddChild(parent, Widen(text), -1, 0, 0);
}

TTreeNode* TCustomTreeView::AddChild(TTreeNode* parent, const std::wstring& text, int hasChildren, UINT state,
                                     UINT stateMask, TTreeNode* before) {
    auto& list = parent ? parent->children_ : topNodes_;
    // A `before` that is not a child of `parent` is ignored, and the node is then appended.
    if (before && before->parent_ != parent) before = nullptr;
    const size_t at = before ? static_cast<size_t>(before->index_) : list.size();
    auto* node = new TTreeNode(this);
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent ? parent->ItemId : TVI_ROOT;
    // Insertion is relative to the previous sibling: with three children, `before` at index 0
    // gives TVI_FIRST, at index 2 gives "after list[1]", and no `before` gives TVI_LAST.
    ins.hInsertAfter = at == list.size() ? TVI_LAST : at == 0 ? TVI_FIRST : list[at - 1]->ItemId;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<wchar_t*>(text.c_str());
    // The node's address in lParam is how NodeFromItem and every notification find the node.
    ins.item.lParam = reinterpret_cast<LPARAM>(node);
    // I_IMAGECALLBACK makes the control ask for images through TVN_GETDISPINFO when it first needs
    // them.
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    if (hasChildren >= 0) {
        ins.item.mask |= TVIF_CHILDREN;
        ins.item.cChildren = hasChildren;
    }
    if (stateMask) {
        ins.item.mask |= TVIF_STATE;
        ins.item.state = state;
        ins.item.stateMask = stateMask;
    }
    node->ItemId = reinterpret_cast<HTREEITEM>(treeSend(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // On failure the node is freed and the node lists are left untouched.
    if (!node->ItemId) {
        delete node;
        throw karvelo::Error("Failed to insert a tree node");
    }
    node->parent_ = parent;
    // Only an explicit 1 sets the cached flag; the default -1 and 0 both leave it false.
    node->hasChildren_ = hasChildren > 0;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), node);
    // Siblings from the insertion point on move up by one, so their index_ values are rewritten.
    reindex(list, at);
    return node;
}

TTreeNode* TCustomTreeView::NodeFromItem(HTREEITEM item) const {
    if (!item || !Handle()) return nullptr;
    TVITEMA it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    // Null when the control does not know the item.
    if (!treeSend(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
    return reinterpret_cast<TTreeNode*>(it.lParam);
}

TTreeNode* TCustomTreeView::TopNode() const { return topNodes_.empty() ? nullptr : topNodes_.front(); }

void TCustomTreeView::reindex(std::vector<TTreeNode*>& list, size_t from) noexcept {
    for (size_t i = from; i < list.size(); ++i) list[i]->index_ = static_cast<int>(i);
}

void TCustomTreeView::detach(TTreeNode* node) noexcept {
    // A dying node's list is being dropped with an ancestor's, so it is left alone.
    if (node->dying_) return;
    auto& list = node->parent_ ? node->parent_->children_ : topNodes_;
    auto at = static_cast<size_t>(node->index_);
    // The node is removed only while its cached index still points at it in the list.
    if (at < list.size() && list[at] == node) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        reindex(list, at);
    }
}
TTreeNode* TCustomTreeView::Selected() const {
    return Handle() ? NodeFromItem(TreeView_GetSelection(Handle())) : nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* node) { TreeView_SelectItem(Handle(), node ? node->ItemId : nullptr); }

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    HTREEITEM h = TreeView_HitTest(Handle(), &hit);
    // Only hits on the item's own parts count; a point in empty space gives null.
    return (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)) ? NodeFromItem(h)
                                                                                                  : nullptr;
}

bool TCustomTreeView::IsEditing() const { return editing_; }
// The control's count covers items at every level, not only the top-level ones.
int TCustomTreeView::NodeCount() const { return Handle() ? static_cast<int>(TreeView_GetCount(Handle())) : 0; }
void TCustomTreeView::ClearNodes() {
    // Marked dying before the list is cleared, so the TVN_DELETEITEM for each item only runs the
    // hook and frees the node.
    for (TTreeNode* n : topNodes_) n->markDying();
    topNodes_.clear();
    if (Handle()) TreeView_DeleteAllItems(Handle());
}

namespace {
// Orders by the rank the caller has just written into each node's index.
int CALLBACK sortByRank(LPARAM a, LPARAM b, LPARAM) {
    const int ra = reinterpret_cast<TTreeNode*>(a)->Index(), rb = reinterpret_cast<TTreeNode*>(b)->Index();
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}
}  // namespace

void TCustomTreeView::SortChildren(TTreeNode* node, const std::function<int(TTreeNode*, TTreeNode*)>& compare,
                                   bool recurse) {
    auto& list = node ? node->children_ : topNodes_;
    auto less = [&](TTreeNode* a, TTreeNode* b) { return compare(a, b) < 0; };
    // The control is sorted only when stableSort returns true; the new positions are written into
    // index_ first, as sortByRank reads them.
    if (karvelo::stableSort(list, less)) {
        reindex(list, 0);
        TVSORTCB sort{};
        sort.hParent = node ? node->ItemId : TVI_ROOT;
        sort.lpfnCompare = sortByRank;
        TreeView_SortChildrenCB(Handle(), &sort, FALSE);
    }
    if (!recurse) return;
    // The recursion enters only children that have children of their own.
    for (TTreeNode* c : list)
        if (c->GetFirstChild()) SortChildren(c, compare, true);
}

void TCustomTreeView::BeginUpdate() {
    // Calls nest: only the first of several BeginUpdate calls turns redraw off.
    if (updateCount_++ == 0 && Handle()) ::SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TCustomTreeView::EndUpdate() {
    // Extra EndUpdate calls at zero are ignored. Begin, Begin, End, End turns redraw off at the
    // first call and back on at the fourth, which also repaints everything.
    if (updateCount_ > 0 && --updateCount_ == 0 && Handle()) {
        ::SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(Handle(), nullptr, TRUE);
    }
}

// ---- hooks ---------------------------------------------------------------------------------

bool TCustomTreeView::CanExpand(TTreeNode* node) {
    // Allowed unless a handler sets allow to false; the same holds for collapsing and changing.
    bool allow = true;
    if (OnExpanding) OnExpanding(node, allow);
    return allow;
}
void TCustomTreeView::Expand(TTreeNode* node) {
    if (OnExpanded) OnExpanded(node);
}
bool TCustomTreeView::CanCollapse(TTreeNode* node) {
    bool allow = true;
    if (OnCollapsing) OnCollapsing(node, allow);
    return allow;
}
void TCustomTreeView::Collapse(TTreeNode* node) {
    if (OnCollapsed) OnCollapsed(node);
}
bool TCustomTreeView::CanChange(TTreeNode* node) {
    bool allow = true;
    if (OnChanging) OnChanging(node, allow);
    return allow;
}
void TCustomTreeView::Change(TTreeNode* node) {
    if (OnChange) OnChange(node);
}
bool TCustomTreeView::CanEdit(TTreeNode* node) {
    // A read-only tree refuses the edit without asking OnEditing.
    bool allow = !readOnly_;
    if (allow && OnEditing) OnEditing(node, allow);
    return allow;
}
void TCustomTreeView::Edit(TTreeNode* node, std::string text) {
    // OnEdited may rewrite the text, and whatever it leaves is stored on the node.
    if (OnEdited) OnEdited(node, text);
    node->SetText(text);
}
void TCustomTreeView::Delete(TTreeNode* node) {
    if (OnDeletion) OnDeletion(node);
}
void TCustomTreeView::GetImageIndex(TTreeNode* node) {
    if (OnGetImageIndex) OnGetImageIndex(node);
}
void TCustomTreeView::GetSelectedIndex(TTreeNode* node) {
    if (OnGetSelectedIndex) OnGetSelectedIndex(node);
}
void TCustomTreeView::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(key, shift);
}

bool TCustomTreeView::DoCustomDraw(NMTVCUSTOMDRAW& cd, LRESULT& result) {
    // With neither event set the notification stays unhandled, and the control draws as usual.
    if (!OnCustomDraw && !OnCustomDrawItem) return false;
    bool defaultDraw = true;
    if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) {
        if (OnCustomDraw) OnCustomDraw(cd, defaultDraw);
        // Per-item notifications are requested only when OnCustomDrawItem is set.
        result = defaultDraw ? (OnCustomDrawItem ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT) : CDRF_SKIPDEFAULT;
    } else if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && OnCustomDrawItem) {
        // dwItemSpec holds the item handle, which NodeFromItem turns into its node.
        OnCustomDrawItem(NodeFromItem(reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec)), cd, defaultDraw);
        result = defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
    } else {
        result = CDRF_DODEFAULT;
    }
    return true;
}

// The nodes are freed before the window goes.
void TCustomTreeView::DestroyWnd() { ClearNodes(); }

bool TCustomTreeView::CNNotify(NMHDR& n, LRESULT& result) {
    auto& tv = reinterpret_cast<NMTREEVIEWA&>(n);
    auto nodeOf = [this](const TVITEMA& it) {
        // Uses lParam when the control supplied it, and otherwise looks the node up by its handle.
        return (it.mask & TVIF_PARAM) ? reinterpret_cast<TTreeNode*>(it.lParam) : NodeFromItem(it.hItem);
    };
    switch (n.code) {
    case TVN_GETDISPINFOA:
    case TVN_GETDISPINFOW: {
        // The A and W structures are read the same way, as only the image fields are used and
        // TVITEMA and TVITEMW lay them out alike.
        auto& di = reinterpret_cast<NMTVDISPINFOA&>(n);
        TTreeNode* node = nodeOf(di.item);
        if (!node) return false;
        if (di.item.mask & TVIF_IMAGE) {
            GetImageIndex(node);
            // The hook may update ImageIndex before it is handed to the control.
            di.item.iImage = node->ImageIndex;
        }
        if (di.item.mask & TVIF_SELECTEDIMAGE) {
            GetSelectedIndex(node);
            di.item.iSelectedImage = node->SelectedIndex;
        }
        return true;
    }
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        // A nonzero result stops the expansion or collapse.
        TTreeNode* node = reinterpret_cast<TTreeNode*>(tv.itemNew.lParam);
        if (tv.action & TVE_EXPAND)
            result = !CanExpand(node);
        else if (tv.action & TVE_COLLAPSE)
            result = !CanCollapse(node);
        return true;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
        TTreeNode* node = reinterpret_cast<TTreeNode*>(tv.itemNew.lParam);
        if (tv.action & TVE_EXPAND)
            Expand(node);
        else if (tv.action & TVE_COLLAPSE)
            Collapse(node);
        return true;
    }
    case TVN_SELCHANGINGA:
    // A nonzero result keeps the old selection.
    case TVN_SELCHANGINGW: result = !CanChange(reinterpret_cast<TTreeNode*>(tv.itemNew.lParam)); return true;
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: Change(reinterpret_cast<TTreeNode*>(tv.itemNew.lParam)); return true;
    case TVN_BEGINLABELEDITA: {
        auto& di = reinterpret_cast<NMTVDISPINFOA&>(n);
        bool allow = CanEdit(nodeOf(di.item));
        // TRUE cancels the edit; editing_ makes WM_GETDLGCODE want all keys while the editor is
        // open.
        result = !allow;
        editing_ = allow;
        if (allow)
            if (HWND edit = TreeView_GetEditControl(Handle())) ::SetWindowSubclass(edit, EditSubclass, 1, 0);
        return true;
    }
    case TVN_ENDLABELEDITA: {
        auto& di = reinterpret_cast<NMTVDISPINFOA&>(n);
        editing_ = false;
        // pszText is null when the edit was cancelled, so Edit runs only for accepted text.
        if (di.item.pszText) Edit(nodeOf(di.item), di.item.pszText);
        result = FALSE;  // Edit has set the text itself
        return true;
    }
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW: {
        auto* node = reinterpret_cast<TTreeNode*>(tv.itemOld.lParam);
        if (!node) return true;
        // Freed at the end of this case, after the Delete hook has seen it.
        std::unique_ptr<TTreeNode> free(node);
        if (!node->dying_) {
            // Deleted by the control itself, not through TTreeNode::Delete; a dying
            // node's children may be gone already, so only a live one is walked.
            detach(node);
            node->markDying();
        }
        // The node stays in memory until the unique_ptr above goes out of scope, so the hook may
        // still read it.
        Delete(node);
        return true;
    }
    case NM_CUSTOMDRAW: return DoCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW&>(n), result);
    default: return false;
    }
}

void TCustomTreeView::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = static_cast<WORD>(m.WParam);
        // A handler sets key to 0 to swallow the key press, and the control then never sees it.
        KeyDown(key, KeyboardShiftState());
        if (key == 0) {
            m.Result = 0;
            return;
        }
        break;
    }
    case WM_GETDLGCODE:
        if (IsEditing()) {
            // While a label edit is open, the dialog does not take Enter or Escape.
            m.Result = DLGC_WANTALLKEYS;
            return;
        }
        break;
    case WM_DESTROY:
        // The nodes are freed and the parent subclass removed before the base class handles
        // WM_DESTROY.
        DestroyWnd();
        if (subclassedParent_) {
            ::RemoveWindowSubclass(subclassedParent_, ParentSubclass, reinterpret_cast<UINT_PTR>(this));
            subclassedParent_ = nullptr;
        }
        break;
    }
    Window::WndProc(m);
}

void TCustomTreeView::HandleDestroyed() {
    // The subclass is removed here as well, since the subclass callback would otherwise still hold
    // this object after its handle is gone.
    if (subclassedParent_) {
        ::RemoveWindowSubclass(subclassedParent_, ParentSubclass, reinterpret_cast<UINT_PTR>(this));
        subclassedParent_ = nullptr;
    }
}

}  // namespace ui
