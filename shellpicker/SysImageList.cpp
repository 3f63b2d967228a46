#include "shellpicker/SysImageList.h"

#include "shellpicker/ShellUnit.h"
#include "ui/SystemLibrary.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace shellpicker {

namespace {

// Common controls 4.70 (major and minor in the high word of the version).
constexpr DWORD kComctl470 = 0x40046;

const USHORT kEmptyList = 0;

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
    for (int size = 0; size < 2; ++size) {
        SHFILEINFOA sfi{};
        add(reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | (size == 0 ? SHGFI_SMALLICON : 0))));
    }
    // SHGetImageList: exported by ordinal only on older systems.
    static constexpr GUID kIImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
    using GetImageList = HRESULT(WINAPI*)(int, REFIID, void**);
    if (auto get = reinterpret_cast<GetImageList>(
            reinterpret_cast<void*>(::GetProcAddress(shell32.get(), MAKEINTRESOURCEA(727))))) {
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
            HICON icon =
                static_cast<HICON>(::LoadImageA(shell32.get(), MAKEINTRESOURCEA(res), IMAGE_ICON, cx, cy, LR_SHARED));
            int index = icon ? ::ImageList_AddIcon(list, icon) : -1;
            if (index >= 0) ::ImageList_SetOverlayImage(list, index, res == 29 ? 1 : 2);
        }
    }
}

}  // namespace

int SysIconIndex(LPCITEMIDLIST list, UINT flags) {
    SHFILEINFOA sfi{};
    if (!::SHGetFileInfoA(reinterpret_cast<LPCSTR>(list ? list : reinterpret_cast<LPCITEMIDLIST>(&kEmptyList)), 0, &sfi,
                          sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_PIDL | flags))
        return 0;
    return sfi.iIcon;
}

HIMAGELIST SysImageList(int size) {
    // Newer common controls on NT get the share and link overlays added, once.
    static bool overlaysFixed = false;
    if (!overlaysFixed && IsWindowsNT() && ComctlVersion().ms > kComctl470) {
        overlaysFixed = true;
        fixOverlays();
    }
    SHFILEINFOA sfi{};
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | (size == 0 ? SHGFI_SMALLICON : 0)));
}

}  // namespace shellpicker
