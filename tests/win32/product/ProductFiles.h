// Where the product's built files are, seen from the test program (same build folder).
#pragma once

#include <windows.h>

#include <string>

namespace product_test {

inline std::string testFolder() {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

inline std::string productFile(const char* name) { return testFolder() + name; }

inline std::string artFile(const char* name) { return testFolder() + PRODUCT_ART_DIR + "\\" + name; }

}  // namespace product_test
