// ID lists through the shell allocator: size, copy, compare, binding to
// folders, paths, special folders, display names, and the ID list containers.
#pragma once

#include "shellpicker/ShellUnit.h"
#include "shellpicker/core/IdListBytes.h"
#include "shellpicker/core/PidlList.h"
#include "ui/UniqueHandle.h"

#include <windows.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>

namespace shellpicker {

using Microsoft::WRL::ComPtr;
using ui::UniqueIdList;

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

// Special folders by CSIDL; 50 stands for "none of them".
constexpr int kNoSpecialFolder = 50;
UniqueIdList SpecialFolderLocation(HWND owner, int csidl);
std::string SpecialFolderPath(HWND owner, int csidl);
int SpecialFolderOf(LPCITEMIDLIST list);

enum class DisplayNameKind { Normal, InFolder, ForParsing, ForEditing };
std::string DisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind);
// As the shell gives it, without a trip through the ANSI code page.
std::wstring WideDisplayNameOf(IShellFolder* folder, LPCITEMIDLIST relative, DisplayNameKind kind);
std::string RootDisplayName(LPCITEMIDLIST absolute);
// Both free a string the shell allocated.
std::string StrRetToString(STRRET& sr, LPCITEMIDLIST item);
std::wstring StrRetToWide(STRRET& sr, LPCITEMIDLIST item);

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

}  // namespace shellpicker
