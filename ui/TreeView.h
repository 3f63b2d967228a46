// The tree-view control with node objects, over the real comctl32 tree-view.
//
// Every item's lParam is its TTreeNode; the node is freed when the control
// deletes the item (TVN_DELETEITEM), after the virtual Delete hook has run.
// Nodes keep their parent and children themselves, so walking the tree sends
// no messages (the control looks every item handle up one by one).
// Images are asked lazily: items carry I_IMAGECALLBACK and TVN_GETDISPINFO is
// answered through GetImageIndex / GetSelectedIndex.
//
// The tree may live in any parent window: when the parent is not one of ours,
// its WM_NOTIFY messages for the tree are reflected by a subclass.
#pragma once

#include "ui/Menus.h"
#include "ui/Window.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class TCustomTreeView;

enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
TShiftState KeyboardShiftState() noexcept;

class TTreeNode {
public:
    explicit TTreeNode(TCustomTreeView* owner) noexcept : Owner(owner) {}
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TCustomTreeView* const Owner;
    HTREEITEM ItemId = nullptr;
    void* Data = nullptr;
    // Cached image indexes; the control asks for them on first display.
    int ImageIndex = 0;
    int SelectedIndex = 0;

    std::string Text() const;
    void SetText(const std::string& text);
    bool HasChildren() const noexcept { return hasChildren_; }  // the expand button, as last set
    void SetHasChildren(bool on);
    // Overlay image 0-based (-1 for none) and the ghosted look.
    void SetOverlayIndex(int index);
    int OverlayIndex() const;
    void SetCut(bool on);
    bool Cut() const;

    TTreeNode* Parent() const noexcept { return parent_; }
    TTreeNode* GetFirstChild() const noexcept { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode* GetNextSibling() const noexcept;
    TTreeNode* GetPrevSibling() const noexcept;
    int Count() const noexcept { return static_cast<int>(children_.size()); }  // direct children
    const std::vector<TTreeNode*>& Children() const noexcept { return children_; }
    int Index() const noexcept { return index_; }  // position among its siblings
    int Level() const noexcept;
    bool HasAsParent(const TTreeNode* ancestor) const;

    bool Expanded() const;
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void Select();
    void MakeVisible();
    bool EditText();
    RECT DisplayRect(bool textOnly) const;
    // Deletes this node with its subtree, or only the children.
    void Delete();
    void DeleteChildren();

private:
    friend class TCustomTreeView;
    UINT state(UINT mask) const;
    void setState(UINT state, UINT mask);
    const std::vector<TTreeNode*>& siblings() const noexcept;
    void markDying() noexcept;

    TTreeNode* parent_ = nullptr;
    std::vector<TTreeNode*> children_;
    int index_ = 0;  // kept current by reindex()
    bool hasChildren_ = false;
    bool dying_ = false;  // its item is being deleted with an ancestor's
};

class TCustomTreeView : public Window {
public:
    using TNodeEvent = Event<void(TTreeNode*)>;
    using TNodeAllowEvent = Event<void(TTreeNode*, bool& allow)>;

    // The control paints its background in the window colour, and so do its icons.
    TCustomTreeView() { SetColor(clWindow); }
    ~TCustomTreeView() override;

    // Creates the control as a child of `parent` (ours or anybody's) at `bounds`.
    void CreateTree(HWND parent, Bounds bounds);

    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    // With the expand button (0/1; -1 leaves the control's default) and state bits
    // set in the same insertion; before the child `before`, or last without one.
    // The text goes in as the control keeps it, in UTF-16.
    TTreeNode* AddChild(TTreeNode* parent, const std::wstring& text, int hasChildren, UINT state, UINT stateMask,
                        TTreeNode* before = nullptr);
    TTreeNode* NodeFromItem(HTREEITEM item) const;
    TTreeNode* TopNode() const;  // the first top-level node
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    TTreeNode* GetNodeAt(int x, int y) const;
    bool IsEditing() const;  // a label edit is open
    int NodeCount() const;
    void ClearNodes();
    // Sorts the node's children (all top-level nodes for none) with `compare`.
    void SortChildren(TTreeNode* node, const std::function<int(TTreeNode*, TTreeNode*)>& compare, bool recurse);
    // Redraw is suspended while the count is above zero.
    void BeginUpdate();
    void EndUpdate();

    void SetImages(HIMAGELIST images);
    HIMAGELIST Images() const noexcept { return images_; }

    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool on);
    bool ShowRoot = false;  // lines at the root; read at creation
    bool ShowButtons = true;
    bool ShowLines = true;
    bool HideSelection = true;
    TPopupMenu* PopupMenu = nullptr;

    TNodeEvent OnChange;
    TNodeAllowEvent OnChanging;
    TNodeAllowEvent OnExpanding;
    TNodeEvent OnExpanded;
    TNodeAllowEvent OnCollapsing;
    TNodeEvent OnCollapsed;
    TNodeAllowEvent OnEditing;
    Event<void(TTreeNode*, std::string& text)> OnEdited;
    TNodeEvent OnDeletion;
    TNodeEvent OnGetImageIndex;
    TNodeEvent OnGetSelectedIndex;
    Event<void(WORD& key, TShiftState shift)> OnKeyDown;
    // The framework's own custom draw; while either is set the control's
    // custom-draw notifications go to them.
    Event<void(NMTVCUSTOMDRAW&, bool& defaultDraw)> OnCustomDraw;
    Event<void(TTreeNode*, NMTVCUSTOMDRAW&, bool& defaultDraw)> OnCustomDrawItem;

protected:
    // Style bits of the control; derived classes add or clear their own.
    virtual DWORD TreeStyle() const;
    // After the window exists / before it goes.
    virtual void CreateWnd() {}
    virtual void DestroyWnd();

    virtual bool CanExpand(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Collapse(TTreeNode* node);
    virtual bool CanChange(TTreeNode* node);
    virtual void Change(TTreeNode* node);
    virtual bool CanEdit(TTreeNode* node);
    // End of a label edit with the new text (never called when cancelled).
    virtual void Edit(TTreeNode* node, std::string text);
    virtual void Delete(TTreeNode* node);
    virtual void GetImageIndex(TTreeNode* node);
    virtual void GetSelectedIndex(TTreeNode* node);
    virtual void KeyDown(WORD& key, TShiftState shift);
    // The framework's custom draw; true when it handled the notification.
    virtual bool DoCustomDraw(NMTVCUSTOMDRAW& cd, LRESULT& result);

    bool CNNotify(NMHDR& n, LRESULT& result) override;
    void WndProc(TMessage& m) override;
    void HandleDestroyed() override;

    void SetStyleBit(DWORD bit, bool on);

private:
    static LRESULT CALLBACK ParentSubclass(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref);
    static LRESULT CALLBACK EditSubclass(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref);

    friend class TTreeNode;
    static void reindex(std::vector<TTreeNode*>& list, size_t from) noexcept;
    void detach(TTreeNode* node) noexcept;

    std::vector<TTreeNode*> topNodes_;
    HWND subclassedParent_ = nullptr;
    HIMAGELIST images_ = nullptr;
    bool readOnly_ = false;
    bool editing_ = false;
    int updateCount_ = 0;
};

}  // namespace ui
