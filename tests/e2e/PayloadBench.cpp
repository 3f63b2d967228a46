// Large-payload benchmark, run by hand: the setup engine checks and extracts the payload of a
// Setup program (mapped as an image, as Windows maps the program it runs) with the
// Win32 platform, against CopyFileA of the same bytes, in the same run. A thread
// samples this process's private bytes all the while; the 18 ms pauses are left out.
//   payload_bench <Setup program> [rounds]
#include "setup/engine/forwarding_setup_platform.h"
#include "setup/engine/install_state.h"
#include "setup/engine/payload.h"
#include "setup/engine/uninstall_log.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "setup/payload/payload_manifest.h"
#include "tests/win32/engine/win32_test_support.h"
#include "tests/win32/support/Bench.h"
#include "ui/UniqueHandle.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace setup;
using namespace setup::testing;
using bench::median;
using bench::now;

namespace {

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX c{};
    c.cb = sizeof c;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c), sizeof c);
    return c.PagefileUsage;  // the commit charge: private bytes (Wine leaves PrivateUsage at 0)
}

// The highest private bytes seen while it runs, sampled every millisecond.
class PrivateBytesPeak {
public:
    // The thread starts in the constructor, so placing the object right before the timed code
    // scopes the peak to that code.
    PrivateBytesPeak() : thread_(::CreateThread(nullptr, 0, Sample, this, 0, nullptr)) {
        if (!thread_) throw std::runtime_error("cannot start the sampling thread");
    }
    ~PrivateBytesPeak() { stop(); }
    // The flag is set, then the thread is joined before peak_ is read. A second call, such as from
    // the destructor, skips the wait because the handle is already reset.
    size_t stop() {
        stop_ = true;
        if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
        return peak_;
    }

private:
    static DWORD WINAPI Sample(void* p) {
        auto* self = static_cast<PrivateBytesPeak*>(p);
        // The do-while takes at least one sample, so stop() never reports 0 even if it is called
        // at once.
        do {
            self->peak_ = std::max<size_t>(self->peak_, privateBytes());
            ::Sleep(1);
        } while (!self->stop_);
        return 0;
    }
    std::atomic<bool> stop_{false};
    std::atomic<size_t> peak_{0};
    ui::UniqueKernelHandle thread_;
};

std::string makeFolder(const char* name) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps concurrent runs apart; CreateDirectoryA fails if the folder
    // already exists.
    std::string path = std::string(temp) + name + "-" + std::to_string(::GetCurrentProcessId());
    if (!::CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot create " + path);
    // The trailing backslash lets manifest names be appended directly.
    return path + "\\";
}

void emptyFolder(const std::string& folder, const PayloadManifest& manifest) {
    // DeleteFileA results are ignored, so a name that is absent, as in the first round, does no
    // harm.
    for (const std::string& name : manifest) ::DeleteFileA((folder + name).c_str());
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 2) {
        std::fprintf(stderr, "usage: payload_bench <Setup program> [rounds]\n");
        return 2;
    }
    // atoi returns 0 for text that is not a number, which is then raised to 1; without the
    // argument there are 3 rounds.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // DONT_RESOLVE_DLL_REFERENCES maps the program without loading its imports or calling its
    // entry point, leaving its resources readable.
    HMODULE program = ::LoadLibraryExA(argv[1], nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!program)
        throw std::runtime_error(std::string("cannot map ") + argv[1] + ", error " + std::to_string(::GetLastError()));
    const PayloadManifest& manifest = productManifest();
    Win32SetupPlatform real("payload_bench", program);
    NoPause platform(real);
    NoProgress progress;
    const std::string extracted = makeFolder("karvelo-payload-extract"), copied = makeFolder("karvelo-payload-copy");

    double bytes = 0;
    // Payload resources are numbered 1 through the manifest size; the total only feeds the printed
    // megabytes.
    for (int i = 1; i <= static_cast<int>(manifest.size()); ++i)
        bytes += static_cast<double>(real.readPayload(payloadResourceName(i), payloadResourceType(i)).size());

    std::vector<double> extractTimes, checkTimes, copyTimes;
    // before is sampled once, ahead of every round.
    size_t before = privateBytes(), extractPeak = 0, copyPeak = 0;
    InstallState state;
    state.installFolder = extracted;
    std::optional<SetupError> failure;
    for (int round = 0; round < rounds; ++round) {
        emptyFolder(extracted, manifest);
        emptyFolder(copied, manifest);
        UninstallLog log;
        // The sampler starts before the timer, so its peak covers both the check and the
        // extraction.
        PrivateBytesPeak extractSampler;
        double start = now();
        if (!payloadIntact(manifest, platform)) throw std::runtime_error("payload checksum mismatch");
        checkTimes.push_back(now() - start);
        // Extraction time is taken from the same start as the check, so it includes the check; the
        // printout labels it "check + extractPayload".
        if (!extractPayload(state, manifest, progress, platform, log, &failure)) throw *failure;
        extractTimes.push_back(now() - start);
        // Stopping this sampler first keeps the copy's peak apart from the extraction's.
        extractPeak = std::max(extractPeak, extractSampler.stop());

        PrivateBytesPeak copySampler;
        start = now();
        // The source is the extracted folder, so CopyFileA moves the same files that extraction
        // just wrote.
        for (const std::string& name : manifest)
            if (!::CopyFileA((extracted + name).c_str(), (copied + name).c_str(), FALSE))
                throw std::runtime_error("CopyFileA failed for " + name);
        copyTimes.push_back(now() - start);
        copyPeak = std::max(copyPeak, copySampler.stop());
    }
    emptyFolder(extracted, manifest);
    emptyFolder(copied, manifest);
    ::RemoveDirectoryA(extracted.c_str());
    ::RemoveDirectoryA(copied.c_str());

    // The ratio is extract / copy, so extraction taking 0.5 s against a 0.25 s copy prints 2.00x.
    const double extract = median(extractTimes), check = median(checkTimes), copy = median(copyTimes);
    std::printf("payload %.0f MB in %zu files, medians of %d rounds\n", megabytes(bytes), manifest.size(), rounds);
    std::printf("check + extractPayload %9.1f ms (check %.1f ms)   CopyFileA %9.1f ms   ratio %.2fx\n", extract * 1000,
                check * 1000, copy * 1000, extract / copy);
    std::printf("private bytes: %.1f MB before, peak %.1f MB while extracting, %.1f MB while copying\n",
                megabytes(static_cast<double>(before)), megabytes(static_cast<double>(extractPeak)),
                megabytes(static_cast<double>(copyPeak)));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "payload_bench: %s\n", e.what());
    return 1;
}
