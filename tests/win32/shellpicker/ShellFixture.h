// What the shell tests share: fresh folder trees on disk, ID lists of their paths,
// a message loop that runs until a condition holds.
#pragma once

#include "shellpicker/UPTShellUtils.h"
#include "tests/win32/support/TestFiles.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace shellpicker::test {

using karvelo::testing::pathExists;
using karvelo::testing::removeTree;
using karvelo::testing::TempFolder;

inline UniqueIdList parse(const std::string& path) {
    UniqueIdList l;
    HRESULT hr = PathToIdList(path, l);
    if (FAILED(hr)) throw std::runtime_error("cannot parse " + path);
    return l;
}

// Runs the message loop until `done` holds or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG m;
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

}  // namespace shellpicker::test
