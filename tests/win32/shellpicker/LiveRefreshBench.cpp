// Live refresh under a burst: a shell tree watching the fixture drive W:
// (with-drive.sh fixture maps it) while another thread creates N folders in
// its root as fast as it can. Reports how many Refresh runs followed (target:
// one) and the time from the last change to the refreshed tree, against the
// configured delay and against one Refresh of the same tree run directly.
//   with-drive.sh fixture scripts/wine-run.sh build/win32 shellpicker_live_bench.exe [folders] [rounds]
#include "shellpicker/UPTShellControls.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace shellpicker;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void pumpFor(const std::function<bool()>& done, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && Clock::now() < end) {
        ui::Application().ProcessMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void clear(const std::string& root) {
    WIN32_FIND_DATAA fd;
    ui::UniqueFind f(::FindFirstFileA((root + "*").c_str(), &fd));
    if (!f) return;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") ::RemoveDirectoryA((root + n).c_str());
    } while (::FindNextFileA(f.get(), &fd));
}

struct Round {
    int refreshes;
    double latency;  // last change to the end of the Refresh that showed it
    double direct;   // one Refresh of the full tree, run directly
};

Round runRound(const std::string& root, int folders, bool focused) {
    clear(root);
    ui::Form form;
    form.Create({.Caption = "Live refresh bench", .Left = 20, .Top = 20, .ClientWidth = 300, .ClientHeight = 400});
    form.Show();
    TPTShellTree tree;
    tree.Create(form.Handle(), {4, 4, 290, 390});
    tree.BaseFolder().SetPath(root);
    int refreshes = 0;
    Clock::time_point refreshed{};
    tree.OnFillStart = [&](TPTCustomShellTree*) { ++refreshes; };
    tree.OnFillComplete = [&](TPTCustomShellTree*) { refreshed = Clock::now(); };
    if (focused)
        tree.SetFocus();
    else
        ::SetFocus(nullptr);

    Clock::time_point lastChange;
    std::thread burst([&] {
        for (int i = 0; i < folders; ++i) ::CreateDirectoryA((root + "f" + std::to_string(10000 + i)).c_str(), nullptr);
        lastChange = Clock::now();
    });
    refreshes = 0;
    pumpFor([&] { return tree.RootNode()->Count() == folders; }, 120000);
    burst.join();
    // Wait out two more delays: a second Refresh would show here.
    pumpFor([] { return false; },
            2 * static_cast<int>(focused ? kRefreshDelayFocusedMs : kRefreshDelayUnfocusedMs) + 500);
    Round r{refreshes, ms(refreshed - lastChange), 0};
    auto start = Clock::now();
    tree.Refresh();
    r.direct = ms(Clock::now() - start);
    if (tree.RootNode()->Count() != folders)
        std::fprintf(stderr, "tree shows %d of %d\n", tree.RootNode()->Count(), folders);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const char* drive = std::getenv("KARVELO_FIXTURE_DRIVE");
    if (!drive) {
        std::fprintf(stderr, "run through with-drive.sh fixture\n");
        return 2;
    }
    int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    ShellControlsUnit unit;
    ui::Application().Initialize();
    std::string root = std::string(drive) + "\\";
    for (bool focused : {true, false}) {
        std::vector<Round> all;
        for (int i = 0; i < rounds; ++i) all.push_back(runRound(root, folders, focused));
        std::sort(all.begin(), all.end(), [](const Round& a, const Round& b) { return a.latency < b.latency; });
        const Round& med = all[all.size() / 2];
        int maxRefreshes = 0;
        for (auto& r : all) maxRefreshes = std::max(maxRefreshes, r.refreshes);
        double delay = focused ? kRefreshDelayFocusedMs : kRefreshDelayUnfocusedMs;
        std::printf(
            "%s: %d folders, %d rounds; Refresh runs per burst: max %d; last change to refreshed tree "
            "(median) %.0f ms against the %.0f ms delay, ratio %.2fx; one direct Refresh %.0f ms\n",
            focused ? "focused" : "unfocused", folders, rounds, maxRefreshes, med.latency, delay, med.latency / delay,
            med.direct);
    }
    clear(root);
    return 0;
}
