// Start-up benchmark: time from process creation to the first painted frame, for
// Setup.exe, a minimal window program and any peers (another installer of the same
// pages), taking turns in the same run; prints the medians and their ratios to the
// minimal program, and the median of each round's own ratio (the programs of a round
// start one after the other, so a round's ratio is the least disturbed by other
// work on a shared machine). Every program shows a "Next >" push button; the frame counts as
// painted once the window and that button are visible and neither has anything
// left to paint (empty update regions). The order of the programs turns by one
// each round.
//   startup_bench <Setup.exe> <minimal.exe> [rounds] [peer.exe...]
#include "tests/win32/support/Bench.h"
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

BOOL CALLBACK FindNext(HWND h, LPARAM l) {
    char text[16] = "";
    ::GetWindowTextA(h, text, sizeof text);
    std::string caption(text);
    std::erase(caption, '&');  // "&Next >" underlines its access key
    if (caption == "Next >" && ::IsWindowVisible(h)) *reinterpret_cast<HWND*>(l) = h;
    return *reinterpret_cast<HWND*>(l) == nullptr;
}

HWND NextButton(HWND window) {
    HWND next = nullptr;
    ::EnumChildWindows(window, FindNext, reinterpret_cast<LPARAM>(&next));
    return next;
}

// The process's visible window with a "Next >" button: Setup also shows an empty application window,
// which owns the wizard and carries its taskbar entry.
BOOL CALLBACK FindVisible(HWND h, LPARAM l) {
    auto* f = reinterpret_cast<Found*>(l);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == f->pid && ::IsWindowVisible(h) && NextButton(h)) f->window = h;
    return f->window == nullptr;
}

bool Painted(HWND window) {
    HWND next = NextButton(window);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <Setup.exe> <minimal.exe> [rounds] [peer.exe...]\n");
        return 2;
    }
    int rounds = argc > 3 ? std::atoi(argv[3]) : 11;
    std::vector<std::string> programs{argv[1], argv[2]};
    for (int i = 4; i < argc; ++i) programs.push_back(argv[i]);
    for (const auto& p : programs) StartOnce(p);  // warm the file cache for all
    std::vector<std::vector<double>> times(programs.size());
    // Each round starts with the next program: where a program stands in a round
    // changes its time (the first of a round is the slower), so each stands first
    // as often as the others.
    const size_t n = programs.size();
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < n; ++k) {
            const size_t p = (static_cast<size_t>(r) + k) % n;
            times[p].push_back(StartOnce(programs[p]));
        }
    const double minimal = bench::median(times[1]);
    std::printf(
        "first frame, medians of %d rounds (min-max), ratio to the minimal window program, median of the"
        " rounds' ratios:\n",
        rounds);
    for (size_t p = 0; p < programs.size(); ++p) {
        auto [lo, hi] = std::minmax_element(times[p].begin(), times[p].end());
        const double m = bench::median(times[p]);
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r)
            ratios.push_back(times[p][static_cast<size_t>(r)] / times[1][static_cast<size_t>(r)]);
        std::printf("  %-50s %7.1f ms (%6.1f-%6.1f)  %.2fx  %.2fx\n", programs[p].c_str(), m, *lo, *hi, m / minimal,
                    bench::median(ratios));
    }
    return 0;
}
