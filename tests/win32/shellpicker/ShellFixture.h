// A fresh folder tree on disk for shell tests, removed again afterwards.
#pragma once

#include "shellpicker/UPTShellUtils.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace shellpicker::test {

inline bool removeTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    ui::UniqueFind f(::FindFirstFileA((dir + "\\*").c_str(), &fd));
    if (f) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string p = dir + "\\" + name;
            ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(p);
            else
                ::DeleteFileA(p.c_str());
        } while (::FindNextFileA(f.get(), &fd));
    }
    f.reset();
    return ::RemoveDirectoryA(dir.c_str()) != 0;
}

class TempTree {
public:
    explicit TempTree(const std::string& tag) {
        char tmp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, tmp);
        root = std::string(tmp) + "kv_" + tag + "_" + std::to_string(::GetCurrentProcessId()) + "_" +
               std::to_string(::GetTickCount());
        removeTree(root);
        if (!::CreateDirectoryA(root.c_str(), nullptr)) throw std::runtime_error("cannot create " + root);
    }
    ~TempTree() { removeTree(root); }
    // Creates a folder below the root (parents first); returns its full path.
    std::string dir(const std::string& rel, DWORD attributes = 0) const {
        std::string p = root;
        size_t start = 0;
        while (start <= rel.size()) {
            size_t end = rel.find('\\', start);
            if (end == std::string::npos) end = rel.size();
            p += "\\" + rel.substr(start, end - start);
            ::CreateDirectoryA(p.c_str(), nullptr);
            start = end + 1;
        }
        if (attributes) ::SetFileAttributesA(p.c_str(), attributes);
        return p;
    }
    std::string file(const std::string& rel) const {
        std::string p = root + "\\" + rel;
        ui::UniqueFile f(::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        return p;
    }
    std::string path(const std::string& rel) const { return rel.empty() ? root : root + "\\" + rel; }
    std::string root;
};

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
