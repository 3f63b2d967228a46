// The system's image lists of shell icons: shared by every control of the
// process and owned by the shell, so nothing here changes or destroys them.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

namespace shellpicker {

// The icon index of an absolute ID list (none = the desktop); 0 when unknown.
int SysIconIndex(LPCITEMIDLIST list, UINT flags);
// 0: the small icons, otherwise the large ones.
HIMAGELIST SysImageList(int size);

}  // namespace shellpicker
