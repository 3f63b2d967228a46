// The shell tree: a lazily filled tree-view of the shell namespace below a base
// folder (the desktop by default), with selection by folder, refresh, rename,
// new folders, verbs and the default keys.
#pragma once

#include "shellpicker/UPTShellUtils.h"
#include "shellpicker/UPTTreeList.h"
#include "shellpicker/core/ShortCut.h"
#include "ui/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shellpicker {

class TPTCustomShellTree;

enum TPTShellTreeOption : unsigned {
    ptstoAutoFill = 0,
    ptstoVirtualFolders,
    ptstoDesignInteractive,
    ptstoDefaultKeyHandling,
    ptstoContextMenus,
    ptstoDynamicRefresh,
    ptstoIncludeNonFolders,
    ptstoOleDrag,
    ptstoOleDrop,
    ptstoShowHidden,
};
using TPTShellTreeOptions = std::uint16_t;
constexpr TPTShellTreeOptions ptsto(TPTShellTreeOption o) { return static_cast<TPTShellTreeOptions>(1u << o); }
constexpr TPTShellTreeOptions kDefaultShellTreeOptions = 0x3BB;

// Messages and delays of the tree.
constexpr UINT WM_PT_CHANGENOTIFY = WM_USER + 101;  // from the change thread
constexpr UINT WM_PT_AUTOFILL = WM_USER + 103;      // fill an empty tree once the window exists
constexpr int kDelayNone = 0, kDelaySync = 1, kDelayRefresh = 2;  // delay timer tags
constexpr UINT kSyncDelayMs = 500;
constexpr UINT kRefreshDelayFocusedMs = 400, kRefreshDelayUnfocusedMs = 2000;
constexpr SFGAOF kItemAttributeMask = 0xF20B0000;
constexpr SFGAOF kCanRenameMask = 0x40000177;

// The data of every node that shows a shell item; the node owns it.
class TPTShTreeData {
public:
    // A child item: `relative` is copied.
    TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, LPCITEMIDLIST relative);
    // The root for an absolute list (none for the desktop).
    static std::unique_ptr<TPTShTreeData> MakeRoot(TPTCustomShellTree* tree, LPCITEMIDLIST absolute, IShellFolder* folder);
    virtual ~TPTShTreeData();
    TPTShTreeData(const TPTShTreeData&) = delete;
    TPTShTreeData& operator=(const TPTShTreeData&) = delete;

    TPTCustomShellTree* const Tree;
    TPTShTreeData* const Parent;
    LPCITEMIDLIST RelIdList() const noexcept { return rel_.get(); }
    // Built on first use and kept; none only when it cannot be built.
    LPCITEMIDLIST AbsIdList();
    IShellFolder* Folder();
    IShellFolder* ParentFolder();
    bool IsRoot() const noexcept { return Parent == nullptr; }
    bool CanRename();
    std::string Path();
    // After a rename: a copy of the new relative list; caches are rebuilt.
    void SetRelIdList(LPCITEMIDLIST relative);
    void Invalidate();

private:
    UniqueIdList rel_;
    UniqueIdList abs_;
    ComPtr<IShellFolder> folder_;
    ComPtr<IShellFolder> rootParent_;
};

class TPTCustomShellTree : public TPTCustomTreeView {
public:
    using TPTShAddItemEvent = std::function<void(TPTCustomShellTree* sender, IShellFolder* parentFolder,
                                                 LPCITEMIDLIST parentAbsIdList, LPCITEMIDLIST itemRelIdList,
                                                 ULONG attribs, bool& allowAdd)>;
    using TPTShTreeDeleteItemEvent = std::function<void(TPTCustomShellTree*, TTreeNode*, TPTShTreeData*)>;
    using TPTShTreeInsertItemEvent = std::function<void(TPTCustomShellTree*, TTreeNode*)>;
    using TPTShPopupHintEvent = std::function<void(TPTCustomShellTree*, const std::string& hint)>;
    using TPTShTvCustomDrawEvent =
        std::function<void(TPTCustomShellTree*, TPTCustomDraw*, TTreeNode*, TPTShTreeData*)>;
    using TNotifyEvent = std::function<void(TPTCustomShellTree*)>;

    TPTCustomShellTree();
    ~TPTCustomShellTree() override;

    // The window, as a child of any parent window at the given bounds.
    void Create(HWND parent, ui::Bounds bounds);

    TPTShellTreeOptions Options() const noexcept { return options_; }
    void SetOptions(TPTShellTreeOptions options);
    bool HasOption(TPTShellTreeOption o) const noexcept { return options_ & ptsto(o); }

    // The folder shown as the root; no location means the desktop.
    TPTShellLocator& BaseFolder() noexcept { return baseFolder_; }
    void SetBaseFolder(const TPTShellLocator* value) { baseFolder_.Assign(value); }
    // Always the absolute list of the selected node; writing selects the folder.
    TPTShellLocator& SelectedFolder() noexcept { return selectedFolder_; }
    void SetSelectedFolder(const TPTShellLocator* value);
    std::string SelectedPath();
    void SetSelectedPath(const std::string& path) { selectedFolder_.SetPath(path); }

    void Fill();
    void Refresh();
    bool CreateNewFolder();
    HRESULT InvokeVerb(TTreeNode* node, const std::string& verb);
    void SelectParent(int levels);
    void SelectIdList(LPCITEMIDLIST absolute);
    void SortChildren(TTreeNode* node);
    TTreeNode* RootNode() const;
    TTreeNode* FindChild(TTreeNode* node, LPCITEMIDLIST relative) const;
    HWND OwnerWindow() const;
    static TPTShTreeData* DataOf(const TTreeNode* node) noexcept {
        return node ? static_cast<TPTShTreeData*>(node->Data) : nullptr;
    }

    virtual HRESULT AddItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, LPCITEMIDLIST item, TTreeNode* parent);
    virtual bool AllowAddItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, ULONG attributes, LPCITEMIDLIST item);
    virtual void FillNode(IShellFolder* folder, TTreeNode* node);

    TPTShAddItemEvent OnAddItem;
    TPTShTreeDeleteItemEvent OnDeleteItem;
    TPTShTreeInsertItemEvent OnInsertItem;
    TPTShPopupHintEvent OnPopupHint;
    TPTShTvCustomDrawEvent OnCustomDrawSh;
    TPTShTvCustomDrawEvent OnCustomDrawShEx;
    TNotifyEvent OnFillComplete;
    TNotifyEvent OnFillStart;

    // State shared with live refresh, context menus and drag and drop.
    bool MenuOrDragBusy() const noexcept { return busy_; }
    void SetMenuOrDragBusy(bool on) noexcept { busy_ = on; }
    // Takes and clears refresh pending; runs the deferred Refresh once.
    void RunPendingRefresh();
    bool RefreshPending() const noexcept { return refreshPending_; }
    bool SkipNextNotification() const noexcept { return skipNextNotification_; }
    void SetSkipNextNotification(bool on) noexcept { skipNextNotification_ = on; }
    int DelayTag() const noexcept { return delayTag_; }
    bool DelayTimerRunning() const noexcept { return delayTimer_.Enabled(); }
    // Stops the one-shot delay timer, sets its tag and interval and starts it.
    void RestartDelayTimer(int tag, UINT ms);
    // Above zero while a drag hover expands a node: no shell UI may appear.
    int DragHoverCount = 0;

protected:
    // Hooks where live refresh, shell context menus and OLE drag and drop attach.
    virtual void StartWatching() {}
    virtual void StopWatching() {}
    virtual void ShowShellContextMenu(TTreeNode* node, POINT clientPt) {}
    virtual void RegisterDropTarget() {}
    virtual void RevokeDropTarget() {}
    virtual void BeginOleDrag(TTreeNode* node, bool rightButton) {}

    virtual void DoCustomDrawSh(TPTCustomDraw* cd, TTreeNode* node, TPTShTreeData* data);
    virtual void DoInsertItem(TTreeNode* node);
    virtual void FillOnDemand(TTreeNode* node);
    virtual void DoFillComplete();
    virtual void DoFillStart();
    virtual void DelayTimerFired();

    DWORD TreeStyle() const override;
    void CreateWnd() override;
    void DestroyWnd() override;
    bool CanExpand(TTreeNode* node) override;
    bool CanEdit(TTreeNode* node) override;
    void Edit(TTreeNode* node, std::string text) override;
    void Change(TTreeNode* node) override;
    void Delete(TTreeNode* node) override;
    void GetImageIndex(TTreeNode* node) override;
    void GetSelectedIndex(TTreeNode* node) override;
    void KeyDown(WORD& key, ui::TShiftState shift) override;
    void DoNodeContextMenu(TTreeNode* node, POINT& pt, ui::TPopupMenu*& menu) override;
    std::unique_ptr<TPTCustomDraw> CustomDrawNotify(NMHDR& header, LRESULT& result) override;
    bool CNNotify(NMHDR& n, LRESULT& result) override;
    void WndProc(ui::TMessage& m) override;

    // Nested; while above zero selection changes are recorded only.
    class SyncLock {
    public:
        explicit SyncLock(TPTCustomShellTree& t) noexcept : t_(t) { ++t_.syncLock_; }
        ~SyncLock() { --t_.syncLock_; }
        SyncLock(const SyncLock&) = delete;
        SyncLock& operator=(const SyncLock&) = delete;
    private:
        TPTCustomShellTree& t_;
    };
    int syncLock_ = 0;
    bool immediateSync_ = false;

private:
    DWORD enumFlags() const;
    void baseFolderChanged();
    void selectedFolderChanged();
    void syncSelectedFolder(TTreeNode* node);
    void resync(TTreeNode* node, TTreeNode*& reselect);
    void invalidateSubtree(TTreeNode* node);
    void deleteAllNodes();
    void mouseWheel(ui::TMessage& m);
    bool runDefaultKey(ui::TShiftState shift, WORD key);

    TPTShellLocator baseFolder_;
    TPTShellLocator selectedFolder_;
    ui::TTimer delayTimer_;
    int delayTag_ = kDelayNone;
    TPTShellTreeOptions options_ = kDefaultShellTreeOptions;
    bool expansionBlocked_ = false;
    bool skipNextNotification_ = false;
    bool busy_ = false;
    bool refreshPending_ = false;
    bool destroying_ = false;
    TTreeNode* lastInserted_ = nullptr;
};

// The published face of the shell tree.
class TPTShellTree : public TPTCustomShellTree {};

// The default key table: names from the string table, parsed once per process.
enum class TPTDefaultKey { SelectAll = 0, Delete, Copy, Cut, Paste, Refresh, Rename };
core::ShortCut DefaultKeyShortCut(TPTDefaultKey key);

}  // namespace shellpicker
