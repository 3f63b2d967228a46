// Benchmark, run by hand: the checksum check and extractPayload from this program's
// resources against CopyFileA of the same bytes, in the same run. The 18 ms pauses
// are left out; the check alone is shown too.
//   bench_extract.exe [rounds]
#include "setup/engine/install_state.h"
#include "setup/engine/payload.h"
#include "setup/engine/uninstall_log.h"
#include "setup/engine/win32/win32_setup_platform.h"
#include "tests/win32/support/Bench.h"
#include "win32_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

using namespace setup;
using namespace setup::testing;
using bench::median;
using bench::now;

namespace {}  // namespace

int main(int argc, char** argv) try {
    // Without an argument there are 7 rounds; "0", a negative number or text that atoi reads as 0
    // still gives 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const PayloadManifest manifest{"part1.bin", "part2.bin", "part3.bin", "part4.bin"};
    Win32SetupPlatform real;
    NoPause platform(real);
    NoProgress progress;
    TempFolder source("karvelo-bench-source"), extracted("karvelo-bench-extract"), copied("karvelo-bench-copy");

    // The same bytes as plain files, for the copy baseline.
    InstallState state;
    state.installFolder = source.path() + "\\";
    UninstallLog log;
    std::optional<SetupError> failure;
    // The first extraction goes to the source folder, so the copy baseline and the size count use
    // exactly the bytes the payload holds.
    if (!extractPayload(state, manifest, progress, platform, log, &failure)) throw *failure;
    double megabytes = 0;
    for (const std::string& name : manifest)
        megabytes += static_cast<double>(readFile(source.path() + "\\" + name).size());
    // Bytes are turned into mebibytes for the per-MB figure: four files of 2,621,440 bytes give
    // 10.0.
    megabytes /= 1024.0 * 1024.0;

    std::vector<double> extractTimes, checkTimes, copyTimes;
    // Every timed extraction after this goes to its own folder, apart from the source files.
    state.installFolder = extracted.path() + "\\";
    for (int round = 0; round < rounds; ++round) {
        // Deleting first makes each round create new files rather than overwrite ones left by the
        // round before.
        for (const std::string& name : manifest) {
            ::DeleteFileA((extracted.path() + "\\" + name).c_str());
            ::DeleteFileA((copied.path() + "\\" + name).c_str());
        }
        double start = now();
        if (!payloadIntact(manifest, platform)) throw std::runtime_error("payload checksum mismatch");
        // The extract time includes the checksum check, because both are measured from the same
        // start; the check is also kept on its own.
        const double checked = now();
        if (!extractPayload(state, manifest, progress, platform, log, &failure)) throw *failure;
        extractTimes.push_back(now() - start);
        checkTimes.push_back(checked - start);

        start = now();
        for (const std::string& name : manifest)
            if (!::CopyFileA((source.path() + "\\" + name).c_str(), (copied.path() + "\\" + name).c_str(), FALSE))
                throw std::runtime_error("CopyFileA failed");
        copyTimes.push_back(now() - start);
    }
    // Medians keep one slow round, such as a cold cache, from moving the result.
    const double extract = median(extractTimes), check = median(checkTimes), copy = median(copyTimes);
    std::printf("payload %.0f MB in %zu files, %d rounds (medians)\n", megabytes, manifest.size(), rounds);
    std::printf(
        "check + extractPayload: %.1f ms (check %.1f ms, %.2f ms/MB)\nCopyFileA:              %.1f ms\n"
        "ratio:                  %.2fx\n",
        extract * 1000, check * 1000, check * 1000 / megabytes, copy * 1000, extract / copy);
    return 0;
} catch (const std::exception& e) {
    // Any failure, such as a checksum mismatch or a failed copy, ends here with exit code 1.
    std::fprintf(stderr, "bench_extract: %s\n", e.what());
    return 1;
}
