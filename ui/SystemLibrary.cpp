#include "ui/SystemLibrary.h"

#include <cstring>

namespace ui {
namespace {

// Present from Windows 8 on, and on Windows 7 with the loader update: taken by
// name so that the programs still start where it is missing.
FARPROC kernelEntry(const char* name) noexcept { return ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name); }

// The search flags (LOAD_LIBRARY_SEARCH_*) arrived together with AddDllDirectory.
bool hasSearchFlags() noexcept { return kernelEntry("AddDllDirectory") != nullptr; }

// A path, even a relative one, could lead out of the system folder.
bool isBareName(const char* name) noexcept { return name && *name && !std::strpbrk(name, "\\/:"); }

// Whether the module's file lies in the system folder (a 32-bit program on
// 64-bit Windows sees its system libraries in the WOW64 folder).
bool inSystemFolder(HMODULE module) noexcept {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    char* name = std::strrchr(path, '\\');
    if (!name) return false;
    *name = '\0';
    char folder[MAX_PATH];
    for (auto get : {::GetSystemDirectoryA, ::GetSystemWow64DirectoryA}) {
        const UINT m = get(folder, MAX_PATH);
        if (m > 0 && m < MAX_PATH && ::lstrcmpiA(path, folder) == 0) return true;
    }
    return false;
}

UniqueLibrary refuse() noexcept {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return UniqueLibrary();
}

}  // namespace

void RestrictDllSearchToSystem() noexcept {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
            reinterpret_cast<void*>(kernelEntry("SetDefaultDllDirectories"))))
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Where the above is missing this at least takes the current folder out.
    ::SetDllDirectoryA("");
    // The system's own libraries load these later by bare name (the common
    // controls their theme, the theme the desktop composition), and a search
    // that does not follow the restriction above would take them from the
    // program's folder. Loaded now from the system folder, such a load finds
    // them in memory. Kept for the life of the process.
    for (const char* name : {"uxtheme.dll", "dwmapi.dll"}) LoadSystemLibrary(name).release();
}

std::string SystemLibraryPath(const char* name) {
    if (!isBareName(name)) return {};
    char folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) return {};
    std::string path(folder, n);
    if (path.back() != '\\') path += '\\';
    return path + name;
}

UniqueLibrary LoadSystemLibrary(const char* name) noexcept {
    if (!hasSearchFlags()) return LoadSystemLibraryByPath(name);
    if (!isBareName(name)) return refuse();
    UniqueLibrary library(::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    // A library of this name already in memory is handed back whatever folder
    // it came from (Wine's user32 pulls version.dll in before the program
    // starts): then the system folder's own is loaded by its full path.
    if (library && !inSystemFolder(library.get())) return LoadSystemLibraryByPath(name);
    return library;
}

UniqueLibrary LoadSystemLibraryByPath(const char* name) noexcept {
    try {
        const std::string path = SystemLibraryPath(name);
        if (path.empty()) return refuse();
        UniqueLibrary library(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (library && !inSystemFolder(library.get())) return refuse();
        return library;
    } catch (...) {  // no memory for the path
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return UniqueLibrary();
    }
}

}  // namespace ui
