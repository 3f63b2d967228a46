// Live refresh: the change-notification thread, the process-wide device-change
// handler and the shell tree's side of both.
#include "shellpicker/UPTShellControls.h"

#include "ui/Application.h"

#include <dbt.h>

#include <algorithm>

namespace shellpicker {

// ---- TChangeHandlerThread ------------------------------------------------------------

TChangeHandlerThread::TChangeHandlerThread(HWND ownerWindow, UINT changeMessage)
    : actionEvent_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      actionDoneEvent_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      ownerWindow_(ownerWindow),
      changeMessage_(changeMessage) {
    // Both events are auto-reset. If either cannot be created, the constructor throws with the
    // system message before the worker exists.
    if (!actionEvent_ || !actionDoneEvent_) throw std::runtime_error(SysErrorMessage(::GetLastError()));
    slots_.reserve(kSlotCount + 1);
    // INVALID_HANDLE_VALUE marks a free slot: the worker skips such slots when it builds its wait
    // list, and actAdd searches for the first one.
    slots_.assign(kSlotCount, INVALID_HANDLE_VALUE);
    // The worker starts only after the events and the slot table are ready, because Execute reads
    // them at once.
    Start();
}

TChangeHandlerThread::~TChangeHandlerThread() {
    // The action is stored before the event is set. The worker wakes, reads actQuit and returns
    // without signalling actionDoneEvent_, so the destructor waits on the thread handle instead.
    requestedAction_ = actQuit;
    ::SetEvent(actionEvent_.get());
    // The wait is bounded by kQuitWaitMs. Terminate and WaitFor then make sure the worker has
    // ended before the slot table is touched.
    if (Handle()) ::WaitForSingleObject(Handle(), kQuitWaitMs);
    // The slot table is the worker's until it has ended: only then are its
    // handles collected and closed, so it never waits on a closed handle.
    Terminate();
    WaitFor();
    std::vector<ui::UniqueChangeNotification> watches;
    for (HANDLE h : slots_)
        if (h != INVALID_HANDLE_VALUE) watches.emplace_back(h);
    // A handle that an unconfirmed AddWatch left behind was never placed in the table, so it is
    // collected here as well.
    if (HANDLE p = pendingHandle_.exchange(INVALID_HANDLE_VALUE); p != INVALID_HANDLE_VALUE) watches.emplace_back(p);
    slots_.clear();
    actionEvent_.reset();
    actionDoneEvent_.reset();
}

// Clearing the done event before waking the worker keeps a late signal from an earlier timed-out
// request from being taken as this request's answer. A false result means the worker did not
// confirm within kRequestWaitMs, and newSlotIndex_ must not be read.
bool TChangeHandlerThread::request(Action action) {
    requestedAction_ = action;
    ::ResetEvent(actionDoneEvent_.get());
    ::SetEvent(actionEvent_.get());
    return ::WaitForSingleObject(actionDoneEvent_.get(), kRequestWaitMs) == WAIT_OBJECT_0;
}

// The notification handle travels to the worker through pendingHandle_. On success, slot receives
// the table index the worker chose, which later arrives as the wParam of change messages.
bool TChangeHandlerThread::AddWatch(const std::string& path, DWORD filter, bool watchSubtree, int& slot) {
    if (path.empty()) return false;
    HANDLE h = ::FindFirstChangeNotificationA(path.c_str(), watchSubtree, filter);
    if (h == INVALID_HANDLE_VALUE) return false;
    // A handle still pending from an unconfirmed request was never taken by
    // the worker (it takes it with an exchange): it is ours again to close.
    if (HANDLE old = pendingHandle_.exchange(h); old != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(old);
    // On a timeout the handle stays in pendingHandle_. The worker may still take it; otherwise the
    // next AddWatch or the destructor closes it.
    if (!request(actAdd)) return false;
    slot = newSlotIndex_;
    if (slot == -1) {
        // The table is full: the refused handle is not kept around.
        if (HANDLE refused = pendingHandle_.exchange(INVALID_HANDLE_VALUE); refused != INVALID_HANDLE_VALUE)
            ::FindCloseChangeNotification(refused);
        return false;
    }
    return true;
}

void TChangeHandlerThread::RemoveAllWatches() { request(actRemoveAll); }

// The worker rebuilds its wait list on every turn, so slots added or freed by the previous turn
// take effect. The action event sits at index 0 so that requests win: WaitForMultipleObjects
// reports the lowest signalled index.
void TChangeHandlerThread::Execute() {
    std::vector<HANDLE> waitList;
    std::vector<int> slotOf;
    auto freeSlot = [this](int slot) {
        ::FindCloseChangeNotification(slots_[slot]);
        slots_[slot] = INVALID_HANDLE_VALUE;
    };
    for (;;) {
        waitList.assign(1, actionEvent_.get());
        // slotOf maps a wait-list position to a table slot, with -1 for the event. Example: slots
        // 0 and 3 in use give waitList {event, s0, s3} and slotOf {-1, 0, 3}, so WAIT_OBJECT_0 + 2
        // resolves to slot 3.
        slotOf.assign(1, -1);
        for (int i = 0; i < kSlotCount; ++i) {
            if (slots_[i] == INVALID_HANDLE_VALUE) continue;
            waitList.push_back(slots_[i]);
            slotOf.push_back(i);
        }
        DWORD n = static_cast<DWORD>(waitList.size());
        // The wait is infinite: only a request through actionEvent_ can make the thread leave the
        // loop.
        DWORD r = ::WaitForMultipleObjects(n, waitList.data(), FALSE, INFINITE);
        if (r == WAIT_OBJECT_0) {
            switch (requestedAction_.load()) {
            case actAdd: {
                auto free = std::find(slots_.begin(), slots_.end(), INVALID_HANDLE_VALUE);
                // With a full table the pending handle is left where it is, and AddWatch closes it
                // when it sees -1.
                if (free == slots_.end()) {
                    newSlotIndex_ = -1;
                    break;
                }
                // Taking the handle with an exchange means AddWatch's own exchange can never close
                // a handle that already lives in the table.
                HANDLE h = pendingHandle_.exchange(INVALID_HANDLE_VALUE);
                if (h == INVALID_HANDLE_VALUE) {
                    newSlotIndex_ = -1;
                    break;
                }
                *free = h;
                newSlotIndex_ = static_cast<int>(free - slots_.begin());
                break;
            }
            case actRemoveAll:
                for (int i = 0; i < kSlotCount; ++i)
                    if (slots_[i] != INVALID_HANDLE_VALUE) freeSlot(i);
                break;
            case actQuit:
                return;
            default:
                break;
            }
            ::SetEvent(actionDoneEvent_.get());
        } else if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + n) {
            int slot = slotOf[r - WAIT_OBJECT_0];
            // The slot index is posted as wParam. Without an owner window the change is dropped,
            // but the handle is still re-armed.
            if (ownerWindow_) ::PostMessageA(ownerWindow_, changeMessage_, static_cast<WPARAM>(slot), 0);
            // FindNextChangeNotification re-arms the handle for the next change. If it fails, the
            // slot is freed so that a dead handle is not waited on again.
            if (!::FindNextChangeNotification(slots_[slot])) freeSlot(slot);
        } else if (r > WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + n) {
            freeSlot(slotOf[r - WAIT_ABANDONED_0]);
        }
    }
}

// ---- TPTDeviceChangeHandler ------------------------------------------------------------

namespace {
// A function-local static holder: the handler is created on the first DeviceChangeNotifier call,
// not at start-up.
std::unique_ptr<TPTDeviceChangeHandler>& notifier() {
    static std::unique_ptr<TPTDeviceChangeHandler> instance;
    return instance;
}
}  // namespace

TPTDeviceChangeHandler& DeviceChangeNotifier() {
    auto& n = notifier();
    // After FreeDeviceChangeNotifier, the next call creates a fresh handler with a new hidden
    // window.
    if (!n) n = std::make_unique<TPTDeviceChangeHandler>();
    return *n;
}

// Returns null when no handler exists, so callers can check for or unregister from one without
// creating it.
TPTDeviceChangeHandler* ExistingDeviceChangeNotifier() noexcept { return notifier().get(); }

void FreeDeviceChangeNotifier() noexcept { notifier().reset(); }

TPTDeviceChangeHandler::TPTDeviceChangeHandler()
    : window_(ui::AllocateHWnd([this](ui::TMessage& m) { return windowProc(m); })) {}

TPTDeviceChangeHandler::~TPTDeviceChangeHandler() {
    listeners_.clear();
    window_.reset();
}

void TPTDeviceChangeHandler::Register(TPTDeviceChangeEvent listener) {
    // Each registration is stored separately: registering the same listener twice gives two calls
    // per message, and each Unregister removes one of them.
    listeners_.push_back(std::make_unique<TPTDeviceChangeEvent>(listener));
}

void TPTDeviceChangeHandler::Unregister(TPTDeviceChangeEvent listener) {
    // Only the first matching entry is removed.
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return *l == listener; });
    if (it != listeners_.end()) listeners_.erase(it);
}

bool TPTDeviceChangeHandler::windowProc(ui::TMessage& m) {
    if (m.Msg == WM_DEVICECHANGE) {
        // Answer the system first; the listeners run one loop turn later, when
        // the structure behind lParam is gone (they get it as a number only).
        ::PostMessageA(Handle(), WM_PT_DEVICECHANGE, m.WParam, m.LParam);
        return false;
    }
    if (m.Msg != WM_PT_DEVICECHANGE) return false;
    // Listeners get a fresh message whose Result starts at 0.
    ui::TMessage message{WM_PT_DEVICECHANGE, m.WParam, m.LParam, 0};
    // A listener may unregister itself or others: walk a copy.
    std::vector<TPTDeviceChangeEvent> calls;
    for (const auto& l : listeners_) calls.push_back(*l);
    for (const TPTDeviceChangeEvent& l : calls) {
        try {
            l.Code(l.Object, this, message);
        } catch (const std::exception&) {
            ui::Application().HandleException(std::current_exception());
        }
    }
    m.Result = 0;
    return true;
}

// ---- the tree's side ---------------------------------------------------------------------

std::string ExtractFileDrive(const std::string& path) {
    // Drive letter form: "C:\dir" gives "C:". UNC form: "\\srv\share\dir" gives "\\srv\share", and
    // "\\srv" is returned whole. Any other path gives an empty string.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        size_t server = path.find('\\', 2);
        if (server == std::string::npos) return path;
        size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path : path.substr(0, share);
    }
    return {};
}

void TPTCustomShellTree::ensureChangeThread() {
    // The thread posts WM_PT_CHANGENOTIFY to the tree's window handle as it is at the time the
    // thread is created.
    if (!changeThread_) changeThread_ = std::make_unique<TChangeHandlerThread>(Handle(), WM_PT_CHANGENOTIFY);
}

void TPTCustomShellTree::StartWatching() {
    ensureChangeThread();
    // Old watches are cleared first, so drives that have gone are dropped and repeated calls do
    // not fill the table with duplicates.
    changeThread_->RemoveAllWatches();
    DWORD drives = ::GetLogicalDrives();
    // Bit i of the mask stands for drive 'A'+i. Example: 0x0C means drives C and D.
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i))) continue;
        const char root[] = {static_cast<char>('A' + i), ':', '\\', 0};
        switch (::GetDriveTypeA(root)) {
        case DRIVE_FIXED:
        case DRIVE_RAMDISK:
            WatchDrive(root);
            break;
        case DRIVE_REMOTE:
            // A network drive is watched only while its connection reports OK, or whenever
            // netapi32 cannot be used.
            if (DriveIsConnectedShare(root[0])) WatchDrive(root);
            break;
        default:
            break;  // removable media and CDs are never watched
        }
    }
}

void TPTCustomShellTree::WatchDrive(const std::string& path) {
    ensureChangeThread();
    // An empty path means stop every watch.
    if (path.empty()) {
        changeThread_->RemoveAllWatches();
        return;
    }
    // Unless non-folders are shown, only directory-name changes are watched, so file activity does
    // not trigger refreshes.
    DWORD filter = HasOption(ptstoIncludeNonFolders) ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
                                                     : FILE_NOTIFY_CHANGE_DIR_NAME;
    int slot = -1;
    // The whole drive root is watched, subtree included, whatever the path: "D:\a\b" watches
    // "D:\". A failed watch leaves that drive unwatched.
    changeThread_->AddWatch(IncludeTrailingDelimiter(ExtractFileDrive(path), '\\'), filter, true, slot);
}

void TPTCustomShellTree::StopWatching() {
    if (changeThread_) changeThread_->RemoveAllWatches();
}

void TPTCustomShellTree::FreeChangeThread() noexcept { changeThread_.reset(); }

void TPTCustomShellTree::ChangeNotified() {
    // During the tree's own operations (busy_) notifications are dropped. skipNextNotification_
    // swallows exactly one notification.
    if (skipNextNotification_ || busy_) {
        skipNextNotification_ = false;
        return;
    }
    // Restarting the timer merges a burst of changes into one refresh. The delay depends on
    // whether the tree has focus.
    RestartDelayTimer(kDelayRefresh,
                      ::GetFocus() == Handle() ? kRefreshDelayFocusedMs : kRefreshDelayUnfocusedMs);
}

void TPTCustomShellTree::DeviceChanged(TPTDeviceChangeHandler*, ui::TMessage& message) {
    // Only device arrival and completed removal cause a refresh.
    if (message.WParam != DBT_DEVICEARRIVAL && message.WParam != DBT_DEVICEREMOVECOMPLETE) return;
    if (!Handle()) return;  // nothing shown, nothing to refresh (the next Fill reads the drives anew)
    // RevalidateDrives runs before the nesting count is raised, so this call does take effect.
    RevalidateDrives();
    // While Refresh runs, RevalidateDrives calls return at once. The guard lowers the count again
    // even if Refresh throws.
    struct Nesting {
        Nesting() { ++RevalidateNesting(); }
        ~Nesting() { --RevalidateNesting(); }
    } nesting;
    Refresh();
}

}  // namespace shellpicker
