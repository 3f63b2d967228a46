// A worker thread: derive, override Execute, Start. Execute must poll
// Terminated() and must never touch a window object: it only posts messages.
// A derived class stops the thread in its own destructor (Terminate; WaitFor)
// since the base destructor runs after the derived part is gone.
#pragma once

#include "ui/UniqueHandle.h"

#include <atomic>
#include <exception>

namespace ui {

class TThread {
public:
    TThread() = default;
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    void Terminate() noexcept { terminated_ = true; }
    bool Terminated() const noexcept { return terminated_; }
    // Waits for the end of Execute; returns at once when never started.
    void WaitFor();
    HANDLE Handle() const noexcept { return handle_.get(); }
    DWORD ThreadID() const noexcept { return id_; }
    // What escaped Execute, if anything.
    std::exception_ptr FatalException() const noexcept { return fatal_; }

protected:
    virtual void Execute() = 0;

private:
    static DWORD WINAPI ThreadProc(void* self) noexcept;
    UniqueKernelHandle handle_;
    DWORD id_ = 0;
    std::atomic<bool> terminated_{false};
    std::exception_ptr fatal_;
};

}  // namespace ui
