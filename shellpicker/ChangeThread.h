// The worker of live refresh: watches folders for changes and tells a window.
#pragma once

#include "ui/Thread.h"
#include "ui/UniqueHandle.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

namespace shellpicker {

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

}  // namespace shellpicker
