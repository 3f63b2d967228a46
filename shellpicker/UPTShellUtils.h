// Shell utilities of the shell-control library: ID lists through the shell
// allocator, binding, display names, icons, special folders, the ID list
// containers, the persistent location TPTShellLocator and verb invocation.
#pragma once

#include "shellpicker/core/IdListBytes.h"
#include "shellpicker/core/LocatorStream.h"
#include "shellpicker/core/PidlList.h"
#include "ui/UniqueHandle.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace shellpicker {

using Microsoft::WRL::ComPtr;
using ui::UniqueIdList;

// ---- process facts and unit life ------------------------------------------

// The unit's start-up: OLE for the process, the "Shell IDList Array" clipboard
// format, the version record, the shell allocator and the common-controls
// version. One instance lives for the life of the program (or of a test).
class ShellControlsUnit {
public:
    ShellControlsUnit();
    ~ShellControlsUnit();
    ShellControlsUnit(const ShellControlsUnit&) = delete;
    ShellControlsUnit& operator=(const ShellControlsUnit&) = delete;
    static UINT ClipboardFormat() noexcept;

private:
    HRESULT ole_;
};

const OSVERSIONINFOA& OsVersion();
bool IsWindowsNT();
struct ComctlVersionInfo { DWORD ms = 0, ls = 0; };
// 4.70 is 0x40046 in `ms`; both halves 0 when the version cannot be read.
ComctlVersionInfo ComctlVersion();

IMalloc* ShellAllocator();
core::IdListAllocator& ShellIdListAllocator();

// ---- failures ---------------------------------------------------------------

// A failure of a shell call: the system's text for the code, or "OLE error %.8x".
class EOleSysError : public std::runtime_error {
public:
    explicit EOleSysError(HRESULT hr);
    HRESULT ErrorCode;
};
// Ends an operation without a message (the framework's silent exception).
struct EAbort {};
void OleCheck(HRESULT hr);
std::string SysErrorMessage(DWORD code);
// A text of the library's string table.
std::string LoadStr(UINT id);

// Shows the hourglass while alive and puts the previous cursor back.
class HourGlass {
public:
    HourGlass() noexcept;
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
private:
    HCURSOR old_;
};

// ---- ID lists ----------------------------------------------------------------

inline const core::Byte* bytes(LPCITEMIDLIST p) noexcept { return reinterpret_cast<const core::Byte*>(p); }
inline LPITEMIDLIST pidl(core::Byte* p) noexcept { return reinterpret_cast<LPITEMIDLIST>(p); }

LPITEMIDLIST AllocIdList(UINT size);
void FreeIdList(LPCITEMIDLIST list) noexcept;
UINT IdListSize(LPCITEMIDLIST list) noexcept;
UINT IdListCount(LPCITEMIDLIST list) noexcept;
LPITEMIDLIST CopyIdList(IMalloc* allocator, LPCITEMIDLIST list);
LPITEMIDLIST ConcatIdLists(IMalloc* allocator, LPCITEMIDLIST first, LPCITEMIDLIST second);

constexpr int kIncomparable = 0x7FFFFFFF;
int CompareIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b);

HRESULT DesktopFolder(ComPtr<IShellFolder>& folder);
HRESULT BindToFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder);
HRESULT BindToParent(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& parent, UniqueIdList& parentList,
                     UniqueIdList& lastItem);
HRESULT PathToIdList(const std::string& path, UniqueIdList& list);
std::string IdListToPath(LPCITEMIDLIST list);
std::string SpecialFolderPath(HWND owner, int csidl);
int SpecialFolderOf(LPCITEMIDLIST list);

enum class DisplayNameKind { Normal, InFolder, ForParsing, ForEditing };
std::string DisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind);
std::string RootDisplayName(LPCITEMIDLIST absolute);
std::string StrRetToString(STRRET& sr, LPCITEMIDLIST item);

int SysIconIndex(LPCITEMIDLIST list, UINT flags);
HIMAGELIST SysImageList(int size);

std::string IncludeTrailingDelimiter(const std::string& s, char delimiter);
std::string FormatStrPos(const std::string& templ, const std::vector<std::string>& strings);

// Makes the shell forget its cached drive list, unless a device-change refresh
// is already running (the nesting counter).
void RevalidateDrives();
int& RevalidateNesting();
// Frees the process-wide device-change notifier, if one was made (unit shutdown).
void FreeDeviceChangeNotifier() noexcept;
// Frees the process-wide list of Send To entries (unit shutdown).
void FreeSendToEntries() noexcept;
bool DriveIsConnectedShare(char letter);

// ---- containers ----------------------------------------------------------------

// An indexed view over one borrowed ID list (results from the shell allocator).
class TPTIdListArray : public core::IdListArray {
public:
    explicit TPTIdListArray(LPCITEMIDLIST list) : core::IdListArray(ShellIdListAllocator(), bytes(list)) {}
    LPCITEMIDLIST Item(int i) { return reinterpret_cast<LPCITEMIDLIST>(item(i)); }
    LPCITEMIDLIST Head(int k) { return reinterpret_cast<LPCITEMIDLIST>(head(k)); }
    int Count() const noexcept { return count(); }
};

// Sorted ID lists with attached objects, compared through a folder's CompareIDs.
class TPTPidlList : public core::PidlList {
public:
    // The folder is borrowed; null compares bytes.
    void SetFolder(IShellFolder* folder);
    // Owning lists free their ID lists with the shell allocator.
    void SetOwned(bool owned) { SetOwner(owned ? &ShellIdListAllocator() : nullptr); }
    LPITEMIDLIST Pidl(int i) const { return reinterpret_cast<LPITEMIDLIST>(Item(i)); }
    int AddPidl(LPITEMIDLIST list, void* object) { return AddObject(reinterpret_cast<core::Byte*>(list), object); }
    int IndexOfPidl(LPCITEMIDLIST list) const { return IndexOf(bytes(list)); }
};

// ---- the persistent location ----------------------------------------------------

class TPTShellLocator {
public:
    enum Kind : BYTE { ptlkIdList = 0, ptlkSpecialFolder = 1 };

    TPTShellLocator() = default;
    TPTShellLocator(const TPTShellLocator&) = delete;
    TPTShellLocator& operator=(const TPTShellLocator&) = delete;

    Kind GetKind() const noexcept { return kind_; }
    BYTE SpecialFolder() const noexcept { return special_; }
    // Kind 0: the stored list (none = the desktop); kind 1: the special folder's
    // list, fetched on first use and kept.
    LPCITEMIDLIST IdList();
    void SetIdList(LPCITEMIDLIST list);
    void Clear() { SetIdList(nullptr); }
    std::string Path() { return IdListToPath(IdList()); }
    void SetPath(const std::string& path);
    bool SameAs(const TPTShellLocator& other);
    void Assign(const TPTShellLocator* source);
    // True when the location holds an ID list with at least one item.
    bool HasItems() { return IdListCount(IdList()) > 0; }

    // The binary property "Pidl"; nothing when there is nothing to store.
    std::optional<std::vector<BYTE>> WriteData() const;
    void ReadData(const BYTE* data, size_t size);

    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }

    Kind kind_ = ptlkIdList;
    UniqueIdList list_;
    BYTE special_ = 50;
};

// ---- verbs -------------------------------------------------------------------------

// The offset of the top-level command whose verb equals `verb` ignoring case.
std::optional<UINT> VerbToCommand(IContextMenu* menu, const std::string& verb);
// S_FALSE when the verb is not on the menu's top level.
HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, const std::string& verb);
HRESULT InvokeMenuCommand(HWND owner, IContextMenu* menu, UINT offset);

}  // namespace shellpicker
