/*
 * Starts another program as a child process, keeps its process handle, and ends it on destruction
 * if it is still running. Suspend walks a toolhelp snapshot of all threads and suspends or resumes
 * the ones owned by that process. The window finders enumerate top-level windows and stop at the
 * first visible match owned by the process. WaitForTopWindowOf and WaitForMessageBoxOf repeat that
 * search through WaitFor until it succeeds or times out.
 */
#include "tests/win32/support/ChildProcess.h"

#include <tlhelp32.h>

#include <stdexcept>

namespace guitest {
namespace {

// Search state passed through the LPARAM of EnumWindows; found stays null when no window matches.
struct TopOf {
    DWORD pid;
    const char* cls;
    const char* title;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration, so the first window in EnumWindows order that matches
// wins.
BOOL CALLBACK matchTopOf(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<TopOf*>(l);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != s->pid || !::IsWindowVisible(h)) return TRUE;
    if (s->cls && ClassName(h) != s->cls) return TRUE;
    if (s->title && Text(h) != s->title) return TRUE;
    s->found = h;
    return FALSE;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::string& arguments, const std::string& folder) {
    // The program path is quoted so that a path with spaces stays one argument. CreateProcessA may
    // write into the command line, hence the writable buffer from a local string.
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        throw std::runtime_error("cannot start " + exe + ": error " + std::to_string(::GetLastError()));
    // Only the process handle is kept; the thread handle is not needed and is closed at once.
    process_.reset(pi.hProcess);
    ::CloseHandle(pi.hThread);
    id_ = pi.dwProcessId;
}

ChildProcess::~ChildProcess() {
    // A program still running is killed with exit code 99, and the wait for it is capped at
    // kTimeout.
    if (Running()) {
        ::TerminateProcess(process_.get(), 99);
        ::WaitForSingleObject(process_.get(), static_cast<DWORD>(kTimeout.count()));
    }
}

void ChildProcess::Suspend(bool on) {
    ui::UniqueFile threads(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!threads) throw std::runtime_error("cannot list threads: error " + std::to_string(::GetLastError()));
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    for (BOOL more = ::Thread32First(threads.get(), &t); more; more = ::Thread32Next(threads.get(), &t)) {
        // The snapshot holds the threads of every process, so only this program's threads are
        // kept.
        if (t.th32OwnerProcessID != id_) continue;
        ui::UniqueKernelHandle thread(::OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.th32ThreadID));
        // A thread that cannot be opened is skipped without an error.
        if (thread) on ? ::SuspendThread(thread.get()) : ::ResumeThread(thread.get());
    }
}

bool ChildProcess::Running() const { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

long ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // Both a time-out and a failed wait give -1.
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return static_cast<long>(code);
}

HWND FindTopWindowOf(DWORD processId, const char* className, const char* title) {
    TopOf s{processId, className, title};
    ::EnumWindows(matchTopOf, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitForTopWindowOf(DWORD processId, const char* className, const char* title, std::chrono::milliseconds timeout) {
    HWND h = nullptr;
    WaitFor([&] { return (h = FindTopWindowOf(processId, className, title)) != nullptr; }, timeout);
    return h;
}

MessageBoxSeen WaitForMessageBoxOf(DWORD processId, std::chrono::milliseconds timeout) {
    MessageBoxSeen seen;
    // "#32770" is the window class of dialog boxes, which message boxes use.
    seen.Handle = WaitForTopWindowOf(processId, "#32770", nullptr, timeout);
    if (!seen.Handle) return seen;
    seen.Caption = Text(seen.Handle);
    if (HWND msg = ::GetDlgItem(seen.Handle, 0xFFFF)) seen.Text = Text(msg);
    return seen;
}

}  // namespace guitest
