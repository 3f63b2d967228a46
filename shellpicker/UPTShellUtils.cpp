/*
 * Shared shell helpers and process-wide state for the shell controls. One lazily built UnitState
 * holds the OS version, the shell allocator, the comctl32 file version, the registered clipboard
 * format, the revalidation depth and the netapi32 handle. ShellControlsUnit seeds the clipboard
 * format there and, when destroyed, frees the device-change handler, the Send To entries and the
 * netapi handle before it uninitialises OLE. On top of this sit several groups of helpers: ID-list
 * allocation, copying, comparison and binding through the shell allocator; path, display-name and
 * icon lookups; error text and string-resource loading; a locator that stores a folder either as
 * an ID list or as a CSIDL; and context-menu verb invocation.
 */
#include "shellpicker/UPTShellUtils.h"
#include "shellpicker/UPTShellStrings.h"
#include "ui/SystemLibrary.h"

#include <lm.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// __ImageBase, supplied by the linker, is the module's own base and serves as its HINSTANCE for
// LoadStr.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace shellpicker {

namespace {

// Keeps the low seven bits of a CSIDL, dropping the CSIDL_FLAG_ bits above them.
constexpr DWORD kCsidlMask = 0x7F;

// Process-wide facts of the unit, fetched on first need.
struct UnitState {
    OSVERSIONINFOA version{};
    ComPtr<IMalloc> malloc;
    ComctlVersionInfo comctl;
    bool overlaysFixed = false;
    // Depth counter read by RevalidateDrives; it is only ever adjusted through RevalidateNesting.
    int revalidateNesting = 0;
    // Stays 0 until a ShellControlsUnit has been constructed.
    UINT clipboardFormat = 0;
    ui::UniqueLibrary netapi;
    // netapi32 loading is attempted at most once until the unit's destructor clears this flag.
    bool netapiTried = false;
};

// version.dll is no known system library: loaded from the system folder at run
// time, and the version read from the system folder's comctl32.dll, so that
// nothing beside the program takes part.
ComctlVersionInfo readComctlVersion() {
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    // Any failure returns a zero version, which never passes the check in SysImageList.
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
    // A size of 0 means the file has no version resource.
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
    // Built once on first use; C++ static initialisation makes the first call thread-safe.
    static UnitState s = [] {
        UnitState u;
        u.version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);  // 148
        ::GetVersionExA(&u.version);
        ::SHGetMalloc(&u.malloc);
        u.comctl = readComctlVersion();
        return u;
    }();
    return s;
}

class ShellMallocAllocator final : public core::IdListAllocator {
public:
    void* allocate(std::size_t size) override {
        void* p = ShellAllocator()->Alloc(static_cast<SIZE_T>(size));
        // Throws instead of returning null, so core routines never see a null block.
        if (!p) throw std::bad_alloc();
        return p;
    }
    void release(void* p) noexcept override {
        if (p) ShellAllocator()->Free(p);
    }
};

// An allocator given by the caller, or the shell's.
class MallocAdapter final : public core::IdListAllocator {
public:
    // A null IMalloc selects the shell's allocator.
    explicit MallocAdapter(IMalloc* m) : m_(m ? m : ShellAllocator()) {}
    void* allocate(std::size_t size) override {
        void* p = m_->Alloc(static_cast<SIZE_T>(size));
        if (!p) throw std::bad_alloc();
        return p;
    }
    void release(void* p) noexcept override { if (p) m_->Free(p); }
private:
    IMalloc* m_;
};

std::string narrow(const wchar_t* w) {
    if (!w || !*w) return {};
    int n = ::WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
    // n counts the terminator. Example: L"ab" gives n 3 and a two-character string.
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring widen(const std::string& s, size_t maxChars) {
    // Passing an explicit length means no terminator is counted. The result is cut to maxChars
    // characters.
    int n = ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    if (n) ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), w.data(), n);
    if (w.size() > maxChars) w.resize(maxChars);
    return w;
}

LPITEMIDLIST specialFolderLocation(HWND owner, int csidl) {
    LPITEMIDLIST list = nullptr;
    // Returns null on failure; the caller owns the list.
    if (FAILED(::SHGetSpecialFolderLocation(owner, csidl & kCsidlMask, &list))) return nullptr;
    return list;
}

// The shell gives an icon the same index in each of its image lists (one per
// size), so the overlays go into every one of them: added to the small and large
// lists alone they would shift the shell's indexes there by two pictures.
void fixOverlays() {
    ui::UniqueLibrary shell32 = ui::LoadSystemLibrary("shell32.dll");
    if (!shell32) return;
    std::vector<HIMAGELIST> lists;
    auto add = [&lists](HIMAGELIST list) {
        if (list && std::find(lists.begin(), lists.end(), list) == lists.end()) lists.push_back(list);
    };
    // Index 0 asks for the small system list, index 1 for the large one.
    for (int size = 0; size < 2; ++size) {
        SHFILEINFOA sfi{};
        add(reinterpret_cast<HIMAGELIST>(::SHGetFileInfoA(
            "C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | (size == 0 ? SHGFI_SMALLICON : 0))));
    }
    // SHGetImageList: exported by ordinal only on older systems.
    static constexpr GUID kIImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
    using GetImageList = HRESULT(WINAPI*)(int, REFIID, void**);
    if (auto get = reinterpret_cast<GetImageList>(
            reinterpret_cast<void*>(::GetProcAddress(shell32.get(), MAKEINTRESOURCEA(727))))) {
        // Adds the lists from SHIL_LARGE up to index 4; add skips lists already collected.
        for (int which = SHIL_LARGE; which <= 4 /* SHIL_JUMBO */; ++which) {
            IUnknown* list = nullptr;
            if (SUCCEEDED(get(which, kIImageList, reinterpret_cast<void**>(&list))) && list) {
                add(reinterpret_cast<HIMAGELIST>(list));
                list->Release();  // the shell keeps the list alive
            }
        }
    }
    for (int res : {29, 30}) {
        for (HIMAGELIST list : lists) {
            int cx = 16, cy = 16;
            ::ImageList_GetIconSize(list, &cx, &cy);
            // Shared icons belong to the system; they are not destroyed here.
            HICON icon = static_cast<HICON>(
                ::LoadImageA(shell32.get(), MAKEINTRESOURCEA(res), IMAGE_ICON, cx, cy, LR_SHARED));
            int index = icon ? ::ImageList_AddIcon(list, icon) : -1;
            // Each icon is added at the list's own size. Resource 29 becomes overlay 1 and
            // resource 30 overlay 2.
            if (index >= 0) ::ImageList_SetOverlayImage(list, index, res == 29 ? 1 : 2);
        }
    }
}

}  // namespace

// ---- unit ----------------------------------------------------------------------

ShellControlsUnit::ShellControlsUnit() : ole_(::OleInitialize(nullptr)) {
    // unit() is called first so the state exists before the clipboard format is stored into it.
    unit();
    // Registering the same name always gives the same format id within a session.
    unit().clipboardFormat = ::RegisterClipboardFormatA("Shell IDList Array");
}

ShellControlsUnit::~ShellControlsUnit() {
    // Shell teardown runs before OLE is uninitialised.
    FreeDeviceChangeNotifier();
    FreeSendToEntries();
    unit().netapi.reset();
    unit().netapiTried = false;
    // Uninitialises only if OleInitialize succeeded; S_FALSE counts as success, keeping the calls
    // balanced.
    if (SUCCEEDED(ole_)) ::OleUninitialize();
}

UINT ShellControlsUnit::ClipboardFormat() noexcept { return unit().clipboardFormat; }

const OSVERSIONINFOA& OsVersion() { return unit().version; }
bool IsWindowsNT() { return unit().version.dwPlatformId == VER_PLATFORM_WIN32_NT; }
ComctlVersionInfo ComctlVersion() { return unit().comctl; }

IMalloc* ShellAllocator() {
    IMalloc* m = unit().malloc.Get();
    // Throws instead of handing out a null allocator.
    if (!m) throw std::runtime_error("SHGetMalloc failed");
    return m;
}

core::IdListAllocator& ShellIdListAllocator() {
    static ShellMallocAllocator a;
    return a;
}

// ---- failures ----------------------------------------------------------------------

std::string SysErrorMessage(DWORD code) {
    char* buf = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                               nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
    std::string s = n && buf ? std::string(buf, n) : std::string();
    if (buf) ::LocalFree(buf);
    // Trims trailing line breaks, spaces and periods: "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

namespace {
std::string oleErrorText(HRESULT hr) {
    // The HRESULT is tried as a system message code. Failing that, the string-table template is
    // formatted with the code into at most 63 characters.
    std::string s = SysErrorMessage(static_cast<DWORD>(hr));
    if (!s.empty()) return s;
    char buf[64];
    std::snprintf(buf, sizeof buf, LoadStr(IDS_PT_OLEERROR).c_str(), static_cast<unsigned>(hr));
    return buf;
}
}  // namespace

EOleSysError::EOleSysError(HRESULT hr) : std::runtime_error(oleErrorText(hr)), ErrorCode(hr) {}

void OleCheck(HRESULT hr) {
    if (FAILED(hr)) throw EOleSysError(hr);
}

std::string LoadStr(UINT id) {
    // With a zero buffer size LoadString hands out the resource text itself (UTF-16),
    // so go through the W form and convert.
    const wchar_t* w = nullptr;
    int n = ::LoadStringW(reinterpret_cast<HINSTANCE>(&__ImageBase), id, reinterpret_cast<LPWSTR>(&w), 0);
    if (n <= 0 || !w) return {};
    return narrow(std::wstring(w, static_cast<size_t>(n)).c_str());
}

HourGlass::HourGlass() noexcept : old_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
HourGlass::~HourGlass() { ::SetCursor(old_); }

// ---- ID lists --------------------------------------------------------------------------

LPITEMIDLIST AllocIdList(UINT size) { return static_cast<LPITEMIDLIST>(ShellIdListAllocator().allocate(size)); }
void FreeIdList(LPCITEMIDLIST list) noexcept {
    // A null list is ignored.
    if (list) ShellIdListAllocator().release(const_cast<LPITEMIDLIST>(list));
}
UINT IdListSize(LPCITEMIDLIST list) noexcept { return static_cast<UINT>(core::idListSize(bytes(list))); }
UINT IdListCount(LPCITEMIDLIST list) noexcept { return static_cast<UINT>(core::idListCount(bytes(list))); }

LPITEMIDLIST CopyIdList(IMalloc* allocator, LPCITEMIDLIST list) {
    MallocAdapter a(allocator);
    return pidl(core::copyIdList(a, bytes(list)));
}

LPITEMIDLIST ConcatIdLists(IMalloc* allocator, LPCITEMIDLIST first, LPCITEMIDLIST second) {
    MallocAdapter a(allocator);
    return pidl(core::concatIdLists(a, bytes(first), bytes(second)));
}

int CompareIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    // Two nulls, or two empty (desktop) lists, compare equal. If only one is null or empty, the
    // result is -1.
    if (!a || !b) return (!a && !b) ? 0 : -1;
    bool ea = a->mkid.cb == 0, eb = b->mkid.cb == 0;
    if (ea || eb) return (ea && eb) ? 0 : -1;
    ComPtr<IShellFolder> desktop;
    if (FAILED(DesktopFolder(desktop))) return kIncomparable;
    HRESULT hr = desktop->CompareIDs(0, a, b);
    if (FAILED(hr)) return kIncomparable;
    // The low 16 bits of the result are read as a signed value. Example: code 0xFFFF gives -1.
    return static_cast<short>(HRESULT_CODE(hr));
}

HRESULT DesktopFolder(ComPtr<IShellFolder>& folder) { return ::SHGetDesktopFolder(folder.ReleaseAndGetAddressOf()); }

HRESULT BindToFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder) {
    ComPtr<IShellFolder> desktop;
    HRESULT hr = DesktopFolder(desktop);
    if (FAILED(hr)) return hr;
    // Null or empty means the desktop itself, which needs no binding.
    if (!absolute || absolute->mkid.cb == 0) {
        folder = desktop;
        return hr;
    }
    return desktop->BindToObject(absolute, nullptr, IID_IShellFolder,
                                 reinterpret_cast<void**>(folder.ReleaseAndGetAddressOf()));
}

HRESULT BindToParent(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& parent, UniqueIdList& parentList,
                     UniqueIdList& lastItem) {
    UniqueIdList desktopPath;
    UINT n = IdListCount(absolute);
    // The desktop is replaced by its file-system folder's list, so there is always a last item to
    // split off.
    if (n == 0) {
        // The desktop itself: stand in its file-system folder.
        HRESULT hr = PathToIdList(SpecialFolderPath(nullptr, CSIDL_DESKTOP), desktopPath);
        if (FAILED(hr)) return hr;
        absolute = desktopPath.get();
        n = IdListCount(absolute);
    }
    // A single-item list has the desktop as parent and an empty parentList.
    if (n <= 1) {
        parentList.reset();
        lastItem.reset(CopyIdList(nullptr, absolute));
        return DesktopFolder(parent);
    }
    // Example: for n=3 the parent list is the first two items and the last item is the third.
    parentList.reset(pidl(core::copyIdListHead(ShellIdListAllocator(), bytes(absolute), n - 1)));
    lastItem.reset(pidl(core::copyIdListItem(ShellIdListAllocator(), bytes(absolute), n - 1)));
    return BindToFolder(parentList.get(), parent);
}

HRESULT PathToIdList(const std::string& path, UniqueIdList& list) {
    list.reset();
    ComPtr<IShellFolder> desktop;
    HRESULT hr = DesktopFolder(desktop);
    if (FAILED(hr)) return hr;
    std::wstring w = widen(path, MAX_PATH);
    ULONG eaten = 0;
    // Parsed relative to the desktop. On failure list stays empty, as it was reset above.
    return desktop->ParseDisplayName(nullptr, nullptr, w.data(), &eaten, list.put(), nullptr);
}

std::string IdListToPath(LPCITEMIDLIST list) {
    static const USHORT empty = 0;
    char buf[MAX_PATH] = "";
    // A null list means the desktop. Items without a file-system path give an empty string.
    if (!::SHGetPathFromIDListA(list ? list : reinterpret_cast<LPCITEMIDLIST>(&empty), buf)) return {};
    return buf;
}

std::string SpecialFolderPath(HWND owner, int csidl) {
    UniqueIdList list(specialFolderLocation(owner, csidl));
    return list ? IdListToPath(list.get()) : std::string();
}

int SpecialFolderOf(LPCITEMIDLIST list) {
    // Checks CSIDLs 0 to 49 and returns the first match, or 50 when none matches; 50 is also the
    // locator's value for no special folder.
    for (int csidl = 0; csidl < 50; ++csidl) {
        UniqueIdList loc(specialFolderLocation(nullptr, csidl));
        if (loc && CompareIdLists(loc.get(), list) == 0) return csidl;
    }
    return 50;
}

std::string StrRetToString(STRRET& sr, LPCITEMIDLIST item) {
    switch (sr.uType) {
    case STRRET_WSTR: {
        std::string s = narrow(sr.pOleStr);
        ::CoTaskMemFree(sr.pOleStr);
        sr.pOleStr = nullptr;
        return s;
    }
    case STRRET_OFFSET:
        return item ? std::string(reinterpret_cast<const char*>(item) + sr.uOffset) : std::string();
    case STRRET_CSTR:
        // Reads at most MAX_PATH bytes from the fixed buffer.
        return std::string(sr.cStr, strnlen(sr.cStr, MAX_PATH));
    default:
        return {};
    }
}

std::string DisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind) {
    // The DisplayNameKind value is the index into this table.
    static constexpr DWORD flags[] = {SHGDN_NORMAL, SHGDN_INFOLDER, SHGDN_FORPARSING,
                                      SHGDN_INFOLDER | SHGDN_FOREDITING};
    ComPtr<IShellFolder> desktop;
    if (!folder) {
        if (FAILED(DesktopFolder(desktop))) return {};
        folder = desktop.Get();
    }
    STRRET sr{};
    if (FAILED(folder->GetDisplayNameOf(relative, flags[static_cast<int>(kind)], &sr))) return {};
    return StrRetToString(sr, relative);
}

std::string RootDisplayName(LPCITEMIDLIST absolute) {
    static const USHORT empty = 0;
    ComPtr<IShellFolder> desktop;
    if (FAILED(DesktopFolder(desktop))) return {};
    UINT n = IdListCount(absolute);
    // For deeper lists the parent folder is bound and asked for the last item's name; a failed
    // bind throws EOleSysError.
    if (n > 1) {
        UniqueIdList parentList(pidl(core::copyIdListHead(ShellIdListAllocator(), bytes(absolute), n - 1)));
        ComPtr<IShellFolder> parent;
        OleCheck(desktop->BindToObject(parentList.get(), nullptr, IID_IShellFolder,
                                       reinterpret_cast<void**>(parent.GetAddressOf())));
        UniqueIdList last(pidl(core::copyIdListItem(ShellIdListAllocator(), bytes(absolute), n - 1)));
        return DisplayNameOf(parent.Get(), last.get(), DisplayNameKind::InFolder);
    }
    return DisplayNameOf(desktop.Get(), absolute ? absolute : reinterpret_cast<LPCITEMIDLIST>(&empty),
                         DisplayNameKind::InFolder);
}

int SysIconIndex(LPCITEMIDLIST list, UINT flags) {
    static const USHORT empty = 0;
    SHFILEINFOA sfi{};
    // The list is passed in the path argument because SHGFI_PIDL is set. Failure returns 0, which
    // is also a valid icon index.
    if (!::SHGetFileInfoA(reinterpret_cast<LPCSTR>(list ? list : reinterpret_cast<LPCITEMIDLIST>(&empty)), 0, &sfi,
                          sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_PIDL | flags))
        return 0;
    return sfi.iIcon;
}

HIMAGELIST SysImageList(int size) {
    UnitState& u = unit();
    // The overlays are added once per process, only on NT and only when the comctl32 version is
    // above the compared value.
    if (!u.overlaysFixed && IsWindowsNT() && u.comctl.ms > 0x40046) {
        u.overlaysFixed = true;
        fixOverlays();
    }
    SHFILEINFOA sfi{};
    // Returns the shared system list; size 0 selects the small icons and any other value the large
    // ones.
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | (size == 0 ? SHGFI_SMALLICON : 0)));
}

std::string IncludeTrailingDelimiter(const std::string& s, char delimiter) {
    if (s.empty()) return s;
    // Find where the last character starts: a trailing byte of a double-byte
    // character is never a delimiter.
    size_t lastStart = 0;
    for (size_t i = 0; i < s.size();) {
        lastStart = i;
        // Steps over whole characters. In a double-byte code page, a character whose trailing byte
        // equals the delimiter ends at size-2, so a delimiter is still appended.
        i += (::IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }
    if (lastStart == s.size() - 1 && s.back() == delimiter) return s;
    return s + delimiter;
}

std::string FormatStrPos(const std::string& templ, const std::vector<std::string>& strings) {
    // More than 50 strings throws. The template inserts them as %1, %2 and so on.
    if (strings.size() > 50) throw std::runtime_error(LoadStr(IDS_PT_TOOMANYSTRINGS));
    if (templ.empty()) return {};
    std::vector<DWORD_PTR> args;
    for (const auto& s : strings) args.push_back(reinterpret_cast<DWORD_PTR>(s.c_str()));
    char* buf = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                                   FORMAT_MESSAGE_ALLOCATE_BUFFER,
                               templ.c_str(), 0, 0, reinterpret_cast<char*>(&buf), 0,
                               reinterpret_cast<va_list*>(args.empty() ? nullptr : args.data()));
    std::string out = n && buf ? std::string(buf, n) : std::string();
    if (buf) ::LocalFree(buf);
    return out;
}

// Returned by reference so the Nesting guard in DeviceChanged can raise and lower it.
int& RevalidateNesting() { return unit().revalidateNesting; }

void RevalidateDrives() {
    if (RevalidateNesting() > 0) return;
    UniqueIdList drives(specialFolderLocation(nullptr, CSIDL_DRIVES));
    if (!drives) throw std::runtime_error(SysErrorMessage(ERROR_PATH_NOT_FOUND));
    ComPtr<IShellFolder> folder;
    OleCheck(BindToFolder(drives.get(), folder));
    SFGAOF mask = SFGAO_VALIDATE;
    // SFGAO_VALIDATE with no items makes the drives folder recheck its cached contents; the result
    // is not used.
    folder->GetAttributesOf(0, nullptr, &mask);
}

bool DriveIsConnectedShare(char letter) {
    using GetInfoFn = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, DWORD, LPBYTE*);
    using FreeFn = NET_API_STATUS(WINAPI*)(LPVOID);
    UnitState& u = unit();
    if (!u.netapiTried) {
        u.netapiTried = true;
        u.netapi = ui::LoadSystemLibrary("netapi32.dll");
    }
    // Without netapi32 or its entry points, every network drive counts as connected.
    if (!u.netapi) return true;
    auto getInfo = reinterpret_cast<GetInfoFn>(reinterpret_cast<void*>(::GetProcAddress(u.netapi.get(), "NetUseGetInfo")));
    auto freeBuf = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(::GetProcAddress(u.netapi.get(), "NetApiBufferFree")));
    if (!getInfo || !freeBuf) return true;
    wchar_t name[3] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', 0};
    LPBYTE buf = nullptr;
    // Level 1 information; status 0 means the connection is OK. The name takes the form "X:".
    bool ok = getInfo(nullptr, name, 1, &buf) == 0 && buf && reinterpret_cast<USE_INFO_1*>(buf)->ui1_status == 0;
    if (buf) freeBuf(buf);
    return ok;
}

// ---- containers ------------------------------------------------------------------------

void TPTPidlList::SetFolder(IShellFolder* folder) {
    if (!folder) {
        SetCompare(nullptr);
        return;
    }
    // The folder pointer is captured as it stands, so the folder must outlive any comparison the
    // list makes.
    SetCompare([folder](const core::Byte* a, const core::Byte* b) {
        HRESULT hr = folder->CompareIDs(0, reinterpret_cast<LPCITEMIDLIST>(a), reinterpret_cast<LPCITEMIDLIST>(b));
        // A failed comparison must not make two lists look equal: fall back to the bytes.
        if (FAILED(hr)) return core::compareIdListBytes(a, b);
        return static_cast<int>(static_cast<short>(HRESULT_CODE(hr)));
    });
}

// ---- TPTShellLocator ---------------------------------------------------------------------

LPCITEMIDLIST TPTShellLocator::IdList() {
    // For a special folder the list is looked up on first use and kept in list_.
    if (kind_ == ptlkIdList) return list_.get();
    if (kind_ == ptlkSpecialFolder) {
        if (!list_) list_.reset(specialFolderLocation(nullptr, special_));
        return list_.get();
    }
    return nullptr;
}

void TPTShellLocator::SetIdList(LPCITEMIDLIST list) {
    // Switching to an ID list always counts as a change. Otherwise the old and new lists are
    // compared, and an incomparable result does not count. With no old list, any non-empty new
    // list counts.
    bool isChange = kind_ != ptlkIdList;
    if (!isChange && list_) {
        int c = CompareIdLists(list_.get(), list);
        isChange = c != 0 && c != kIncomparable;
    } else if (!isChange) {
        isChange = IdListCount(list) > 0;
    }
    kind_ = ptlkIdList;
    // A null or empty list is stored as null; special_ 50 means no special folder.
    list_.reset(IdListCount(list) > 0 ? CopyIdList(nullptr, list) : nullptr);
    special_ = 50;
    if (isChange) changed();
}

void TPTShellLocator::SetPath(const std::string& path) {
    UniqueIdList parsed;
    // A path that cannot be parsed clears the locator.
    if (FAILED(PathToIdList(path, parsed))) SetIdList(nullptr);
    else SetIdList(parsed.get());
}

bool TPTShellLocator::SameAs(const TPTShellLocator& other) {
    if (kind_ != other.kind_) return false;
    if (this == &other) return true;
    if (kind_ == ptlkIdList) return CompareIdLists(list_.get(), other.list_.get()) == 0;
    if (kind_ == ptlkSpecialFolder) return special_ == other.special_;
    return false;
}

void TPTShellLocator::Assign(const TPTShellLocator* source) {
    if (!source) {
        // Clearing notifies only if there was a list to remove.
        if (list_) {
            list_.reset();
            kind_ = ptlkIdList;
            changed();
        }
        return;
    }
    // An equal source changes nothing and sends no notification.
    if (SameAs(*source)) return;
    list_.reset();
    kind_ = source->kind_;
    if (kind_ == ptlkSpecialFolder) special_ = source->special_;
    else if (source->list_) list_.reset(CopyIdList(nullptr, source->list_.get()));
    changed();
}

std::optional<std::vector<BYTE>> TPTShellLocator::WriteData() const {
    // A locator with neither a list nor a special folder writes nothing.
    if (!list_ && kind_ != ptlkSpecialFolder) return std::nullopt;
    core::LocatorValue v;
    v.kind = static_cast<core::LocatorKind>(kind_);
    v.specialFolder = special_;
    if (kind_ == ptlkIdList && list_) {
        const core::Byte* b = bytes(list_.get());
        v.idList.assign(b, b + IdListSize(list_.get()));
    }
    return core::writeLocatorStream(v);
}

void TPTShellLocator::ReadData(const BYTE* data, size_t size) {
    core::LocatorValue v = core::readLocatorStream(data, size);
    list_.reset();
    kind_ = static_cast<Kind>(v.kind);
    special_ = v.kind == core::LocatorKind::SpecialFolder ? v.specialFolder : 50;
    if (!v.idList.empty()) {
        // Copied into shell-allocated memory so FreeIdList can release it.
        LPITEMIDLIST p = AllocIdList(static_cast<UINT>(v.idList.size()));
        std::memcpy(p, v.idList.data(), v.idList.size());
        list_.reset(p);
    }
}

// ---- verbs ---------------------------------------------------------------------------------

std::optional<UINT> VerbToCommand(IContextMenu* menu, const std::string& verb) {
    constexpr UINT kFirst = 1000, kLast = 0x7FFF;
    ui::UniqueMenu popup(::CreatePopupMenu());
    // Menu ids start at 1000, so a command offset is the id minus kFirst.
    OleCheck(menu->QueryContextMenu(popup.get(), 0, kFirst, kLast, CMF_EXPLORE));
    int count = ::GetMenuItemCount(popup.get());
    for (int pos = 0; pos < count; ++pos) {
        UINT id = ::GetMenuItemID(popup.get(), pos);
        // Separators and submenus report -1 and are skipped.
        if (id == static_cast<UINT>(-1) || id < kFirst) continue;
        char buf[MAX_PATH] = "";
        // Verbs are matched by their ANSI name, ignoring case.
        if (menu->GetCommandString(id - kFirst, GCS_VERBA, nullptr, buf, MAX_PATH) == S_OK &&
            ::lstrcmpiA(buf, verb.c_str()) == 0)
            return id - kFirst;
    }
    return std::nullopt;
}

HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, UINT offset) {
    CMINVOKECOMMANDINFO ici{};
    ici.cbSize = sizeof ici;  // 36
    ici.hwnd = owner;
    // The offset is passed as an integer verb, not a string.
    ici.lpVerb = MAKEINTRESOURCEA(offset);
    ici.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(&ici);
}

HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, const std::string& verb) {
    std::optional<UINT> offset = VerbToCommand(menu, verb);
    // S_FALSE means the menu has no such verb.
    return offset ? InvokeMenuCommand(owner, menu, *offset) : S_FALSE;
}

}  // namespace shellpicker
