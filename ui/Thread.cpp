/*
 * Runs a TThread's Execute on a new Win32 thread: Start creates it once, ThreadProc keeps whatever
 * escapes Execute, and the destructor raises the stop flag and then waits.
 */
#include "ui/Thread.h"

#include "common/error.h"

namespace ui {

TThread::~TThread() {
    Terminate();
    WaitFor();
}

void TThread::Start() {
    if (handle_) throw karvelo::Error("thread already started");
    handle_.reset(::CreateThread(nullptr, 0, ThreadProc, this, 0, &id_));
    if (!handle_) throw karvelo::Error("Cannot create thread");
}

void TThread::WaitFor() {
    if (handle_) ::WaitForSingleObject(handle_.get(), INFINITE);
}

DWORD WINAPI TThread::ThreadProc(void* p) noexcept {
    auto* self = static_cast<TThread*>(p);
    try {
        self->Execute();
    } catch (...) {
        self->fatal_ = std::current_exception();
    }
    return 0;
}

}  // namespace ui
