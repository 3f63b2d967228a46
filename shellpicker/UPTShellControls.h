// The shell tree: a lazily filled tree-view of the shell namespace below a base
// folder (the desktop by default), with selection by folder, refresh, rename,
// new folders, verbs and the default keys.
#pragma once

#include "shellpicker/UPTShellUtils.h"
#include "shellpicker/UPTTreeList.h"
#include "shellpicker/core/ShortCut.h"
#include "ui/AllocateHWnd.h"
#include "ui/Thread.h"
#include "ui/Timer.h"

#include <oleidl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shellpicker {

class TPTCustomShellTree;
class TChangeHandlerThread;
class TPTDeviceChangeHandler;
class TDataObject_shtv;
class TDropTarget_shtv;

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
constexpr UINT WM_PT_DEVICECHANGE = WM_USER + 100;  // the device-change handler to itself
constexpr int kDelayNone = 0, kDelaySync = 1, kDelayRefresh = 2;  // delay timer tags
constexpr UINT kSyncDelayMs = 500;
constexpr UINT kRefreshDelayFocusedMs = 400, kRefreshDelayUnfocusedMs = 2000;
constexpr SFGAOF kItemAttributeMask = 0xF20B0000;
constexpr SFGAOF kCanRenameMask = 0x40000177;

// ---- live refresh ----------------------------------------------------------------

// One worker per watching tree: waits on up to 63 change notifications and the
// request event in one wait, and posts the change message (wParam = slot) to
// the owner window for each change. Requests are handed over through two
// auto-reset events, without locks. It never touches a window object.
class TChangeHandlerThread : public ui::TThread {
public:
    static constexpr int kSlotCount = 63;
    static constexpr DWORD kRequestWaitMs = 2000;
    static constexpr DWORD kQuitWaitMs = 30000;

    // Starts running at once; `ownerWindow` may be none (nothing is posted).
    TChangeHandlerThread(HWND ownerWindow, UINT changeMessage);
    ~TChangeHandlerThread() override;

    // True when `path` is watched in `slot`.
    bool AddWatch(const std::string& path, DWORD filter, bool watchSubtree, int& slot);
    // Closes every watch; the outcome of the wait is not reported.
    void RemoveAllWatches();

protected:
    void Execute() override;

private:
    enum Action : BYTE { actNone, actAdd, actRemoveAll, actQuit };
    bool request(Action action);

    ui::UniqueKernelHandle actionEvent_;
    ui::UniqueKernelHandle actionDoneEvent_;
    std::atomic<HANDLE> pendingHandle_{INVALID_HANDLE_VALUE};
    HWND ownerWindow_;
    UINT changeMessage_;
    std::vector<HANDLE> slots_;  // the worker's while it runs
    std::atomic<int> newSlotIndex_{-1};
    std::atomic<BYTE> requestedAction_{actNone};
};

// A device-change listener: a method of an object. Two listeners are equal when
// both the procedure and the object are.
struct TPTDeviceChangeEvent {
    using Procedure = void (*)(void* object, TPTDeviceChangeHandler* sender, ui::TMessage& message);
    Procedure Code = nullptr;
    void* Object = nullptr;
    bool operator==(const TPTDeviceChangeEvent&) const = default;

    template <class T, void (T::*Method)(TPTDeviceChangeHandler*, ui::TMessage&)>
    static TPTDeviceChangeEvent Of(T* object) {
        return {[](void* o, TPTDeviceChangeHandler* s, ui::TMessage& m) { (static_cast<T*>(o)->*Method)(s, m); },
                object};
    }
};

// The process-wide receiver of WM_DEVICECHANGE: a hidden window that re-posts
// the broadcast to itself as message 1124 and then calls every listener, in
// registration order, on the user-interface thread.
class TPTDeviceChangeHandler {
public:
    TPTDeviceChangeHandler();
    virtual ~TPTDeviceChangeHandler();
    TPTDeviceChangeHandler(const TPTDeviceChangeHandler&) = delete;
    TPTDeviceChangeHandler& operator=(const TPTDeviceChangeHandler&) = delete;

    void Register(TPTDeviceChangeEvent listener);
    // Removes the first equal listener; nothing when none matches.
    void Unregister(TPTDeviceChangeEvent listener);
    HWND Handle() const noexcept { return window_ ? window_->Handle() : nullptr; }
    size_t ListenerCount() const noexcept { return listeners_.size(); }

private:
    bool windowProc(ui::TMessage& m);
    std::unique_ptr<ui::UtilityWindow> window_;
    std::vector<std::unique_ptr<TPTDeviceChangeEvent>> listeners_;
};

// The process-wide instance, created on first call; freed by the unit's shutdown.
TPTDeviceChangeHandler& DeviceChangeNotifier();
// The instance if one exists (for leaving it without making one).
TPTDeviceChangeHandler* ExistingDeviceChangeNotifier() noexcept;

// "C:\dir" gives "C:", "\\server\share\dir" gives "\\server\share".
std::string ExtractFileDrive(const std::string& path);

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
    // The item's own drop target: from the parent folder, or for the root from
    // the folder above it (the desktop directory for the desktop).
    HRESULT GetDropTarget(HWND owner, ComPtr<IDropTarget>& target);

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

protected:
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
    virtual IDropSource* CreateDropSource(int button);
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

    // live refresh
    void ensureChangeThread();
    std::unique_ptr<TChangeHandlerThread> changeThread_;
    // context menus
    ComPtr<IContextMenu> activeMenu_;
    bool sendToMenuMessage(ui::TMessage& m);
    // drag and drop
    void highlight(TTreeNode* node);
    TTreeNode* nodeAtScreen(POINTL pt) const;
    TDropTarget_shtv* dropTarget_ = nullptr;
    TTreeNode* dropHighlight_ = nullptr;
    TTreeNode* dragSource_ = nullptr;
    ComPtr<IDataObject> dropData_;
    DWORD dragKeyState_ = 0;
    DWORD lastScroll_ = 0;
    POINT hoverPoint_{};
    DWORD hoverStart_ = 0;
};

// ---- COM objects of drag and drop ---------------------------------------------------

// One interface, its own reference count (from zero), freed at zero.
template <class I>
class TPTComObject : public I {
public:
    explicit TPTComObject(REFIID iid) : iid_(iid) {}
    virtual ~TPTComObject() = default;
    TPTComObject(const TPTComObject&) = delete;
    TPTComObject& operator=(const TPTComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{0};
    const IID iid_;
};

// The FORMATETC records a data object offers.
class TPTFormatEtcList {
public:
    TPTFormatEtcList() = default;
    ~TPTFormatEtcList() { Clear(); }
    TPTFormatEtcList(const TPTFormatEtcList&) = delete;
    TPTFormatEtcList& operator=(const TPTFormatEtcList&) = delete;

    // Each: no target device, content aspect, index -1, global memory.
    void AddFormats(std::initializer_list<CLIPFORMAT> formats);
    // A copy of the record, its target device included.
    void Add(const FORMATETC& format);
    HRESULT QueryFormat(const FORMATETC& format) const;
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    const FORMATETC& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    void Clear() noexcept;

private:
    std::vector<FORMATETC> items_;  // target devices owned (task memory)
};

class TPTFormatEtcList_IEnumFormatEtc : public TPTComObject<IEnumFORMATETC> {
public:
    // Keeps `owner` (the object that owns the list) alive while it exists.
    TPTFormatEtcList_IEnumFormatEtc(IUnknown* owner, const TPTFormatEtcList& list, ULONG position = 0);
    ~TPTFormatEtcList_IEnumFormatEtc() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* records, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    IUnknown* owner_;
    const TPTFormatEtcList& list_;
    ULONG position_;
};

// The drop source of a drag started in a shell control.
class TDropSource_shlvtv : public TPTComObject<IDropSource> {
public:
    // MK_LBUTTON, MK_RBUTTON or MK_MBUTTON.
    explicit TDropSource_shlvtv(DWORD dragButton);
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    DWORD button_;
};

// A dragged tree item: "Shell IDList Array" and a file list (CF_HDROP).
class TDataObject_shtv : public TPTComObject<IDataObject> {
public:
    // For a node with data whose parent node carries data.
    TDataObject_shtv(TPTCustomShellTree* tree, TTreeNode* node);
    ~TDataObject_shtv() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override;

    const TPTFormatEtcList& Formats() const noexcept { return formats_; }

private:
    ui::UniqueGlobal fileList_;
    ui::UniqueGlobal idListArray_;
    TPTFormatEtcList formats_;
};

// The tree window's registered drop target: forwards to the tree.
class TDropTarget_shtv : public TPTComObject<IDropTarget> {
public:
    explicit TDropTarget_shtv(TPTCustomShellTree* tree);
    // The tree is going: later calls answer no effect.
    void Detach() noexcept { tree_ = nullptr; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

private:
    TPTCustomShellTree* tree_;
};

// The user's Send To folder as the tree lists it: file names (sorted, case
// ignored) with their small-icon index or -1. Shared by the process.
struct TPTSendToEntry {
    std::string Name;
    int IconIndex = -1;
};
std::vector<TPTSendToEntry>* SendToEntries() noexcept;
// A Send To item's menu text: its name without the extension.
std::string SendToCaption(const std::string& name);

// The published face of the shell tree.
class TPTShellTree : public TPTCustomShellTree {};

// The default key table: names from the string table, parsed once per process.
enum class TPTDefaultKey { SelectAll = 0, Delete, Copy, Cut, Paste, Refresh, Rename };
core::ShortCut DefaultKeyShortCut(TPTDefaultKey key);

}  // namespace shellpicker
