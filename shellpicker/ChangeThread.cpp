/*
 * Runs one worker thread that waits, in a single WaitForMultipleObjects, on a request event plus
 * up to 63 folder change notifications, which with the event makes the system limit of 64 handles.
 * Callers on other threads hand over a request by storing the action, setting actionEvent_ and
 * waiting up to two seconds on actionDoneEvent_. A new watch handle travels through pendingHandle_
 * by atomic exchange, so whichever side takes it first owns it. Each signalled watch posts
 * changeMessage_ with its slot to the owner window and is re-armed. The destructor asks the worker
 * to quit, waits for it, and only then closes the handles that remain.
 */
#include "shellpicker/ChangeThread.h"

#include "shellpicker/ShellErrors.h"
#include "ui/Application.h"
#include "common/error.h"

#include <algorithm>

namespace shellpicker {

// ---- TChangeHandlerThread ------------------------------------------------------------

TChangeHandlerThread::TChangeHandlerThread(HWND ownerWindow, UINT changeMessage)
    : actionEvent_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      actionDoneEvent_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      ownerWindow_(ownerWindow),
      changeMessage_(changeMessage) {
    // Both events are auto-reset (second argument FALSE), so each SetEvent releases exactly one
    // wait and needs no reset by the waiter.
    if (!actionEvent_ || !actionDoneEvent_) throw karvelo::Error(SysErrorMessage(::GetLastError()));
    slots_.reserve(kSlotCount + 1);
    // INVALID_HANDLE_VALUE marks a free slot; every slot starts free before the worker first reads
    // the table.
    slots_.assign(kSlotCount, INVALID_HANDLE_VALUE);
    // Start comes last because Execute reads the events and the slot table at once.
    Start();
}

TChangeHandlerThread::~TChangeHandlerThread() {
    // The action is stored before the event is set so the woken worker reads actQuit; on quit the
    // worker returns without setting actionDoneEvent_.
    requestedAction_ = actQuit;
    ::SetEvent(actionEvent_.get());
    // The worker gets up to 30 seconds to return by itself, and only when a thread handle exists.
    if (Handle()) ::WaitForSingleObject(Handle(), kQuitWaitMs);
    // The slot table is the worker's until it has ended: only then are its
    // handles collected and closed, so it never waits on a closed handle.
    Terminate();
    WaitFor();
    // What ended the worker early is not lost with it.
    if (std::exception_ptr failure = FatalException()) ui::Application().HandleException(failure);
    // The remaining watch handles are gathered into wrappers that close them when this vector is
    // destroyed at the end of the destructor.
    std::vector<ui::UniqueChangeNotification> watches;
    for (HANDLE h : slots_)
        if (h != INVALID_HANDLE_VALUE) watches.emplace_back(h);
    // A handle handed over but never taken by the worker is closed too.
    if (HANDLE p = pendingHandle_.exchange(INVALID_HANDLE_VALUE); p != INVALID_HANDLE_VALUE) watches.emplace_back(p);
    slots_.clear();
    // The events go last, once nothing can wait on them.
    actionEvent_.reset();
    actionDoneEvent_.reset();
}

// The done event is reset first so a late answer to an earlier timed-out request is not taken for
// this one. False means no answer within 2000 ms; the worker may still carry the action out later.
bool TChangeHandlerThread::request(Action action) {
    requestedAction_ = action;
    ::ResetEvent(actionDoneEvent_.get());
    ::SetEvent(actionEvent_.get());
    return ::WaitForSingleObject(actionDoneEvent_.get(), kRequestWaitMs) == WAIT_OBJECT_0;
}

bool TChangeHandlerThread::AddWatch(const std::string& path, DWORD filter, bool watchSubtree, int& slot) {
    if (path.empty()) return false;
    HANDLE h = ::FindFirstChangeNotificationA(path.c_str(), watchSubtree, filter);
    if (h == INVALID_HANDLE_VALUE) return false;
    // A handle still pending from an unconfirmed request was never taken by
    // the worker (it takes it with an exchange): it is ours again to close.
    if (HANDLE old = pendingHandle_.exchange(h); old != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(old);
    // On a timeout the handle stays in pendingHandle_, where the worker, the next AddWatch or the
    // destructor takes it.
    if (!request(actAdd)) return false;
    // The worker writes newSlotIndex_ before it sets the done event, so this read sees its answer.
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

// The wait list is rebuilt every turn: index 0 is the request event, then each live slot, and
// slotOf maps a wait index back to its slot. Example: slots 0 and 5 live give waitList {event, h0,
// h5} and slotOf {-1, 0, 5}, so WAIT_OBJECT_0 + 2 means slot 5.
void TChangeHandlerThread::Execute() {
    std::vector<HANDLE> waitList;
    std::vector<int> slotOf;
    auto freeSlot = [this](int slot) {
        ::FindCloseChangeNotification(slots_[slot]);
        slots_[slot] = INVALID_HANDLE_VALUE;
    };
    for (;;) {
        waitList.assign(1, actionEvent_.get());
        slotOf.assign(1, -1);
        for (int i = 0; i < kSlotCount; ++i) {
            if (slots_[i] == INVALID_HANDLE_VALUE) continue;
            waitList.push_back(slots_[i]);
            slotOf.push_back(i);
        }
        DWORD n = static_cast<DWORD>(waitList.size());
        DWORD r = ::WaitForMultipleObjects(n, waitList.data(), FALSE, INFINITE);
        // When several handles are signalled the wait reports the lowest index, so a pending
        // request goes before changes.
        if (r == WAIT_OBJECT_0) {
            switch (requestedAction_.load()) {
            case actAdd: {
                auto free = std::find(slots_.begin(), slots_.end(), INVALID_HANDLE_VALUE);
                if (free == slots_.end()) {
                    newSlotIndex_ = -1;
                    break;
                }
                HANDLE h = pendingHandle_.exchange(INVALID_HANDLE_VALUE);
                // Nothing pending means the caller took its handle back; the request is answered
                // with -1.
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
            case actQuit: return;
            default: break;
            }
            ::SetEvent(actionDoneEvent_.get());
        } else if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + n) {
            int slot = slotOf[r - WAIT_OBJECT_0];
            if (ownerWindow_) ::PostMessageA(ownerWindow_, changeMessage_, static_cast<WPARAM>(slot), 0);
            // FindNextChangeNotification re-arms the watch; when it fails the slot is freed, after
            // the owner has already been told of the change.
            if (!::FindNextChangeNotification(slots_[slot])) freeSlot(slot);
        } else if (r > WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + n) {
            freeSlot(slotOf[r - WAIT_ABANDONED_0]);
        }
    }
}

}  // namespace shellpicker
