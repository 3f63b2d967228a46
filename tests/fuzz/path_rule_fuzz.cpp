// What a person types as a folder, or a log names, through the path rule.
#include "FuzzCheck.h"
#include "common/path_rule.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the room the installation needs below the folder.
    const std::size_t reserve = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string normal = karvelo::normalizePath(text);
    FUZZ_CHECK(karvelo::normalizePath(normal) == normal);

    const karvelo::CleanPath absolute = karvelo::cleanAbsoluteFolder(
        text, [](const std::string&) { return true; }, reserve);
    if (absolute.usable()) {
        FUZZ_CHECK(karvelo::normalizePath(absolute.path) == absolute.path);
        FUZZ_CHECK(absolute.path.size() + 1 + reserve < karvelo::MaxPath);
        // What setup writes below a usable folder passes the uninstaller's check.
        const std::string below = absolute.path + (absolute.path.back() == '\\' ? "" : "\\") + "Karvelo";
        if (below.size() + 1 < karvelo::MaxPath) {
            FUZZ_CHECK(karvelo::isCleanAbsolutePath(below, false));
            FUZZ_CHECK(karvelo::isCleanAbsolutePath(below + "\\", true));
        }
    } else {
        FUZZ_CHECK(absolute.path.empty());
    }

    const karvelo::CleanPath relative = karvelo::cleanRelativeFolder(text, 40, reserve);
    if (relative.usable()) {
        const std::string base = "C:\\Users\\someone\\Start Menu\\Programs";
        FUZZ_CHECK(karvelo::isCleanAbsolutePath(base + "\\" + relative.path + "\\", true));
    }

    for (bool folder : {false, true})
        if (karvelo::isCleanAbsolutePath(text, folder)) {
            std::string body = text;
            if (folder && body.back() == '\\') body.pop_back();
            FUZZ_CHECK(karvelo::normalizePath(body) == body);
            FUZZ_CHECK(text.size() < karvelo::MaxPath);
        }
    return 0;
}
