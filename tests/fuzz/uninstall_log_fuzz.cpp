// The uninstaller reads "Uninstall.txt", which anyone may have written.
#include "FuzzCheck.h"
#include "uninstaller/UninstallLog.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = uninstall::splitLines(text);
    uninstall::hasLogTitle(lines);
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        const uninstall::LogEntry entry = uninstall::classifyEntry(line);
        if (entry.kind == uninstall::EntryKind::Invalid) continue;
        // Whatever is acted on passed the strict check, and a folder's climb stays
        // on the path as written, shorter each step.
        FUZZ_CHECK(uninstall::isPlainAbsolutePath(entry.path, entry.kind != uninstall::EntryKind::File));
        if (entry.kind != uninstall::EntryKind::SetupFolder) continue;
        const auto climb = uninstall::folderClimb(entry.path);
        FUZZ_CHECK(!climb.empty() && climb.front() == entry.path);
        for (std::size_t i = 1; i < climb.size(); ++i)
            FUZZ_CHECK(climb[i].size() < climb[i - 1].size() && entry.path.starts_with(climb[i]));
    }
    return 0;
}
