// Start-up benchmark: time from process creation to the first painted frame, for
// Setup.exe and for a minimal window program, alternating in the same run; prints
// the medians and their ratio. Both programs show a "Next >" push button; the frame
// counts as painted once the window and that button are visible and neither has
// anything left to paint (empty update regions).
//   startup_bench <Setup.exe> <minimal.exe> [rounds]
#include "ui/UniqueHandle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Found {
    DWORD pid;
    HWND window;
};

BOOL CALLBACK FindVisible(HWND h, LPARAM l) {
    auto* f = reinterpret_cast<Found*>(l);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == f->pid && ::IsWindowVisible(h)) f->window = h;
    return f->window == nullptr;
}

BOOL CALLBACK FindNext(HWND h, LPARAM l) {
    char text[16] = "";
    ::GetWindowTextA(h, text, sizeof text);
    if (std::string(text) == "Next >" && ::IsWindowVisible(h)) *reinterpret_cast<HWND*>(l) = h;
    return *reinterpret_cast<HWND*>(l) == nullptr;
}

bool Painted(HWND window) {
    HWND next = nullptr;
    ::EnumChildWindows(window, FindNext, reinterpret_cast<LPARAM>(&next));
    return next && !::GetUpdateRect(window, nullptr, FALSE) && !::GetUpdateRect(next, nullptr, FALSE);
}

// Milliseconds from CreateProcess until the first frame is on the screen.
double StartOnce(const std::string& exe) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + exe + "\"";
    auto t0 = std::chrono::steady_clock::now();
    if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start %s\n", exe.c_str());
        std::exit(2);
    }
    ui::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    Found f{pi.dwProcessId, nullptr};
    double ms = -1;
    for (int i = 0; i < 30000 && ms < 0; ++i) {
        if (!f.window) ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
        if (f.window && Painted(f.window))
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        else
            ::Sleep(1);
    }
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, 10000);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <Setup.exe> <minimal.exe> [rounds]\n");
        return 2;
    }
    int rounds = argc > 3 ? std::atoi(argv[3]) : 11;
    StartOnce(argv[1]);  // warm the file cache for both
    StartOnce(argv[2]);
    std::vector<double> setup, minimal;
    for (int i = 0; i < rounds; ++i) {
        setup.push_back(StartOnce(argv[1]));
        minimal.push_back(StartOnce(argv[2]));
    }
    double s = Median(setup), m = Median(minimal);
    std::printf("first frame, median of %d: Setup.exe %.1f ms, minimal window %.1f ms, ratio %.2f\n", rounds, s, m,
                s / m);
    return 0;
}
