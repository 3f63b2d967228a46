#include "shellpicker/ShellUnit.h"

#include "ui/SystemLibrary.h"
#include "ui/UniqueHandle.h"
#include "common/error.h"

#include <wrl/client.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace shellpicker {

namespace {

// Process-wide facts of the unit, fetched on first need.
struct UnitState {
    OSVERSIONINFOA version{};
    Microsoft::WRL::ComPtr<IMalloc> malloc;
    UINT clipboardFormat = 0;
    std::vector<void (*)() noexcept> shutdown;
};

// version.dll is no known system library: loaded from the system folder at run
// time, and the version read from the system folder's comctl32.dll, so that
// nothing beside the program takes part.
ComctlVersionInfo readComctlVersion() {
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    ComctlVersionInfo v;
    const ui::UniqueLibrary versionDll = ui::LoadSystemLibrary("version.dll");
    if (!versionDll) return v;
    auto entry = [&](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(versionDll.get(), name)); };
    auto getSize = reinterpret_cast<SizeFn>(entry("GetFileVersionInfoSizeA"));
    auto getInfo = reinterpret_cast<InfoFn>(entry("GetFileVersionInfoA"));
    auto query = reinterpret_cast<QueryFn>(entry("VerQueryValueA"));
    const std::string comctl = ui::SystemLibraryPath("comctl32.dll");
    if (!getSize || !getInfo || !query || comctl.empty()) return v;
    DWORD dummy = 0;
    DWORD size = getSize(comctl.c_str(), &dummy);
    if (!size) return v;
    std::vector<char> buf(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (getInfo(comctl.c_str(), 0, size, buf.data()) &&
        query(buf.data(), "\\", reinterpret_cast<void**>(&info), &len) && info) {
        v.ms = info->dwFileVersionMS;
        v.ls = info->dwFileVersionLS;
    }
    return v;
}

UnitState& unit() {
    static UnitState s = [] {
        UnitState u;
        u.version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);  // 148
        ::GetVersionExA(&u.version);
        ::SHGetMalloc(&u.malloc);
        return u;
    }();
    return s;
}

class ShellMallocAllocator final : public core::IdListAllocator {
public:
    void* allocate(std::size_t size) override {
        void* p = ShellAllocator()->Alloc(static_cast<SIZE_T>(size));
        if (!p) throw std::bad_alloc();
        return p;
    }
    void release(void* p) noexcept override {
        if (p) ShellAllocator()->Free(p);
    }
};

}  // namespace

ShellControlsUnit::ShellControlsUnit() {
    unit();
    unit().clipboardFormat = ::RegisterClipboardFormatA("Shell IDList Array");
}

ShellControlsUnit::~ShellControlsUnit() {
    std::vector<void (*)() noexcept> cleanups = std::move(unit().shutdown);
    unit().shutdown.clear();
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
}

void AtShellUnitShutdown(void (*cleanup)() noexcept) {
    auto& list = unit().shutdown;
    if (std::find(list.begin(), list.end(), cleanup) == list.end()) list.push_back(cleanup);
}

UINT ShellControlsUnit::ClipboardFormat() noexcept { return unit().clipboardFormat; }

const OSVERSIONINFOA& OsVersion() { return unit().version; }
bool IsWindowsNT() { return unit().version.dwPlatformId == VER_PLATFORM_WIN32_NT; }
// Read when first asked (the first tree or image list), not at start: it maps the
// library's file twice, and a program's first window does not need it.
ComctlVersionInfo ComctlVersion() {
    static const ComctlVersionInfo v = readComctlVersion();
    return v;
}

IMalloc* ShellAllocator() {
    IMalloc* m = unit().malloc.Get();
    if (!m) throw karvelo::Error("SHGetMalloc failed");
    return m;
}

core::IdListAllocator& ShellIdListAllocator() {
    static ShellMallocAllocator a;
    return a;
}

}  // namespace shellpicker
