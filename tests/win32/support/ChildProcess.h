// A program a test starts as a process of its own, and its top-level windows.
#pragma once

#include "tests/win32/support/GuiDriver.h"

#include <string>

namespace guitest {

class ChildProcess {
public:
    // Starts the program with this command-line tail, in this working folder
    // (empty: ours). Throws when it cannot start.
    explicit ChildProcess(const std::string& exe, const std::string& arguments = "", const std::string& folder = "");
    // Ends the program if a test leaves it running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    DWORD Id() const { return id_; }
    bool Running() const;
    // Suspends (or resumes) every thread of the program, to look at its windows while
    // they cannot change. Meanwhile ask the window manager only (GetWindow,
    // GetWindowTextA, GetClassNameA): a message sent to its windows would wait.
    void Suspend(bool on = true);
    // The exit code, or -1 when it has not ended within the time-out.
    long WaitForExit(std::chrono::milliseconds timeout = kTimeout);

private:
    ui::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// Visible top-level window of one process by class and/or title (null = any).
HWND FindTopWindowOf(DWORD processId, const char* className, const char* title);
HWND WaitForTopWindowOf(DWORD processId, const char* className, const char* title,
                        std::chrono::milliseconds timeout = kTimeout);
// The visible message box of one process.
MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds timeout = kTimeout);

}  // namespace guitest
