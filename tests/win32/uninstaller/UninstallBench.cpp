// Benchmark, run by hand: the whole uninstaller (window, timer, removal of a 1,000-entry
// log of real files) against its pauses alone, slept in the same run.
//   uninstall_bench.exe [rounds]
#include "tests/win32/engine/win32_test_support.h"
#include "tests/win32/support/Bench.h"
#include "uninstaller/UninstallLog.h"
#include "uninstaller/Uninstaller.h"
#include "uninstaller/win32/UninstallWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>

using namespace uninstall;
using bench::median;
using bench::now;

namespace {

constexpr int kEntries = 1000;

// The real platform, with the log in our folder and no one to answer message boxes.
class BenchPlatform : public Win32UninstallPlatform {
public:
    explicit BenchPlatform(std::string folder) : folder_(std::move(folder)) {}
    std::string exeFolder() override { return folder_; }
    Answer confirm(const std::string&, const std::string&) override { return Answer::Yes; }
    void inform(const std::string& text) override { std::fprintf(stderr, "inform: %s\n", text.c_str()); }
    void alert(const std::string&, const std::string&) override { closingMessage_ = now(); }
    bool claimMutex(const std::string&) override { return false; }
    void pause(unsigned ms) override {
        double start = now();
        if (pauses_++ > 0) worked_ += start - lastEnd_;
        Win32UninstallPlatform::pause(ms);
        lastEnd_ = now();
        paused_ += lastEnd_ - start;
    }
    // Seconds spent in pauses, and working between the first and the last pause.
    double paused() const { return paused_; }
    double worked() const { return worked_; }
    double closingMessage() const { return closingMessage_; }

private:
    std::string folder_;
    int pauses_ = 0;
    double lastEnd_ = 0, paused_ = 0, worked_ = 0, closingMessage_ = 0;
};

// A log shaped like setup's, scaled to 1,000 entries: files, the log itself, the three
// work folders and the install folder. Returns the number of each pause.
struct Pauses {
    int files = 0, setupFolders = 0;
};

Pauses makeInstall(const std::string& folder) {
    Pauses pauses;
    std::ofstream log(folder + "Uninstall.txt", std::ios::binary);
    log << kLogTitle << "\r\n";
    for (int i = 0; i < kEntries - 5; ++i) {
        std::string path = folder + "file" + std::to_string(i) + ".dat";
        std::ofstream(path, std::ios::binary) << "payload " << i;
        log << path << "\r\n";
        ++pauses.files;
    }
    log << folder << "Uninstall.txt\r\n";
    ++pauses.files;
    for (const char* dir : {"Data", "OutputVideo", "OutputPicture"}) {
        ::CreateDirectoryA((folder + dir).c_str(), nullptr);
        log << "<DIR>" << folder << dir << "\r\n";
    }
    log << "<SDIR>" << folder << "\r\n";
    ++pauses.setupFolders;
    return pauses;
}

// From showing the window to the closing message.
double timeUninstall(const std::string& folder, double& paused, double& worked) {
    BenchPlatform platform(folder);
    UninstallWindow window(::GetModuleHandleA(nullptr), platform);
    if (!window.create()) throw std::runtime_error("the uninstaller refused to start");
    double start = now();
    window.show();
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    paused = platform.paused();
    worked = platform.worked();
    // The run ends with its closing message; taking the window down afterwards is the
    // display's business (without a window manager Wine waits for it up to 2 s).
    return platform.closingMessage() - start;
}

// The same pauses, slept one after another: the timer's second, the pause before the
// registry, one per setup folder and one per file.
double timePauses(const Pauses& p) {
    double start = now();
    ::Sleep(1000);
    ::Sleep(kPauseBeforeRegistry);
    for (int i = 0; i < p.setupFolders; ++i) ::Sleep(kPauseBeforeSetupFolder);
    for (int i = 0; i < p.files; ++i) ::Sleep(kPauseAfterFile);
    return now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        std::vector<double> runs, pauses, inPauses, working;
        Pauses count;
        for (int r = 0; r < rounds; ++r) {
            setup::testing::TempFolder temp("kvunin-bench");
            std::string folder = temp.path() + "\\";
            count = makeInstall(folder);
            double paused = 0, worked = 0;
            runs.push_back(timeUninstall(folder, paused, worked));
            inPauses.push_back(paused);
            working.push_back(worked);
            if (setup::testing::fileExists(folder + "file0.dat")) throw std::runtime_error("nothing was removed");
            pauses.push_back(timePauses(count));
        }
        const double nominal = 1.0 + (kPauseBeforeRegistry + count.setupFolders * kPauseBeforeSetupFolder +
                                      count.files * kPauseAfterFile) /
                                         1000.0;
        const double run = median(runs), slept = median(pauses);
        std::printf("%d entries, %d rounds (medians): uninstall %.3f s, pauses alone %.3f s (nominal %.3f s)\n",
                    kEntries, rounds, run, slept, nominal);
        std::printf("inside the run: %.3f s in pauses, %.3f s of work between them (%.2f ms per entry)\n",
                    median(inPauses), median(working), median(working) * 1000.0 / kEntries);
        std::printf("ratio %.3f (%+.1f %%)\n", run / slept, (run / slept - 1.0) * 100.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "uninstall_bench: %s\n", e.what());
        return 1;
    }
}
