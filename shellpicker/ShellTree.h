// The shell tree: a lazily filled tree-view of the shell namespace below a base
// folder (the desktop by default), with selection by folder, refresh, rename,
// new folders, verbs, the default keys, live refresh, shell context menus and
// OLE drag and drop.
#pragma once

#include "shellpicker/ChangeThread.h"
#include "shellpicker/DragDropObjects.h"
#include "shellpicker/DeviceChange.h"
#include "shellpicker/IdLists.h"
#include "shellpicker/ShellLocator.h"
#include "shellpicker/ShellTreeData.h"
#include "shellpicker/UPTTreeList.h"
#include "shellpicker/core/ShortCut.h"
#include "ui/Timer.h"

#include <oleidl.h>

#include <cstdint>
#include <memory>
#include <string>

namespace shellpicker {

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
constexpr UINT WM_PT_CHANGENOTIFY = WM_USER + 101;                // from the change thread
constexpr UINT WM_PT_AUTOFILL = WM_USER + 103;                    // fill an empty tree once the window exists
constexpr UINT WM_PT_RESUMEPAINT = WM_USER + 104;                 // an expansion that never ended
constexpr int kDelayNone = 0, kDelaySync = 1, kDelayRefresh = 2;  // delay timer tags
constexpr UINT kRefreshDelayFocusedMs = 400, kRefreshDelayUnfocusedMs = 2000;
constexpr SFGAOF kItemAttributeMask = 0xF20B0000;

class TPTCustomShellTree : public TPTCustomTreeView {
public:
    using TPTShAddItemEvent =
        ui::Event<void(TPTCustomShellTree* sender, IShellFolder* parentFolder, LPCITEMIDLIST parentAbsIdList,
                       LPCITEMIDLIST itemRelIdList, ULONG attribs, bool& allowAdd)>;
    using TPTShTreeDeleteItemEvent = ui::Event<void(TPTCustomShellTree*, TTreeNode*, TPTShTreeData*)>;
    using TPTShTreeInsertItemEvent = ui::Event<void(TPTCustomShellTree*, TTreeNode*)>;
    using TPTShPopupHintEvent = ui::Event<void(TPTCustomShellTree*, const std::string& hint)>;
    using TPTShTvCustomDrawEvent = ui::Event<void(TPTCustomShellTree*, TPTCustomDraw*, TTreeNode*, TPTShTreeData*)>;
    using TNotifyEvent = ui::Event<void(TPTCustomShellTree*)>;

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
    static TPTShTreeData* DataOf(const TTreeNode* node) noexcept { return TPTShTreeData::Of(node); }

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

    // Live refresh: the change thread while watching.
    TChangeHandlerThread* ChangeThread() const noexcept { return changeThread_.get(); }

    // The tree's drop-target behaviour (reached through its registered TDropTarget_shtv).
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT DragLeave();
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    DWORD GetAllowedEffects(TTreeNode* node);
    static DWORD EffectsOfData(IDataObject* data);
    TTreeNode* DropHighlight() const;
    // The active context menu while one is tracked.
    IContextMenu* ActiveContextMenu() const noexcept { return activeMenu_.Get(); }

    static constexpr char Kind = 0;

protected:
    bool IsKind(const void* kind) const noexcept override { return kind == &Kind || TPTCustomTreeView::IsKind(kind); }
    // ---- live refresh (UPTShellControls_Change.cpp) ----
    // (Re)builds the set of watched drives.
    void StartWatching();
    // Watches the drive of `path`; an empty path removes all watches.
    virtual void WatchDrive(const std::string& path);
    // Removes all watches; the thread stays.
    void StopWatching();
    // Ends the change thread (the window it posts to is going).
    void FreeChangeThread() noexcept;
    // Message 1125: restarts the delayed Refresh.
    void ChangeNotified();
    virtual void DeviceChanged(TPTDeviceChangeHandler* sender, ui::TMessage& message);

    // ---- shell context menus (UPTShellControls_ContextMenu.cpp) ----
    virtual void ShowShellContextMenu(TTreeNode* node, POINT clientPt);
    // The item's menu object and a popup filled from it; commands from `first` on.
    virtual HRESULT BuildContextMenu(HWND owner, IShellFolder* folder, UINT count, LPCITEMIDLIST* items, UINT flags,
                                     UINT first, ComPtr<IContextMenu>& menu, ui::UniqueMenu& popup);
    virtual void SendToCommand(TTreeNode* node, int index);
    virtual void DropOnSendTo(const std::string& name, IDataObject* data);
    // WM_INITMENUPOPUP, WM_DRAWITEM, WM_MEASUREITEM, WM_MENUCHAR, WM_MENUSELECT.
    void MenuMessage(ui::TMessage& m);

    // ---- OLE drag and drop (UPTShellControls_DragDrop.cpp) ----
    void RegisterDropTarget();
    void RevokeDropTarget() noexcept;
    // The drag start notification: drags `node` with the left or right button.
    virtual void BeginOleDrag(TTreeNode* node, bool rightButton);
    virtual ComPtr<IDropSource> CreateDropSource(int button);
    // The item's own drop target, or none (overridable for shells without one).
    virtual HRESULT NodeDropTarget(TTreeNode* node, ComPtr<IDropTarget>& target);
    void DragScroll(POINT client);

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
    void Expand(TTreeNode* node) override;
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

private:
    DWORD enumFlags() const;
    // AddItem with the item handed over; `last` when it comes after every child already there.
    HRESULT addItem(IShellFolder* folder, LPCITEMIDLIST parentAbs, UniqueIdList item, TTreeNode* parent, bool last);
    void baseFolderChanged();
    void selectedFolderChanged();
    void syncSelectedFolder(TTreeNode* node);
    void resync(TTreeNode* node, TTreeNode*& reselect);
    static TTreeNode* childAfter(TTreeNode* parent, IShellFolder* folder, LPCITEMIDLIST item);
    void invalidateSubtree(TTreeNode* node);
    void deleteAllNodes();
    void suspendPainting();
    void resumePainting() noexcept;
    void mouseWheel(ui::TMessage& m);
    bool runDefaultKey(ui::TShiftState shift, WORD key);

    TPTShellLocator baseFolder_;
    TPTShellLocator selectedFolder_;
    ui::TTimer delayTimer_;
    int delayTag_ = kDelayNone;
    TPTShellTreeOptions options_ = kDefaultShellTreeOptions;
    bool skipNextNotification_ = false;
    bool busy_ = false;
    bool refreshPending_ = false;
    bool destroying_ = false;
    bool paintSuspended_ = false;
    TTreeNode* lastInserted_ = nullptr;

    // live refresh
    void ensureChangeThread();
    std::unique_ptr<TChangeHandlerThread> changeThread_;
    // context menus
    ComPtr<IContextMenu> activeMenu_;
    bool sendToMenuMessage(ui::TMessage& m);
    // drag and drop
    void highlight(TTreeNode* node);
    TTreeNode* nodeAtScreen(POINTL pt) const;
    ComPtr<TDropTarget_shtv> dropTarget_;
    TTreeNode* dropHighlight_ = nullptr;
    TTreeNode* dragSource_ = nullptr;
    ComPtr<IDataObject> dropData_;
    DWORD dragKeyState_ = 0;
    DWORD lastScroll_ = 0;
    POINT hoverPoint_{};
    DWORD hoverStart_ = 0;
};

// The published face of the shell tree.
class TPTShellTree : public TPTCustomShellTree {};

// The default key table: names from the string table, parsed once per process.
enum class TPTDefaultKey { SelectAll = 0, Delete, Copy, Cut, Paste, Refresh, Rename };
core::ShortCut DefaultKeyShortCut(TPTDefaultKey key);

}  // namespace shellpicker
